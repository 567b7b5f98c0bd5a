#!/usr/bin/env bash
# Starts the window on a virtual X screen (Xvfb, with openbox for the caption bar), presses
# Calculate as a person would, saves a screenshot and closes everything again.
#   bash scripts/screenshot.sh [OUT.png [ARGUMENTS FOR vozedu...]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-vozedu-screenshot.png}")
[ $# -gt 0 ] && shift
screen=640x600
source scripts/virtual-screen.sh
build/app/vozedu "$@" >/dev/null 2>&1 &
pids+=($!)

# The window's caption starts with the product name; an error box (captioned with the lower-case
# program name) would come first and is left showing in the picture.
if win=$(timeout 5 xdotool search --sync --onlyvisible --name '^Vozedu v'); then
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # Beräkna sits at 230,185 and is 75 by 25 in the stored layout; the layout scales with the font.
  x=$(( (230 + 37) * WIDTH / 309 )); y=$(( (185 + 12) * HEIGHT / 501 ))
  xdotool mousemove --window "$win" "$x" "$y" click 1
fi
sleep 0.5
import -window root "$out"
echo "$out"
