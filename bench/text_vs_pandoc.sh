#!/usr/bin/env bash
# text_vs_pandoc.sh <build-dir> [corpus-dir]: `penloom-cli text` on each DOCX of the development
# corpus next to pandoc's plain-text conversion of the same file. Prints, per file, the best of
# a few runs of each in milliseconds and how many times faster penloom-cli is, then the same over
# all files; the goal is at least 5x on every file. Installs nothing: skips (exit 0) when pandoc,
# the corpus or the program is absent.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <build-dir> [corpus-dir]" >&2
  exit 2
fi
cli=$1/apps/penloom-cli/penloom-cli
corpus=${2:-$(dirname "$0")/../../shared/corpus-dev/files}
runs=3

if ! command -v pandoc >/dev/null 2>&1; then
  echo "$0: skipped: pandoc is not installed"
  exit 0
fi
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

ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }

total_ours=0 total_pandoc=0 files=0 slow=0
printf '%-48s %12s %12s %8s\n' file penloom-ms pandoc-ms times
shopt -s nullglob nocaseglob
for f in "$corpus"/*.docx; do
  name=$(basename "$f")
  if ! ours=$(best_us "$cli" text "$f"); then
    printf '%-48s %s\n' "$name" "penloom-cli refused it"
    continue
  fi
  if ! theirs=$(best_us pandoc -f docx -t plain "$f"); then
    printf '%-48s %s\n' "$name" "pandoc refused it"
    continue
  fi
  ((ours > 0)) || ours=1
  times=$((theirs * 10 / ours))
  printf '%-48s %12s %12s %5d.%dx\n' "$name" "$(ms "$ours")" "$(ms "$theirs")" $((times / 10)) $((times % 10))
  ((times >= 50)) || slow=$((slow + 1))
  total_ours=$((total_ours + ours))
  total_pandoc=$((total_pandoc + theirs))
  files=$((files + 1))
done
if ((files == 0)); then
  echo "no file read by both"
  exit 0
fi
times=$((total_pandoc * 10 / total_ours))
echo "all $files files: penloom-cli $(ms "$total_ours") ms, pandoc $(ms "$total_pandoc") ms, $((times / 10)).$((times % 10))x;" \
  "$slow under 5x"
