#!/usr/bin/env bash
# Builds everything (benchmarks included) and runs every test through ctest: plainly, then the
# window-less part with the portable 128-bit steps, then all of it under AddressSanitizer and
# UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The engine once more with the portable 128-bit steps that compilers without a 128-bit type
# (MSVC) use, held to the x87 unit like the native ones.
cmake -S . -B build-portable -DCMAKE_BUILD_TYPE=Release -DVOZEDU_PORTABLE_WIDE=ON -DVOZEDU_GUI=OFF \
  -DVOZEDU_BENCHMARKS=OFF
cmake --build build-portable -j "$jobs"
ctest --test-dir build-portable --output-on-failure -j "$jobs"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DVOZEDU_SANITIZE=ON -DVOZEDU_BENCHMARKS=OFF
cmake --build build-san -j "$jobs"
ctest --test-dir build-san --output-on-failure -j "$jobs"
