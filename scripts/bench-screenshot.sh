#!/usr/bin/env bash
# The figure window as the fitting bench beside the main window, on a virtual X screen (Xvfb,
# with openbox for the caption bars): a roundabout's kerb measured in grid coordinates with one
# bad point, Calculate pressed, Ctrl+G, the table sorted by residual and the worst point left
# out, then the screen saved. With --polar: an inspector's ring profile (docs/make_ring.py) as
# the polar roundness plot of its minimum zone, filtered at 50 UPR.
#   bash scripts/bench-screenshot.sh [--polar] [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
polar=false
if [ "${1:-}" = --polar ]; then polar=true; shift; fi
out=$(realpath -m "${1:-docs/bench.png}")
work=$(mktemp -d)
cleanup="rm -rf $work"
screen=1500x860
source scripts/virtual-screen.sh
# A first run: the window's remembered place and table are not the user's.
export XDG_CONFIG_HOME=$work/config

if $polar; then
  # Remembered from an earlier run: the minimum zone and the polar plot.
  mkdir -p "$XDG_CONFIG_HOME/Vozedu"
  printf '[figure]\nmethod=5\npolar=true\n' >"$XDG_CONFIG_HOME/Vozedu/vozedu.conf"
  /usr/bin/python3 docs/make_ring.py >"$work/ring.txt"
  # Beräkna's chord report of 3600 points would keep the window busy for the picture.
  open_figure "$work/ring.txt" no-calculate
  # The filter field by its mnemonic, then the cut-off.
  xdotool windowactivate --sync "$fig" key --window "$fig" alt+f
  xdotool type --window "$fig" --delay 50 50
  sleep 1.5
  import -window root "$out"
  echo "$out"
  exit 0
fi

# The kerb of a roundabout in SWEREF 99 TM, measured to the millimetre; line 10 was taken on the
# wrong stone.
cat >"$work/rondell.txt" <<'POINTS'
674141.910 6580234.781
674138.497 6580245.484
674132.141 6580251.094
674127.017 6580252.921
674122.062 6580253.232
674114.847 6580251.177
674107.223 6580243.724
674105.071 6580232.357
674108.652 6580223.637
674112.879 6580219.076
674117.363 6580217.303
674123.863 6580216.291
674133.331 6580219.166
674140.699 6580228.180
POINTS

open_figure "$work/rondell.txt"
# The residual column's heading (twice: largest first), then the tick of the first row, where
# the form puts them in a window of its first size (screen coordinates from the window's).
eval "$(xdotool getwindowgeometry --shell "$fig")"
for at in "362 552" "362 552" "420 571"; do
  set -- $at
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  sleep 0.4
done
xdotool mousemove $((X + 600)) $((Y + 690))
sleep 0.7
import -window root "$out"
echo "$out"
