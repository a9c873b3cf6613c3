#!/usr/bin/env bash
# scripts/lib/pulse.sh signals only its own server and capture. Its pid files may name a process
# that is not theirs by now (the number of one that has ended given to another program, another
# test's pulseaudio or parec too): start, stop-record and stop leave such a process alone, and still
# start and end the directory's own server and capture. A server started for an owner ends once the
# owner has ended.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
pulse=$here/../../scripts/lib/pulse.sh
source "$here/../support/script_test.sh"
source "$pulse"
script_test_begin pulse-pidfile
dir=$work/pulse
children=()

# Stand-ins named as the server and the capture, but of no server directory: copies of sleep under
# those names, children of this shell.
mkdir -p "$work/bin"
cp /bin/sleep "$work/bin/pulseaudio"
cp /bin/sleep "$work/bin/parec"
impostor() {  # NAME
  "$work/bin/$1" 300 </dev/null >/dev/null 2>&1 &
  children+=($!)
  IMPOSTOR=$!
  IMPOSTOR_START=$(proc_start "$IMPOSTOR")
}
impostor_runs() { proc_is "$IMPOSTOR" "$IMPOSTOR_START" || fail "the stand-in $IMPOSTOR was signalled"; }

# Waits up to 10 s for process "PID START" to end.
await_end() {  # PID START WHAT
  local until=$((SECONDS + 10))
  while proc_is "$1" "$2"; do
    [ $SECONDS -lt $until ] || { fail "$3 ($1) did not end within 10 s"; return 1; }
    sleep 0.1
  done
}

# What the script knows of; script_test_end ends the rest of what it started.
end_run() {
  local p
  # The server and capture of the directory, if a check left them: pulse.sh knows them.
  [ -f "$dir/server.pid" ] && pulse_stop "$dir" >/dev/null 2>&1
  for p in "${children[@]}"; do kill_own_child "$p"; done
}

# A stand-in in each pid file, at each step that reads them.
for step in start stop-record stop; do
  current="$step with a stand-in in its pid file"
  case $step in
    start)
      impostor pulseaudio
      mkdir -p "$dir/run/pulse"
      echo "$IMPOSTOR" >"$dir/server.pid"
      echo "$IMPOSTOR" >"$dir/run/pulse/pid"
      bash "$pulse" start "$dir" || fail "the server did not start"
      ;;
    stop-record)
      impostor parec
      echo "$IMPOSTOR" >"$dir/parec.pid"
      bash "$pulse" stop-record "$dir" || fail "stop-record failed"
      ;;
    stop)
      # Once the directory's own server has ended, a stand-in in its pid file is not taken for it:
      # stop says that the server had ended, and signals nothing.
      bash "$pulse" stop "$dir" >/dev/null 2>&1 || fail "the server did not stop"
      impostor pulseaudio
      echo "$IMPOSTOR" >"$dir/server.pid"
      bash "$pulse" stop "$dir" 2>/dev/null && fail "stop took the stand-in for the server"
      ;;
  esac
  impostor_runs
done

# The directory's own server and capture are still known by it: stop ends both.
current="stop ends the server and its capture"
bash "$pulse" start "$dir" || fail "the server did not start"
bash "$pulse" record "$dir" "$work/capture.raw" || fail "the capture did not start"
server=$(cat "$dir/server.pid") capture=$(cat "$dir/parec.pid")
server_start=$(proc_start "$server") capture_start=$(proc_start "$capture")
bash "$pulse" stop "$dir" || fail "stop failed"
await_end "$server" "$server_start" "the server"
await_end "$capture" "$capture_start" "the capture"

# With an owner: the server ends once the owner has.
current="the server ends with its owner"
sleep 300 </dev/null >/dev/null 2>&1 &
owner=$!
children+=("$owner")
bash "$pulse" start "$dir" "$owner" || fail "the server did not start"
server=$(cat "$dir/server.pid")
server_start=$(proc_start "$server")
kill_own_child "$owner" && wait "$owner" 2>/dev/null
await_end "$server" "$server_start" "the server after its owner"

for p in "${children[@]}"; do kill_own_child "$p" && wait "$p" 2>/dev/null; done
children=()
[ $failures -eq 0 ] && echo "pulse_pidfile_test: all passed"
[ $failures -eq 0 ]
