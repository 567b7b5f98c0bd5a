#!/usr/bin/env bash
# Builds everything and runs every test through ctest, one build after the other:
#   gcc_release     build/          GCC, Release, benchmarks built: the whole suite; its
#                                   vozedu-report is the reference the other builds are held to
#   portable        build-portable/ the engine with the portable 128-bit steps, against x87
#   aarch64         build-aarch64/  vozedu-report for 64-bit Arm under qemu-aarch64 (no x87)
#   mingw           build-mingw/    vozedu-report for Windows under wine64, portable 128-bit steps
#   clang_san_fuzz  build-san/      clang with ASan and UBSan: the whole suite, the window
#                                   included, vozedu-report against the reference, and each
#                                   libFuzzer target for its share of VOZEDU_FUZZ_SECONDS (60)
# Knobs: VOZEDU_COMPARE_COUNT (generated inputs per comparison, 400), VOZEDU_COMPARE_SEED,
# VOZEDU_FUZZ_SECONDS, VOZEDU_X87_CASES.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
root=$PWD
reference=$root/build/cli/vozedu-report

# The build in $1 with the remaining CMake arguments, then its tests.
build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" "$@"
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs"
}

# The window-less part of a cross build: vozedu-report and what it needs, no GoogleTest for the
# target; its one test is the comparison with the reference, run under the toolchain's emulator.
cross_build_and_test() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DVOZEDU_GUI=OFF \
    -DVOZEDU_BENCHMARKS=OFF -DVOZEDU_REFERENCE_REPORT="$reference" "$@"
  cmake --build "$dir" -j "$jobs" --target vozedu-report
  ctest --test-dir "$dir" --output-on-failure
}

gcc_release() {
  build_and_test build -DCMAKE_BUILD_TYPE=Release
}

# The engine once more with the portable 128-bit steps that compilers without a 128-bit type
# (MSVC) use, held to the x87 unit like the native ones.
portable() {
  build_and_test build-portable -DCMAKE_BUILD_TYPE=Release -DVOZEDU_PORTABLE_WIDE=ON \
    -DVOZEDU_GUI=OFF -DVOZEDU_BENCHMARKS=OFF
}

aarch64() {
  cross_build_and_test build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
}

# mingw-w64's GCC has a 128-bit type; the portable steps are what a Windows compiler without one
# runs, so they are the ones held to the reference here.
mingw() {
  cross_build_and_test build-mingw -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
    -DVOZEDU_PORTABLE_WIDE=ON
}

# -O1: the sanitizers' checks all stay, and the model and the sweep run several times faster
# than at -O0.
clang_san_fuzz() {
  build_and_test build-san -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DVOZEDU_SANITIZE=ON -DVOZEDU_BENCHMARKS=OFF \
    -DVOZEDU_FUZZ=ON -DVOZEDU_FUZZ_SECONDS="${VOZEDU_FUZZ_SECONDS:-60}" \
    -DVOZEDU_REFERENCE_REPORT="$reference"
}

gcc_release
portable
aarch64
mingw
clang_san_fuzz
