#!/usr/bin/env bash
# The setup box: its template, what a first run offers, the choices kept in Configs/wm.cfg, the
# focus cycle and the hot keys that end it.
source "$(dirname "$0")/harness.sh"

all_rows() {  # DEPTH: the seven texts of one group, comma-separated
  local s
  for s in 512x384 640x480 800x600 1024x768 1152x864 1280x960 1600x1200; do printf '%s %sbit,' "$s" "$1"; done
}

list_items() {  # PROBE_OUTPUT ID
  awk -v id="$2" '$1 == "item" && $2 == id { $1 = $2 = $3 = ""; sub(/^ +/, ""); printf "%s,", $0 }' <<<"$1"
}

# Dialog units to pixels with the box's base units (taken from its client size, 292 x 66 units).
px_x() { echo $(((($1) * BASE_X + 2) / 4)); }
px_y() { echo $(((($1) * BASE_Y + 4) / 8)); }

# The template's controls in order: id, class, style word, x, y, width, height in dialog units
# (heights of the drop-down lists and the picture's size are the system's, so they are not compared).
# No control has WS_TABSTOP (00010000); WS_GROUP is 00020000, WS_CHILD | WS_VISIBLE 50000000.
readonly kTemplate=(
  "1 Button 50020f01 228 7 60 16"      # default push button, BS_CENTER | BS_VCENTER
  "2 Button 50020300 228 44 60 15"     # push button, BS_CENTER
  "1003 Button 50020303 105 49 9 9"    # automatic check box, BS_CENTER
  "1000 ComboBox 50020043 106 21 114 -"  # drop-down list, CBS_AUTOHSCROLL (WS_VSCROLL goes to its list)
  "1002 ComboBox 50020043 106 6 114 -"
  "65535 Static 50000200 63 8 36 11"   # SS_LEFT | SS_CENTERIMAGE
  "65535 Button 50000007 57 0 167 62"  # group box
  "65534 Static 50000200 63 22 24 8"
  "64433 Static 50000200 63 49 35 10"
  "3 Button 50020300 228 26 60 15"
  "1004 Button 50020303 105 37 9 9"
  "64434 Static 50000200 63 37 32 10"
  "1005 Button 50020303 158 38 9 9"
  "64435 Static 50000200 125 37 27 10"
  "65530 Button 50000007 4 0 51 62"
  "65535 Static 5000000e 5 5 - -"      # SS_BITMAP, sized by the bitmap
)

check_template() {  # PROBE_OUTPUT
  local client
  client=$(fact "$1" client)
  BASE_X=$(((${client%x*} * 4 + 146) / 292))
  BASE_Y=$(((${client#*x} * 8 + 33) / 66))
  local i=0 row
  for row in "${kTemplate[@]}"; do
    read -r id cls style x y w h <<<"$row"
    local line
    line=$(awk -v i=$i '$1 == "control" && $2 == i' <<<"$1")
    read -r _ _ _ got_id _ got_cls _ got_style _ _ _ got_at _ got_size _ <<<"$line"
    expect_eq "control $i id" "$got_id" "$id"
    expect_eq "control $i class" "$got_cls" "$cls"
    expect_eq "control $i style" "$got_style" "$style"
    expect_eq "control $i position" "$got_at" "$(px_x "$x"),$(px_y "$y")"
    if [ "$w" != - ] && [ "$h" != - ]; then expect_eq "control $i size" "$got_size" "$(px_x "$w")x$(px_y "$h")"; fi
    if [ "$w" != - ] && [ "$h" = - ]; then expect_eq "control $i width" "${got_size%x*}" "$(px_x "$w")"; fi
    i=$((i + 1))
  done
  expect_eq "controls" "$(grep -c '^control ' <<<"$1")" "${#kTemplate[@]}"
  expect_eq "picture" "$(fact "$1" "picture 65535")" set
  expect_eq "static edges" "$(awk '$1 == "control" && $4 <= 3 { print $4 ":" $10 }' <<<"$1" | paste -sd' ')" \
    "1:00020004 2:00020004 3:00020004"
}

test_first_run_offers_both_groups_and_the_next_run_keeps_the_choice() {
  local tree out
  wine_session desktop
  tree=$(make_tree first)
  expect_eq "display modes of the virtual desktop" "$(probe modes)" "modes 27"
  start_program "$tree"
  out=$(probe box 60) || { fail "no setup box"; return; }
  check_template "$out"
  expect_eq "resolution texts" "$(list_items "$out" 1002)" "$(all_rows 16)$(all_rows 32)"
  expect_eq "resolution selected" "$(fact "$out" "selected 1002")" 9  # 800x600 32bit
  expect_eq "quality texts" "$(list_items "$out" 1000)" "High,Medium,Low,"
  expect_eq "quality selected" "$(fact "$out" "selected 1000")" 0
  expect_eq "Fullscreen" "$(fact "$out" "check 1003")" 1
  expect_eq "No sound" "$(fact "$out" "check 1004")" 0
  expect_eq "Looping" "$(fact "$out" "check 1005")" 0

  # 512x384 32bit is two rows up; windowed and without sound so that the run is quick and quiet.
  keys alt+e Up Up alt+f alt+n
  await_box "after Alt+E Up Up Alt+F Alt+N" "selected 1002=7" "check 1003=0" "check 1004=1"
  keys alt+r
  probe window "$kDemoTitle" 60 >/dev/null || fail "no demo window after Run"
  # The settings are written once the window and its context exist.
  await_lines "saved settings" "$tree/Configs/wm.cfg" 5 30
  expect_eq "saved settings" "$(tr -d '\r' <"$tree/Configs/wm.cfg" | paste -sd,)" \
    "mode = 14,fullscreen = false,quality = 0,loop = false,nosound = true"
  hold_escape
  expect_eq "status after Escape in the show" "$(program_status "$tree" 30)" 0

  start_program "$tree"
  out=$(probe box 60) || { fail "no setup box on the second run"; return; }
  expect_eq "second run: resolution selected" "$(fact "$out" "selected 1002")" 7  # 512x384 32bit
  expect_eq "second run: Fullscreen" "$(fact "$out" "check 1003")" 0
  expect_eq "second run: No sound" "$(fact "$out" "check 1004")" 1
  keys Escape
  expect_eq "status after Escape in the box" "$(program_status "$tree" 30)" 0
}

test_tab_and_shift_tab_wrap_around_the_focus_cycle() {
  local tree out
  tree=$(make_tree tabs)
  open_box "$tree" || return
  # The cycle: Run, Defaults, Quit, resolution, quality, No sound, Looping, Fullscreen.
  keys shift+Tab
  await_box "Shift+Tab from Run" focus=1003
  keys Tab
  await_box "Tab from Fullscreen" focus=1
  keys Tab Tab Tab Tab
  await_box "four Tabs from Run" focus=1000
  keys Escape
  expect_eq "status" "$(program_status "$tree" 30)" 0
}

test_return_and_space_on_no_sound_toggle_only_no_sound() {
  local tree out
  tree=$(make_tree toggles)
  open_box "$tree" || return
  keys Tab Tab Tab Tab Tab Return
  await_box "after five Tabs and Return" focus=1004 "check 1004=1" "check 1005=0" "check 1003=1"
  keys space
  await_box "after Space" focus=1004 "check 1004=0" "check 1005=0" "check 1003=1"
  keys Escape
  expect_eq "status" "$(program_status "$tree" 30)" 0
}

test_escape_alt_q_and_alt_f4_end_with_status_0_and_save_nothing() {
  local key tree
  for key in Escape alt+q alt+F4; do
    tree=$(make_tree "quit-$key")
    start_program "$tree"
    probe box 60 >/dev/null || { fail "no setup box before $key"; continue; }
    keys "$key"
    expect_eq "status after $key" "$(program_status "$tree" 30)" 0
    expect_file_missing "settings after $key" "$tree/Configs/wm.cfg"
  done
}

test_defaults_replace_other_choices() {
  local tree out
  tree=$(make_tree defaults)
  write_settings "$tree" 14 false 2 true true
  start_program "$tree"
  out=$(probe box 60) || { fail "no setup box"; return; }
  expect_eq "saved resolution" "$(fact "$out" "selected 1002")" 7
  expect_eq "saved quality" "$(fact "$out" "selected 1000")" 2
  expect_eq "saved check boxes" "$(fact "$out" "check 1003")$(fact "$out" "check 1004")$(fact "$out" "check 1005")" 011
  keys alt+d
  await_box "after Alt+D" "selected 1002=9" "selected 1000=0" "check 1003=1" "check 1004=0" "check 1005=0" focus=3
  keys Escape
  expect_eq "status" "$(program_status "$tree" 30)" 0
}

run_tests "$@"
