#!/usr/bin/env bash
# Builds the program and starts it; arguments go to the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target vozedu-report >/dev/null
if [ $# -eq 0 ]; then
  printf '123.456 456.123\n234.543 543.123\n765.344 122.344\n' | build/cli/vozedu-report
else
  build/cli/vozedu-report "$@"
fi
