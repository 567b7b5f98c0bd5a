# Sourced by the screenshot scripts: builds the window, then starts a virtual X screen of the
# size in $screen (Xvfb, with openbox for the caption bars) and exports DISPLAY. Every process
# started here and every one added to pids is ended when the script exits.
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 --target vozedu >/dev/null

pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; ${cleanup:-true}' EXIT
display=":$((90 + RANDOM % 100))"
Xvfb "$display" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
sleep 0.5

# Starts the window on the file $1 at the top left of the screen, presses Beräkna (unless $2 is
# "no-calculate") and opens the figure beside it with Ctrl+G; $fig is then the figure window.
open_figure() {
  build/app/vozedu "$1" >/dev/null 2>&1 &
  pids+=($!)
  local win x y
  win=$(timeout 5 xdotool search --sync --onlyvisible --name '^Vozedu v')
  # Below where openbox puts the caption bar, so that the figure opens to its right.
  xdotool windowmove --sync "$win" 2 24
  eval "$(xdotool getwindowgeometry --shell "$win")"
  # Beräkna sits at 230,185 and is 75 by 25 in the stored layout; the layout scales with the font.
  x=$(( (230 + 37) * WIDTH / 309 )); y=$(( (185 + 12) * HEIGHT / 501 ))
  if [ "${2:-}" != no-calculate ]; then
    xdotool mousemove --window "$win" "$x" "$y" click 1
    sleep 0.3
  fi
  xdotool windowactivate --sync "$win" key --window "$win" ctrl+g
  fig=$(timeout 5 xdotool search --sync --onlyvisible --name 'figur')
  sleep 1
}
