#!/usr/bin/env bash
# How long the window keeps a user waiting, measured as the user feels it, on a virtual X screen
# (Xvfb, with openbox): after a press of Beräkna on N lines, until the window answers again, and
# after a start with a file of M points, until the window shows it and answers.
#   bash scripts/window-latency.sh [N [M [RUNS]]]        (defaults 100000, 1000000, 5)
#
# The probe: a click into the input box, Ctrl+Home, Shift+End, Ctrl+C, and the time until the
# first input line is on the clipboard (xclip). A press of Beräkna followed at once by the probe
# is timed, less the median of the probe alone: the window handles the keys only once Calculate,
# the layout and the paint that follow it are done. The same file through vozedu-report, the
# whole process, is timed beside it. The start is timed the same way, from the start of the
# program with a file of M points to the answer of the probe, less a start without a file.
set -euo pipefail
cd "$(dirname "$0")/.."
lines=${1:-100000}
points=${2:-1000000}
runs=${3:-5}
screen=640x600
work=$(mktemp -d)
cleanup="rm -rf $work"
source scripts/virtual-screen.sh
cmake --build build -j2 --target vozedu-report >/dev/null

/usr/bin/python3 benchmarks/make_points.py ring "$lines" "$work/lines.txt" 1
/usr/bin/python3 benchmarks/make_points.py ring "$points" "$work/points.txt" 2

now() { date +%s%N; }
ms() { echo $(( ($2 - $1) / 1000000 )); }
median() { sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# The window of the program just started, its probe and Beräkna placed as the stored layout has
# them (it scales with the font).
window=""
start_window() {
  build/app/vozedu "$@" >/dev/null 2>&1 &
  pids+=($!)
  window=$(timeout 600 xdotool search --sync --onlyvisible --name '^Vozedu v' | head -1 || true)
  if [ -z "$window" ]; then echo "window-latency: the window did not appear" >&2; exit 1; fi
  eval "$(xdotool getwindowgeometry --shell "$window")"
  input_x=$(( 60 * WIDTH / 309 )); input_y=$(( 62 * HEIGHT / 501 ))
  button_x=$(( (230 + 37) * WIDTH / 309 )); button_y=$(( (185 + 12) * HEIGHT / 501 ))
}
stop_window() {
  kill "${pids[-1]}" 2>/dev/null || true
  wait "${pids[-1]}" 2>/dev/null || true
  unset 'pids[-1]'
}

# Copies the first input line; returns when the clipboard holds $1 (or after 120 s).
probe() {
  printf 'none' | xclip -selection clipboard -i
  xdotool mousemove --window "$window" "$input_x" "$input_y" click 1 \
    key --clearmodifiers ctrl+Home shift+End ctrl+c
  for _ in $(seq 24000); do
    [ "$(xclip -selection clipboard -o 2>/dev/null || true)" = "$1" ] && return 0
    sleep 0.005
  done
  echo "window-latency: no answer from the window" >&2
  return 1
}

first_line=$(head -1 "$work/lines.txt")
start_window "$work/lines.txt"
probe "$first_line"  # the box laid out once, as a user sees it before pressing
alone=()
pressed=()
for _ in $(seq "$runs"); do
  t0=$(now); probe "$first_line"; alone+=("$(ms "$t0" "$(now)")")
  t0=$(now)
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  probe "$first_line"; pressed+=("$(ms "$t0" "$(now)")")
done
stop_window

report=()
for _ in $(seq "$runs"); do
  t0=$(now); build/cli/vozedu-report "$work/lines.txt" >/dev/null; report+=("$(ms "$t0" "$(now)")")
done

first_point=$(head -1 "$work/points.txt")
empty=()
loaded=()
for _ in $(seq "$runs"); do
  t0=$(now); start_window; probe "123.456 456.123"; empty+=("$(ms "$t0" "$(now)")"); stop_window
  t0=$(now); start_window "$work/points.txt"; probe "$first_point"; loaded+=("$(ms "$t0" "$(now)")")
  stop_window
done

probe_ms=$(printf '%s\n' "${alone[@]}" | median)
pressed_ms=$(printf '%s\n' "${pressed[@]}" | median)
report_ms=$(printf '%s\n' "${report[@]}" | median)
empty_ms=$(printf '%s\n' "${empty[@]}" | median)
loaded_ms=$(printf '%s\n' "${loaded[@]}" | median)
calculate_ms=$(( pressed_ms - probe_ms ))
echo "Calculate on $lines lines: ${calculate_ms} ms until the window answers (probe ${probe_ms} ms, with Beräkna ${pressed_ms} ms; medians of $runs)"
echo "vozedu-report on the same file: ${report_ms} ms; ratio $(awk -v a="$calculate_ms" -v b="$report_ms" 'BEGIN { printf "%.1f", (b > 0 ? a / b : 0) }')"
echo "Start with $points points: $(( loaded_ms - empty_ms )) ms more than without a file (${loaded_ms} against ${empty_ms} ms)"
