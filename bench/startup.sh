#!/usr/bin/env bash
# startup.sh <build-dir> [docx]: the whole-program start-up cost, side by side in one run.
# Times `penloom-cli --version` against /bin/true (the cost of starting any process from this
# shell), and `penloom-cli text` of a small DOCX against `--version`: by default the smallest
# DOCX of ../shared/corpus-dev/files that reads (skipped with a line when the corpus is absent).
# Rounds alternate the commands so that a change in the machine's load reaches all of them;
# each figure is the median of the rounds' means, in milliseconds, and the ratios are the goals'
# (--version at most 1.2x /bin/true, text at most 2x --version).
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: $0 <build-dir> [docx]" >&2
  exit 2
fi
cli=$1/apps/penloom-cli/penloom-cli
if [ ! -x "$cli" ]; then
  echo "$0: no program at $cli (build the penloom-cli target first)" >&2
  exit 1
fi
rounds=11
runs=40

docx=${2:-}
if [ -z "$docx" ]; then
  corpus=$(cd "$(dirname "$0")/.." && pwd)/../shared/corpus-dev/files
  if [ -d "$corpus" ]; then
    # The smallest DOCX whose text the program prints (some corpus files are broken on purpose).
    while read -r size name; do
      if "$cli" text "$corpus/$name" >/dev/null 2>&1; then
        docx=$corpus/$name
        break
      fi
    done < <(cd "$corpus" && stat -c '%s %n' -- *.docx | sort -n)
  fi
fi

# Microseconds since the epoch; $EPOCHREALTIME's decimal separator follows the locale.
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

# Mean microseconds per run of the given command over one round.
mean_us() {
  local i start end
  start=$(now_us)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(now_us)
  echo $(((end - start) / runs))
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$((($# + 1) / 2))p"; }

# Microseconds as milliseconds with three decimals.
ms() { printf '%d.%03d' $(($1 / 1000)) $(($1 % 1000)); }
# a/b with two decimals.
ratio() { printf '%d.%02d' $(($1 / $2)) $((($1 * 100 / $2) % 100)); }

for cmd in "/bin/true" "$cli --version"; do
  for i in 1 2 3 4 5; do $cmd >/dev/null; done
done
true_rounds=() version_rounds=() text_rounds=()
for ((r = 0; r < rounds; r++)); do
  true_rounds+=("$(mean_us /bin/true)")
  version_rounds+=("$(mean_us "$cli" --version)")
  if [ -n "$docx" ]; then text_rounds+=("$(mean_us "$cli" text "$docx")"); fi
done
true_us=$(median "${true_rounds[@]}")
version_us=$(median "${version_rounds[@]}")

printf 'rounds x runs per command: %d x %d\n' "$rounds" "$runs"
printf '/bin/true:                 %s ms per run\n' "$(ms "$true_us")"
printf 'penloom-cli --version:     %s ms per run  (%sx /bin/true, goal 1.2x)\n' "$(ms "$version_us")" \
  "$(ratio "$version_us" "$true_us")"
if [ -n "$docx" ]; then
  text_us=$(median "${text_rounds[@]}")
  printf 'penloom-cli text:          %s ms per run  (%sx --version, goal 2x) on %s\n' "$(ms "$text_us")" \
    "$(ratio "$text_us" "$version_us")" "$(basename "$docx")"
else
  echo "penloom-cli text:          skipped (no DOCX given and no corpus at ../shared/corpus-dev/files)"
fi
