#!/usr/bin/env bash
# The Windows program started by its bare name through PATH from another working directory: its
# argument 0 names no directory, and it still takes its own from its module's file name, finds its
# modules there, loads its show and keeps its log and settings beside itself.
source "$(dirname "$0")/harness.sh"

# Windows path of a host path on Wine's Z: drive.
dos_path() { local p=${1//\//\\}; echo "Z:$p"; }

# Starts the program from DIR by the bare name, the way a user's PATH would find it: through cmd,
# with the tree first on Wine's PATH (WINEPATH). Its status goes to DIR/run.out for program_status.
start_bare() {  # TREE DIR ARGS...
  local tree=$1 dir=$2
  shift 2
  (
    cd "$dir" || exit
    WINEPATH="$(dos_path "$tree")" wine cmd /c "$kProgram" "$@" </dev/null >/dev/null 2>&1
    echo "status $?" >"$dir/run.out"
  ) &
  runner_started $!
}

test_started_by_its_bare_name_from_elsewhere_it_loads_from_its_own_directory() {
  local tree elsewhere out
  tree=$(make_tree bare)
  elsewhere=$NW_WORK/elsewhere
  mkdir -p "$elsewhere"
  write_settings "$tree" 15 false 0 false true  # 640x480 32bit, windowed, no sound
  # The log is emptied where the program starts and from then on written only where one exists.
  : >"$tree/debug.log"
  start_bare "$tree" "$elsewhere" -v
  # A module it cannot find ends the start in the fatal box before the setup box comes.
  out=$(probe box 60) || {
    fail "no setup box within a minute; log beside the program: $(tr -d '\r' <"$tree/debug.log" 2>/dev/null | tail -n 3)"
    return
  }
  keys alt+r
  probe window "$kDemoTitle" 60 >/dev/null || {
    fail "no demo window within a minute; the caller's log ends: $(tr -d '\r' <"$elsewhere/debug.log" | tail -n 2)"
    return
  }
  # Only the main loop reads Escape, so status 0 after it shows that the loading was done; the key
  # stays held until the program has ended.
  hold_escape
  local status
  status=$(program_status "$elsewhere" 30)
  expect_eq "status after Escape" "$status" 0

  # Everything after the start lies beside the program: the log of the whole run and the box's
  # settings. The caller's directory keeps only the log the start emptied, with the one line
  # registered before the change of directory.
  local log=$tree/debug.log
  [ -s "$log" ] || { fail "no debug.log beside the program"; return; }
  expect_eq "init calls" "$(tr -d '\r' <"$log" | sed -n 's/^\[init\] call : //p' | paste -sd'|')" \
    "Initialize window manager ...|CPU detection ...|Initialize texture loader ...|Initialize GL unit ...|Initialize GLU unit ...|Initialize OpenAL ...|Initialize Vorbis ..."
  expect_eq "exit calls" "$(tr -d '\r' <"$log" | sed -n 's/^\[exit\] call : //p' | paste -sd'|')" \
    "Uninit window manager ...|Uninit texture loader ...|Uninit GL unit ...|Free unfreed memory ...|Uninit GLU unit ...|Uninit OpenAL ...|Uninit Vorbis ...|Uninit sound system ..."
  expect_eq "errors in the log" "$(grep -c '^\[msg\] Error: ' "$log")" 0
  grep -q '^mode = 15' "$tree/Configs/wm.cfg" 2>/dev/null || fail "the settings were not written beside the program"
  expect_eq "the caller's directory" "$(cd "$elsewhere" && ls | paste -sd' ')" "debug.log run.out"
  expect_eq "the caller's log" "$(tr -d '\r' <"$elsewhere/debug.log")" "[init] register proc: Initialize window manager ..."
}

run_tests "$@"
