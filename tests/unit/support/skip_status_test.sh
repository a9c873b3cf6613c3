#!/usr/bin/env bash
# A case is Skipped under ctest when it skipped itself, and Failed when it failed, whatever it
# printed. skip_status_probe is registered in a tiny project of its own (no compilers) through the
# very function that registers every test program (nw_gtest_discover), and run there by ctest; each
# case's result is read from ctest's report, and ctest must fail, since cases failed.
#
#   skip_status_test.sh PROBE NW_GTEST_DISCOVER_FILE [EMULATOR]
# EMULATOR (the Windows build's wine-run) runs the probe, as it runs every test program there.
#
# The work folder is made in TMPDIR: it goes when the test passes, and is kept and named when it fails.
set -euo pipefail
probe=$1 discover=$2 emulator=${3:-}

# Each case and the result it must have.
readonly kExpected=(
  "Probe.PrintsAnothersSkipAndFails Failed"
  "Probe.PrintsAnothersSkipAndPasses Passed"
  "Probe.SkipsItself Skipped"
  "Probe.FailsAndThenSkips Failed"
  "Probe.DeathTestSeesItsChildsStatus Passed"
  "Names/BracketedProbe.PrintsAnothersSkip/[fails] Failed"
  "Names/BracketedProbe.PrintsAnothersSkip/[passes] Passed"
)

work=$(mktemp -d "${TMPDIR:-/tmp}/nw-skip-status-XXXXXX")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
finish() {
  if [ "$failures" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "kept for the failed test: $work" >&2
  fi
}
trap 'fail "ended early: a command failed (status $?)"' ERR
trap finish EXIT

mkdir "$work/src"
cat >"$work/src/CMakeLists.txt" <<CMAKE
cmake_minimum_required(VERSION 3.25)
project(skip_status NONE)
include([==[$discover]==])
enable_testing()
add_executable(skip_status_probe IMPORTED)
set_target_properties(skip_status_probe PROPERTIES
  IMPORTED_LOCATION [==[$probe]==] CROSSCOMPILING_EMULATOR [==[$emulator]==])
nw_gtest_discover(skip_status_probe PROPERTIES TIMEOUT 120)
CMAKE
timeout 120 cmake -S "$work/src" -B "$work/build" >"$work/configure.log" 2>&1 ||
  { fail "the tiny project did not configure within 120 s:"; cat "$work/configure.log" >&2; exit 1; }

rc=0
timeout 600 ctest --test-dir "$work/build" --output-on-failure >"$work/ctest.log" 2>&1 || rc=$?
[ $rc -ne 124 ] || { fail "ctest did not end within 600 s:"; cat "$work/ctest.log" >&2; exit 1; }
# Some cases fail, so ctest must say so.
[ $rc -ne 0 ] || fail "ctest ended with status 0, yet cases failed"

# "1/7 Test #1: NAME ......   Passed    0.01 sec" (or ***Failed, ***Skipped) gives "NAME Passed".
got=$(sed -n 's/^ *[0-9]*\/[0-9]* *Test *#[0-9]*: \(.*[^ .]\) \.*[ *]*\([A-Z][a-z]*\) .*sec$/\1 \2/p' "$work/ctest.log")
for expected in "${kExpected[@]}"; do
  name=${expected% *}
  line=$(grep -F -x -- "$name ${expected##* }" <<<"$got" || true)
  [ -n "$line" ] || fail "$name: expected ${expected##* }, got '$(grep -F -- "$name " <<<"$got" | head -n 1 | sed 's/.* //')'"
done
count=$(grep -c . <<<"$got" || true)
[ "$count" -eq ${#kExpected[@]} ] || fail "ctest ran $count cases, expected ${#kExpected[@]}"

if [ "$failures" -ne 0 ]; then
  echo "ctest's report ($work/ctest.log):" >&2
  cat "$work/ctest.log" >&2
  exit 1
fi
echo "all ${#kExpected[@]} cases have their result under ctest"
