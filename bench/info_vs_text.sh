#!/usr/bin/env bash
# info_vs_text.sh <build-dir> [corpus-dir]: `penloom-cli info` (which lays the document out) next
# to `penloom-cli text` (which does not) on each file of the development corpus that opens.
# Prints, per file, the best of a few runs of each in milliseconds and their ratio, then the
# median ratio over the files; the goal is a median of at most 2. Skips (exit 0) when the corpus
# or the program is absent.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <build-dir> [corpus-dir]" >&2
  exit 2
fi
cli=$1/apps/penloom-cli/penloom-cli
corpus=${2:-$(dirname "$0")/../../shared/corpus-dev/files}
runs=3

if [ ! -d "$corpus" ]; then
  echo "$0: skipped: no corpus at $corpus"
  exit 0
fi
if [ ! -x "$cli" ]; then
  echo "$0: skipped: no program at $cli (build the penloom-cli target first)"
  exit 0
fi

now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

# Fewest microseconds of `runs` runs of the command; nothing when it fails.
best_us() {
  local i start end took best=""
  for ((i = 0; i < runs; i++)); do
    start=$(now_us)
    "$@" >/dev/null 2>&1 || return 1
    end=$(now_us)
    took=$((end - start))
    if [ -z "$best" ] || ((took < best)); then best=$took; fi
  done
  echo "$best"
}

ratios=()
for f in "$corpus"/*; do
  [ -f "$f" ] || continue
  text=$(best_us "$cli" text "$f") || continue
  info=$(best_us "$cli" info "$f") || continue
  ratio=$(awk -v a="$info" -v b="$text" 'BEGIN { printf "%.2f", a / (b > 0 ? b : 1) }')
  printf '%-70s text %8.3f ms  info %8.3f ms  ratio %s\n' "$(basename "$f")" \
    "$(awk -v v="$text" 'BEGIN { print v / 1000 }')" "$(awk -v v="$info" 'BEGIN { print v / 1000 }')" "$ratio"
  ratios+=("$ratio")
done
if [ ${#ratios[@]} -eq 0 ]; then
  echo "no file opened"
  exit 0
fi
median=$(printf '%s\n' "${ratios[@]}" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }')
echo "files: ${#ratios[@]}  median info/text ratio: $median (goal at most 2)"
