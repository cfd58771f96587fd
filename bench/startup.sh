#!/usr/bin/env bash
# startup.sh <build-dir>: the whole-program start-up cost. Times 200 runs of
# `penloom-cli --version` against 200 runs of /bin/true (the cost of starting any process from
# this shell) and prints both means per run and their difference, in milliseconds.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 <build-dir>" >&2
  exit 2
fi
cli=$1/apps/penloom-cli/penloom-cli
if [ ! -x "$cli" ]; then
  echo "$0: no program at $cli (build the penloom-cli target first)" >&2
  exit 1
fi
runs=200

# Microseconds since the epoch; $EPOCHREALTIME's decimal separator follows the locale.
now_us() {
  local t=${EPOCHREALTIME/[.,]/}
  echo $((10#$t))
}

# Mean microseconds per run of the given command, after a few warm-up runs.
mean_us() {
  local i start end
  for i in 1 2 3 4 5; do "$@" >/dev/null; done
  start=$(now_us)
  for ((i = 0; i < runs; i++)); do "$@" >/dev/null; done
  end=$(now_us)
  echo $(((end - start) / runs))
}

# Microseconds as milliseconds with three decimals (the sign kept).
ms() {
  local us=$1 sign=""
  if ((us < 0)); then
    sign="-"
    us=$((-us))
  fi
  printf '%s%d.%03d' "$sign" $((us / 1000)) $((us % 1000))
}

true_us=$(mean_us /bin/true)
cli_us=$(mean_us "$cli" --version)

printf 'runs per command:          %d\n' "$runs"
printf '/bin/true:                 %s ms per run\n' "$(ms "$true_us")"
printf 'penloom-cli --version:     %s ms per run\n' "$(ms "$cli_us")"
printf 'difference:                %s ms per run\n' "$(ms $((cli_us - true_us)))"
