#!/usr/bin/env bash
# The two windows as a user first sees them on the screens people have, in each language: on a
# virtual X screen (Xvfb, with openbox for the caption bars) of each size, the main window where
# the window manager puts it, a roundabout's kerb loaded, Beräkna pressed, then Ctrl+G.
#   bash scripts/screens-screenshot.sh [OUTDIR]     (default docs/; writes screen-WxH-LANG.png)
set -euo pipefail
cd "$(dirname "$0")/.."
outdir=$(realpath -m "${1:-docs}")
mkdir -p "$outdir"
if [ -z "${VOZEDU_ONE_SCREEN:-}" ]; then
  for size in 1366x768 1400x900 1920x1080; do
    for lang in sv en; do
      VOZEDU_ONE_SCREEN=$size VOZEDU_LANG=$lang bash "$0" "$outdir"
    done
  done
  VOZEDU_ONE_SCREEN=1366x768 VOZEDU_LANG=sv VOZEDU_IMPORT=1 bash "$0" "$outdir"
  exit 0
fi
screen=$VOZEDU_ONE_SCREEN
work=$(mktemp -d)
cleanup="rm -rf $work"
source scripts/virtual-screen.sh
# A first run but for the points' names, which are shown.
export XDG_CONFIG_HOME=$work/config
mkdir -p "$XDG_CONFIG_HOME/Vozedu"
printf '[figure]\nnames=true\n' >"$XDG_CONFIG_HOME/Vozedu/vozedu.conf"
if [ "$VOZEDU_LANG" = en ]; then export LANG=en_GB.UTF-8; else export LANG=sv_SE.UTF-8; fi
unset LC_ALL LC_MESSAGES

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

build/app/vozedu "$work/rondell.txt" >/dev/null 2>&1 &
pids+=($!)
win=$(timeout 10 xdotool search --sync --onlyvisible --name '^Vozedu v' | head -1)
sleep 0.3
eval "$(xdotool getwindowgeometry --shell "$win")"
# Beräkna sits at 230,185 and is 75 by 25 in the stored layout; the layout scales with the font.
xdotool mousemove --window "$win" $(( (230 + 37) * WIDTH / 309 )) $(( (185 + 12) * HEIGHT / 501 )) click 1
sleep 0.3
xdotool windowactivate --sync "$win" key --window "$win" ctrl+g
timeout 10 xdotool search --sync --onlyvisible --name 'figur|figure' >/dev/null
sleep 1.2
fig=$(xdotool search --onlyvisible --name 'figur|figure' | head -1)
if [ -n "${VOZEDU_IMPORT:-}" ]; then
  # A surveyor's PNEZD export (point, north, east, height, code) opened from the bench: the
  # dialog, with the comma chosen and the columns named, before OK.
  for i in $(seq 0 15); do
    /usr/bin/python3 -c "import math; a=$i*math.pi/8; r=18.5+0.01*math.sin(5*$i); print('P%d,%.3f,%.3f,12.5,%s' % (100+$i, 6580234.781+r*math.sin(a), 674123.381+r*math.cos(a), 'KERB' if $i%2 else 'KANT'))"
  done >"$work/kantsten.csv"
  xdotool windowactivate --sync "$fig" key --window "$fig" ctrl+o
  sleep 1
  xdotool type --delay 20 "$work/kantsten.csv"
  xdotool key Return
  sleep 1
  xdotool key alt+a; sleep 0.2; xdotool type k; sleep 0.3
  xdotool key Tab Tab Tab; xdotool type n; sleep 1.2
  xdotool key Tab; xdotool type n; sleep 1.2; xdotool type n; sleep 1.2
  xdotool key Tab; xdotool type e; sleep 1.2
  xdotool key Tab; xdotool type h; sleep 0.8
  out="$outdir/import-pnezd-$VOZEDU_LANG.png"
else
  out="$outdir/screen-$screen-$VOZEDU_LANG.png"
fi
import -window root "$out"
echo "$out"
