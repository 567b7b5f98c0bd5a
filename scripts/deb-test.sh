#!/usr/bin/env bash
# Installs the Debian packages into a fresh Debian 12 root and uses them there as a colleague
# would: builds the packages (cpack in build/), bootstraps bookworm into build/deb-test/root,
# installs them with apt-get from the Debian mirror, runs vozedu-report on the example lines,
# imports the Python module, builds a program against the library by its CMake package and by
# pkg-config, and starts the window under Xvfb, found by its title. Needs root and the network to Debian's packages;
# takes minutes, so it is not part of scripts/test.sh.
#   sudo bash scripts/deb-test.sh
# DEB_TEST_MIRROR overrides the mirror (default: the one this machine's apt uses);
# DEB_TEST_KEEP=1 keeps the root afterwards.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "deb-test.sh needs root (debootstrap, chroot)" >&2; exit 1; }
bash scripts/install-deps.sh

work=$PWD/build/deb-test
root=$work/root
start=$SECONDS
step() { echo "== $* ($((SECONDS - start)) s)"; }
fail() { echo "FAIL: $*" >&2; exit 1; }

# --- the package ---
step "building the package"
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j2 >/dev/null
rm -rf "$work/out"
(cd build && cpack -G DEB -B "$work/out" >/dev/null)
debs=()
for package in vozedu python3-vozedu libvozedu-fit1 libvozedu-fit-dev; do
  made=("$work"/out/"$package"_*.deb)
  [ ${#made[@]} -eq 1 ] && [ -f "${made[0]}" ] || fail "cpack made ${made[*]} for $package"
  debs+=("${made[0]}")
done
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
echo "${debs[*]}, version $version"

# The example lines and their report, from the tests' own fixture.
c++ -std=c++20 -I. -x c++ -o "$work/example" - <<'EOF'
#include "tests/support/example_report.h"
#include <cstdio>
#include <cstring>
int main(int, char** argv) {
    const auto& lines = std::strcmp(argv[1], "lines") == 0 ? vozedu::example::kLines
                                                           : vozedu::example::kReport;
    std::fputs(vozedu::example::Joined(lines).c_str(), stdout);
}
EOF
"$work/example" lines >"$work/lines.txt"
"$work/example" report >"$work/report.txt"

# --- a fresh root ---
pids=()
unmount_root() {
  for m in "$root/var/cache/apt/archives" "$root/dev/shm" "$root/proc"; do
    if mountpoint -q "$m"; then umount "$m"; fi
  done
}
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  unmount_root
  if [ "${DEB_TEST_KEEP:-0}" != 1 ] && [ -d "$root" ]; then rm -rf --one-file-system "$root"; fi
}
trap cleanup EXIT

# The mirror this machine's own apt uses, in either form of its sources.
host_mirror() {
  { grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}'
    grep -hs '^deb .* bookworm ' /etc/apt/sources.list | awk '{print $2}'
  } | grep '/debian/*$' | head -n 1 || true
}
mirror=${DEB_TEST_MIRROR:-$(host_mirror)}
step "debootstrap bookworm ${mirror:-(the default mirror of debootstrap)}"
if [ -d "$root" ]; then
  unmount_root
  rm -rf --one-file-system "$root"
fi
mkdir -p "$work/cache" "$work/archives"
debootstrap --variant=minbase --cache-dir="$work/cache" bookworm "$root" ${mirror:+"$mirror"} \
  >"$work/debootstrap.log" 2>&1 || { tail -20 "$work/debootstrap.log"; fail "debootstrap"; }
mount -t proc proc "$root/proc"
mount -t tmpfs shm "$root/dev/shm"
# Downloaded packages are kept for the next run; the root itself is new every time.
mount --bind "$work/archives" "$root/var/cache/apt/archives"
root_env=(env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
in_root() { chroot "$root" "${root_env[@]}" "$@"; }

names=()
for d in "${debs[@]}"; do
  cp "$d" "$root/tmp/"
  names+=("./$(basename "$d")")
done
step "apt-get install ${names[*]}"
in_root apt-get update -qq
in_root sh -c "cd /tmp && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends ${names[*]}" \
  >"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install"; }
# Before anything else is installed: the packages' own dependencies must be all they need.
missing=$(in_root sh -c 'ldd /usr/bin/vozedu /usr/bin/vozedu-report \
  /usr/lib/x86_64-linux-gnu/qt6/plugins/platforms/libqxcb.so /usr/lib/x86_64-linux-gnu/libvozedu-fit.so.1 \
  /usr/lib/python3/dist-packages/vozedu/_vozedu.*.so' | grep 'not found' || true)
[ -z "$missing" ] || fail "libraries missing in the root: $missing"

# --- the front end ---
step "vozedu-report"
first=$(in_root vozedu-report --version | head -n 1)
echo "$first"
[ "$first" = "vozedu-report (Vozedu) ${version%-*}" ] || fail "vozedu-report --version: $first"
cp "$work/lines.txt" "$root/tmp/lines.txt"
in_root vozedu-report /tmp/lines.txt >"$work/report-out.txt" || fail "vozedu-report exit status $?"
diff -u "$work/report.txt" "$work/report-out.txt" || fail "the report of the example lines differs"
in_root sh -c 'vozedu-report < /tmp/lines.txt' | cmp - "$work/report.txt" ||
  fail "the report from standard input differs"

# --- the Python module ---
step "python3 -c 'import vozedu'"
cp "$work/report.txt" "$root/tmp/report.txt"
in_root python3 - <<'EOF' || fail "the Python module"
import vozedu
r = vozedu.fit([[0, 10], [10, 0], [0, -10], [-10, 0]], "mzc")
assert (r.centre, r.radius, r.residuals.tolist()) == ((0, 0), 10, [0, 0, 0, 0]), r.to_dict()
lines = vozedu.chord_report(open("/tmp/lines.txt").read())
assert "\n".join(lines) + "\n" == open("/tmp/report.txt").read(), lines
print(vozedu.__file__, r)
EOF

# --- the library ---
step "a program built against libvozedu-fit-dev"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends g++ cmake make pkg-config' \
  >>"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install g++ cmake"; }
rm -rf "$root/tmp/consumer"
cp -r tests/consumer "$root/tmp/consumer"
# shellcheck disable=SC2016  # expanded in the root
in_root sh -ec 'cd /tmp/consumer
  cmake -S . -B build >/dev/null && cmake --build build >/dev/null && build/consumer
  g++ -o pc-consumer consumer.cpp $(pkg-config --cflags --libs vozedu-fit) && ./pc-consumer' ||
  fail "the program against the library"

# --- the window ---
step "the window under Xvfb"
in_root sh -c 'DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends xvfb xauth xdotool' \
  >>"$work/apt.log" 2>&1 || { tail -20 "$work/apt.log"; fail "apt-get install xvfb xdotool"; }
display=":$((90 + RANDOM % 100))"
# Started by chroot itself, not through a function, so that $! is the process to end.
chroot "$root" "${root_env[@]}" Xvfb "$display" -screen 0 640x600x24 -nolisten tcp \
  >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 50); do
  in_root env DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1 && break
  sleep 0.1
done
chroot "$root" "${root_env[@]}" DISPLAY="$display" vozedu >"$work/vozedu.log" 2>&1 &
pids+=($!)
title="Vozedu v${version%-*}"
pattern="^$(printf '%s' "$title" | sed 's/\./\\./g')\$"
win=$(in_root env DISPLAY="$display" timeout 20 xdotool search --sync --onlyvisible \
  --name "$pattern" | head -n 1) || { cat "$work/vozedu.log"; fail "no window titled $title"; }
echo "window $win: $(in_root env DISPLAY="$display" xdotool getwindowname "$win")"

step "passed"
