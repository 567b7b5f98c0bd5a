#!/usr/bin/env bash
# The whole front end on 10^6 points: the chord report against each fit, with hyperfine.
# Points round a circle of radius 250 about (5000, 3000), noise 0.5, written to the millimetre,
# in no order round it (in order, or in grid coordinates that floats cannot tell apart, the
# chord report meets equal chords and stops).
# Usage: scripts/bench-fit.sh [BUILD_DIR] [POINTS]
set -euo pipefail
build=${1:-build}
n=${2:-1000000}
report="$build/cli/vozedu-report"
[ -x "$report" ] || { echo "build $report first: cmake --build $build --target vozedu-report" >&2; exit 2; }
data=$(mktemp --suffix=.txt)
trap 'rm -f "$data"' EXIT
awk -v n="$n" 'BEGIN { srand(7); for (i = 0; i < n; i++) { a = 6.283185307179586 * rand(); r = 250 + rand() - 0.5;
  printf "%.3f %.3f\n", 5000 + r * cos(a), 3000 + r * sin(a) } }' >"$data"
hyperfine --warmup 1 --runs 5 -N \
  "$report $data" \
  "$report --fit=lsq $data" "$report --fit=lsq --json $data" \
  "$report --fit=mcc $data" "$report --fit=mic $data" "$report --fit=mzc $data"
