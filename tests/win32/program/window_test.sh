#!/usr/bin/env bash
# The show's window: windowed placement and size, the close box, Escape; fullscreen with and
# without a display-mode switch, and the mode the card refuses.
source "$(dirname "$0")/harness.sh"

difference() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Runs the box's saved choices with Alt+R; fails the test when the box does not come.
run_choices() {  # TREE
  open_box "$1" && keys alt+r
}

test_windowed_800x600_is_centred_and_its_close_box_leaves_the_show_running() {
  local tree out
  tree=$(make_tree windowed)
  write_settings "$tree" 16 false 0 false true
  run_choices "$tree" || return
  out=$(probe window "$kDemoTitle" 60) || { fail "no demo window"; return; }
  expect_eq "outer frame" "$(fact "$out" frame)" "112,84 800x600"
  local client=$(fact "$out" client)
  [ "${client%x*}" -lt 800 ] && [ "${client#*x}" -lt 600 ] && [ "${client#*x}" -gt 500 ] ||
    fail "client area $client is not inside the 800x600 frame"

  # After the close box the window stands and the show goes on drawing, watched for ten seconds of
  # the show: a close request acted on at any point of them fails the test.
  local at size
  at=$(fact "$out" clientat)
  size=$(fact "$out" client)
  local area="$size+${at%,*}+${at#*,}" shot=0 until
  probe close "$kDemoTitle" || fail "no window to close"
  until=$((SECONDS + 10))
  while [ $SECONDS -lt $until ]; do
    probe window "$kDemoTitle" 1 >/dev/null || { fail "the close box closed the window"; break; }
    [ "$(program_status "$tree" 0)" = none ] || { fail "the program ended after the close box"; break; }
    shot=$((shot + 1))
    timeout 30 import -window root -crop "$area" +repage "$tree/after-close-$shot.png" 2>/dev/null
    if [ $shot -gt 1 ] && ! above "$(difference "$tree/after-close-$shot.png" "$tree/after-close-$((shot - 1)).png")" 0.001; then
      fail "the show stopped drawing after the close box"
      break
    fi
  done
  [ $shot -ge 2 ] || fail "the window was seen only $shot times after the close box"
  expect_eq "status after the close box" "$(program_status "$tree" 0)" none
  hold_escape
  expect_eq "status after Escape" "$(program_status "$tree" 30)" 0
}

test_fullscreen_in_another_mode_switches_it_and_restores_the_desktop_at_the_end() {
  local tree out
  wine_session desktop
  tree=$(make_tree switched)
  write_settings "$tree" 15 true 0 false true  # 640x480 32bit
  run_choices "$tree" || return
  out=$(probe window "$kDemoTitle" 60) || { fail "no demo window"; return; }
  expect_eq "window" "$(fact "$out" frame)" "0,0 640x480"
  expect_eq "on top" $(((0x$(fact "$out" exstyle) & 0x8) != 0)) 1
  expect_eq "mode during the show" "$(probe mode)" "mode 640x480 32"
  hold_escape
  expect_eq "status after Escape" "$(program_status "$tree" 30)" 0
  expect_eq "mode after the show" "$(fact "$(cat "$tree/run.out")" mode)" "1024x768 32"
}

test_fullscreen_in_the_desktops_own_mode_runs_without_a_switch() {
  local tree out
  tree=$(make_tree unswitched)
  write_settings "$tree" 17 true 0 false true  # 1024x768 32bit, what Xvfb shows
  run_choices "$tree" || return
  out=$(probe window "$kDemoTitle" 60) || { fail "no demo window"; return; }
  expect_eq "window" "$(fact "$out" frame)" "0,0 1024x768"
  expect_eq "mode during the show" "$(probe mode)" "mode 1024x768 32"
  hold_escape
  expect_eq "status after Escape" "$(program_status "$tree" 30)" 0
}

test_fullscreen_in_a_mode_the_display_lacks_ends_with_the_message_and_saves_nothing() {
  local tree out
  tree=$(make_tree refused)
  # Written unlike the program writes it, so that any write would show.
  printf 'mode=15\nfullscreen=true\nnosound=true\n' >"$tree/Configs/wm.cfg"
  cp "$tree/Configs/wm.cfg" "$tree/settings.before"
  run_choices "$tree" || return
  out=$(probe message "Error ..." 60) || { fail "no message box"; return; }
  expect_eq "message" "$(fact "$out" text)" "Sorry, your selected video mode not supported by your videocard."
  expect_eq "status" "$(program_status "$tree" 30)" 1
  cmp -s "$tree/settings.before" "$tree/Configs/wm.cfg" || fail "the settings file was written"
  expect_eq "mode after the message" "$(fact "$(cat "$tree/run.out")" mode)" "1024x768 32"
}

run_tests "$@"
