#!/usr/bin/env bash
# The whole show under Wine, 224 seconds of it: windowed 640x480 with sound through our
# OpenAL32.dll and Wine's waveOut into a private PulseAudio null sink, whose capture is compared
# with the decoded track (wav_match.exe, named by NW_WAV_MATCH).
source "$(dirname "$0")/harness.sh"
source "$NW_HERE/../../../scripts/lib/pulse.sh"

# Share of pixels brighter than a dark threshold, and mean difference of two pictures (0 to 1).
lit_share() { convert "$1" -colorspace gray -threshold 8% -format '%[fx:mean]' info: 2>/dev/null; }
difference() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p'; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

test_the_whole_show_plays_to_its_end_with_its_music() {
  local tree out pulse=$NW_WORK/pulse
  # The server ends with this script at the latest, however the script ends.
  pulse_start "$pulse" $$ || { fail "no sound server"; return; }
  # With the buffering pulse.sh gives its clients: Wine's own runs dry on a busy machine.
  export PULSE_SERVER PULSE_LATENCY_MSEC=40
  PULSE_SERVER=$(pulse_server "$pulse")
  tree=$(make_tree show)
  write_settings "$tree" 15 false 0 false false  # 640x480 32bit, windowed, with sound
  pulse_record "$pulse" "$tree/music.wav" || { fail "no capture"; pulse_stop "$pulse"; return; }
  open_box "$tree" -v || { pulse_stop "$pulse"; return; }
  keys alt+r
  out=$(probe window "$kDemoTitle" 60) || { fail "no demo window"; pulse_stop "$pulse"; return; }
  expect_eq "outer frame" "$(fact "$out" frame)" "192,144 640x480"
  local at size
  at=$(fact "$out" clientat)
  size=$(fact "$out" client)
  local x=${at%,*} y=${at#*,} w=${size%x*} h=${size#*x}

  # The show's clock starts when its loading ends.
  local shown=0
  await_show "$x" "$y" "$w" "$h" 60 || shown=$?
  local start
  start=$(date +%s.%N)
  [ $shown -ne 1 ] || fail "the loading bar was never seen"

  local shots=(20:logo 48.5:title 57:particles 77.5:greetings 175:credits 219:end-logo) entry pictures=()
  for entry in "${shots[@]}"; do
    sleep "$(awk -v s="$start" -v a="${entry%%:*}" -v n="$(date +%s.%N)" 'BEGIN { w = s + a - n; print (w > 0 ? w : 0) }')"
    [ "$(program_status "$tree" 0)" = none ] || { fail "the program ended before ${entry#*:}"; break; }
    timeout 30 import -window root -crop "${w}x$h+$x+$y" +repage "$tree/${entry#*:}.png" 2>/dev/null
    pictures+=("$tree/${entry#*:}.png")
  done

  expect_eq "status at the end" "$(program_status "$tree" 60)" 0
  local seconds
  seconds=$(awk -v s="$start" -v n="$(date +%s.%N)" 'BEGIN { printf "%d", n - s }')
  [ "$seconds" -ge 221 ] && [ "$seconds" -le 245 ] || fail "the show took $seconds s"
  pulse_stop "$pulse"

  local i j
  for ((i = 0; i < ${#pictures[@]}; i++)); do
    above "$(lit_share "${pictures[i]}")" 0.01 || fail "${pictures[i]##*/} is black"
    for ((j = 0; j < i; j++)); do
      above "$(difference "${pictures[i]}" "${pictures[j]}")" 0.01 ||
        fail "${pictures[i]##*/} looks like ${pictures[j]##*/}"
    done
  done
  grep -qa '\[msg\] Error: ' "$tree/debug.log" && fail "the log holds an error"

  out=$(wine "$NW_WAV_MATCH" "$tree/music.wav" "$tree/Music/music.ogg" 2>/dev/null | tr -d '\r')
  echo "$out" >"$tree/match.txt"
  # The track sounds through the whole show as it is, at its level, but for the gaps of Wine's
  # stream to the sound server, which keep within their bounds (stream_gaps.h).
  echo "music: $(grep -E '^(offset|start|gaps|followed|pieces|mismatched|lost|skips|lowest|level)' <<<"$out" | paste -sd' ')"
  local followed pieces mismatched
  followed=$(fact "$out" followed)
  pieces=$(fact "$out" pieces)
  mismatched=$(fact "$out" mismatched)
  above "${followed:-0}" 220 || fail "the capture follows the track for only ${followed:-0} s"
  [ "${pieces:-0}" -ge 700 ] || fail "only ${pieces:-0} quarter seconds of the track were compared"
  [ -n "$mismatched" ] && ! grep -qE '^(gapfault|followfault)' <<<"$out" ||
    fail "the capture does not follow the track: $(paste -sd' ' <<<"$out")"
}

run_tests "$@"
