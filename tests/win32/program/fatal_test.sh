#!/usr/bin/env bash
# The shared units' fatal path in the Windows program: the message box, status 1, the log line.
source "$(dirname "$0")/harness.sh"

# The fatal box's text, the status, and the log's error line with its Windows line ends.
expect_fatal() {  # TREE TEXT
  local out log
  out=$(probe message "kestrel!dunhollow - VELD" 60) || { fail "no message box"; return; }
  expect_eq "message" "$(fact "$out" text)" "$2"
  expect_eq "status" "$(program_status "$1" 30)" 1
  log=$1/debug.log
  [ -s "$log" ] || { fail "no debug.log"; return; }
  grep -qaxF "[msg] Error: $2"$'\r' "$log" || fail "no '[msg] Error: $2' line in the log"
  expect_eq "lines without CRLF" "$(grep -cav $'\r$' "$log")" 0
}

test_a_missing_texture_loader_ends_in_the_fatal_box() {
  local tree
  tree=$(make_tree no-loader Modules/ksttl.dll)
  start_program "$tree" -v
  expect_fatal "$tree" " Kestrel textura loader not found. Please reinstall this software."
  expect_file_missing "settings" "$tree/Configs/wm.cfg"
}

test_a_missing_scene_file_ends_in_the_fatal_box() {
  local tree
  tree=$(make_tree no-scene 3DData/cso.qry)
  write_settings "$tree" 16 false 0 false true
  open_box "$tree" -v || return
  keys alt+r
  expect_fatal "$tree" "File (3DData/cso.qry) not found."
}

run_tests "$@"
