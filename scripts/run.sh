#!/usr/bin/env bash
# Builds the program and starts the window; arguments go to it (argument 1 may name a file of
# points to load). Without a display the same report is shown on the terminal instead.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  cmake --build build -j "$(nproc)" --target vozedu >/dev/null
  exec build/app/vozedu "$@"
fi
cmake --build build -j "$(nproc)" --target vozedu-report >/dev/null
echo "No display: the report of vozedu-report follows (bash scripts/screenshot.sh shows the window)." >&2
if [ $# -eq 0 ]; then
  printf '123.456 456.123\n234.543 543.123\n765.344 122.344\n' | build/cli/vozedu-report
else
  exec build/cli/vozedu-report "$@"
fi
