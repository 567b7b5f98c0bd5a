#!/usr/bin/env bash
# Builds everything (benchmarks included) and runs every test through ctest, once plainly and
# once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-san -DCMAKE_BUILD_TYPE=Debug -DVOZEDU_SANITIZE=ON -DVOZEDU_BENCHMARKS=OFF
cmake --build build-san -j "$jobs"
ctest --test-dir build-san --output-on-failure -j "$jobs"
