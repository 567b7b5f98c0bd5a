#!/usr/bin/env bash
# The main window with the figure window beside it, on a virtual X screen (Xvfb, with openbox
# for the caption bars): sixteen measured points in grid coordinates, Calculate pressed, then
# Ctrl+G, and the screen saved.
#   bash scripts/figure-screenshot.sh [OUT.png]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/figure.png}")
work=$(mktemp -d)
cleanup="rm -rf $work"
screen=1340x680
source scripts/virtual-screen.sh

# A round foundation staked out in SWEREF 99 TM, measured to the centimetre.
cat >"$work/punkter.txt" <<'POINTS'
674052.512 6580123.243
674051.752 6580127.079
674049.575 6580130.327
674046.331 6580132.487
674042.498 6580133.262
674038.663 6580132.484
674035.419 6580130.303
674033.268 6580127.092
674032.478 6580123.258
674033.254 6580119.418
674035.441 6580116.174
674038.667 6580114.010
674042.517 6580113.231
674046.327 6580114.011
674049.563 6580116.186
674051.763 6580119.426
POINTS

open_figure "$work/punkter.txt"
mkdir -p "$(dirname "$out")"
import -window root "$out"
echo "$out"
