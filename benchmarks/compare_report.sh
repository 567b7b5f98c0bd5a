#!/usr/bin/env bash
# compare_report.sh REFERENCE CANDIDATE FILE...: runs both vozedu-report executables on each
# file and compares standard output, standard error and exit status byte for byte.
set -uo pipefail
ref=$1 cand=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
status=0
for f in "$@"; do
  "$ref" "$f" >"$tmp/r.out" 2>"$tmp/r.err"; echo $? >"$tmp/r.rc"
  "$cand" "$f" >"$tmp/c.out" 2>"$tmp/c.err"; echo $? >"$tmp/c.rc"
  for part in out err rc; do
    if ! cmp -s "$tmp/r.$part" "$tmp/c.$part"; then
      echo "DIFFERENT $part: $f"
      status=1
    fi
  done
done
[ $status -eq 0 ] && echo "same output on $# files"
exit $status
