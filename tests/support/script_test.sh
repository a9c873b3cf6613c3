# What a test script needs to end as a test must, sourced by the script (bash):
#
#   script_test_begin TAG   makes the script's work folder ($work, "nw-TAG-..." in TMPDIR), marks
#                           every process the script starts from here on (NW_TEST_SCRIPT_ID) and
#                           starts a guard for them (scripts/lib/procs.sh), and sets the traps:
#                           however the script ends, the script's own `end_run` (if it has one)
#                           stops what it knows of, everything else it marked is ended, and then
#                           the folder goes when every check passed, or is kept and named.
#   fail TEXT...            counts a failed check and says so, with the check's name ($current).
#
# Killed outright (SIGKILL, ctest's timeout), the script runs no trap: the guard ends what it
# started then.
source "$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib" && pwd)/procs.sh"

failures=0
current=

fail() {
  echo "FAIL [$current] $*" >&2
  failures=$((failures + 1))
}

script_test_begin() {  # TAG
  work=$(mktemp -d "${TMPDIR:-/tmp}/nw-$1-XXXXXX")
  NW_TEST_SCRIPT_ID=$1.$$.$(date +%s%N)
  export NW_TEST_SCRIPT_ID
  marked_guard $$ NW_TEST_SCRIPT_ID "$NW_TEST_SCRIPT_ID"
  trap script_test_end EXIT
  trap 'echo "interrupted" >&2; failures=$((failures + 1)); script_test_end; exit 130' INT
  trap 'echo "terminated" >&2; failures=$((failures + 1)); script_test_end; exit 143' TERM
}

script_test_end() {
  trap - EXIT INT TERM
  declare -F end_run >/dev/null && end_run
  # A server's watch may still be stopping it, and a client write into the folder once more: all of
  # the script's processes end before its folder goes (the guard among them).
  marked_stop NW_TEST_SCRIPT_ID "$NW_TEST_SCRIPT_ID" 2 >/dev/null 2>&1
  if [ $failures -eq 0 ]; then
    rm -rf "$work"
  else
    echo "kept for the failed test: $work" >&2
  fi
}
