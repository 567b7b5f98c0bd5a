#!/usr/bin/env bash
# The whole front end on 10^6 points: the chord report against each fit, with hyperfine.
# Points round a circle of radius 250 about (5000, 3000), noise 0.5, written to the millimetre,
# in no order round it (in order, or in grid coordinates that floats cannot tell apart, the
# chord report meets equal chords and stops).
# Usage: scripts/bench-fit.sh [BUILD_DIR] [POINTS] [REFERENCE]
#   REFERENCE, another vozedu-report (say an older build's): its text, JSON, SVG and DXF of
#   --fit=lsq are first compared byte for byte with BUILD_DIR's, then the two --fit=lsq runs
#   are timed side by side instead of the six commands.
# The machine's load is shown before and after: time when it is low.
set -euo pipefail
build=${1:-build}
n=${2:-1000000}
reference=${3:-}
report="$build/cli/vozedu-report"
[ -x "$report" ] || { echo "build $report first: cmake --build $build --target vozedu-report" >&2; exit 2; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
data=$tmp/points.txt
awk -v n="$n" 'BEGIN { srand(7); for (i = 0; i < n; i++) { a = 6.283185307179586 * rand(); r = 250 + rand() - 0.5;
  printf "%.3f %.3f\n", 5000 + r * cos(a), 3000 + r * sin(a) } }' >"$data"
# The same points as a total station exports them: name;north;east;height, decimal commas.
survey=$tmp/survey.csv
awk 'BEGIN { print "PktNr;Norr;Ost;Hojd" } { n = sprintf("%s;%s;%s;12,500", "P" NR, $2, $1); gsub(/\./, ",", n); print n }' \
  "$data" >"$survey"
uptime
if [ -n "$reference" ]; then
  for exe in "$report" "$reference"; do
    side=$tmp/$(basename "$(dirname "$(dirname "$exe")")")-$RANDOM
    mkdir -p "$side"
    "$exe" --fit=lsq "$data" >"$side/report.txt"
    "$exe" --fit=lsq --json "$data" >"$side/report.json"
    "$exe" --fit=lsq --svg="$side/figure.svg" --dxf="$side/figure.dxf" "$data" >/dev/null
    sides+=("$side")
  done
  for f in report.txt report.json figure.svg figure.dxf; do
    cmp "${sides[0]}/$f" "${sides[1]}/$f" || { echo "DIFFERENT: $f" >&2; exit 1; }
  done
  echo "same text, JSON, SVG and DXF"
  hyperfine --warmup 1 --runs 10 -N "$reference --fit=lsq $data" "$report --fit=lsq $data"
else
  hyperfine --warmup 1 --runs 10 -N \
    "$report $data" "$report --fit=lsq --plane=xy $survey" \
    "$report --fit=lsq $data" "$report --fit=lsq --json $data" \
    "$report --fit=mcc $data" "$report --fit=mic $data" "$report --fit=mzc $data"
fi
uptime
