#!/usr/bin/env bash
# report_bench.sh [BUILD] [REFERENCE]: vozedu-report on generated point files of 10^3 to 10^6
# points: wall time (hyperfine), CPU time and peak memory (GNU time), time per point, and the
# sizes of input and output to set the memory against. With REFERENCE, another vozedu-report,
# both are also run on random and pathological files (repeated points, level chords, junk lines,
# arithmetic errors) and their outputs compared byte for byte.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
ref=${2:-}
exe=$build/cli/vozedu-report
dir=$build/bench-points
mkdir -p "$dir"
make() {  # kind, points, seed
  local f=$dir/$1-$2-$3.txt
  [ -s "$f" ] || /usr/bin/python3 benchmarks/make_points.py "$1" "$2" "$f" "$3"
  echo "$f"
}

printf '%-28s %10s %10s %9s %9s %10s %10s\n' file wall_s cpu_s rss_MB in_MB out_MB ns_per_pt
for n in 1000 10000 100000 1000000; do
  f=$(make circle $n 1)
  runs=$(( n >= 1000000 ? 5 : 10 ))
  wall=$(hyperfine -N --warmup 1 --runs $runs --export-json "$dir/h.json" "$exe $f" >/dev/null 2>&1 &&
         /usr/bin/python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["median"])' "$dir/h.json")
  read -r cpu rss < <(/usr/bin/time -f '%U %S %M' "$exe" "$f" 2>&1 >"$dir/out.txt" | awk '{print $1 + $2, $3}')
  awk -v name="$(basename "$f")" -v wall="$wall" -v cpu="$cpu" -v rss="$rss" -v n="$n" \
      -v in_b="$(stat -c %s "$f")" -v out_b="$(stat -c %s "$dir/out.txt")" 'BEGIN {
    printf "%-28s %10.3f %10.3f %9.1f %9.1f %10.1f %10.0f\n", name, wall, cpu, rss / 1024,
      in_b / 1048576, out_b / 1048576, wall * 1e9 / n }'
done

if [ -n "$ref" ]; then
  files=()
  for kind in circle ring dup level mixed inf overflow; do
    files+=("$(make $kind 1000000 1)" "$(make $kind 200000 2)")
  done
  bash benchmarks/compare_report.sh "$ref" "$exe" "${files[@]}"
fi
