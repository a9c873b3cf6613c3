#!/usr/bin/env bash
# A private PulseAudio server for tests, with a null sink "nwnull" as its default sink, so that
# Wine's waveOut has a real-time device and everything played can be captured from its monitor.
# Each DIR holds one server (its own HOME and XDG_RUNTIME_DIR), so tests in parallel never meet.
#
#   pulse.sh start DIR [OWNER]  start the server; returns once it answers. With OWNER (a pid), the
#                               server and its capture end, at the latest, a second after that
#                               process: an interrupted test run leaves no server behind
#   pulse.sh server DIR         print the PULSE_SERVER value its clients need
#   pulse.sh env DIR            print what a Wine program needs in its environment to play there:
#                               `env $(pulse.sh env DIR) wine prog.exe`. Besides the server, 40 ms
#                               more buffering (PULSE_LATENCY_MSEC): Wine's stream asks for so
#                               little that a busy machine makes it run dry, with gaps in the sound
#   pulse.sh record DIR FILE    capture the sink's monitor into FILE (raw s16le, 44100 Hz, stereo;
#                               a WAV file when FILE ends in .wav); returns once 1.5 s are in FILE,
#                               as a capture misses what plays in its first second or so
#   pulse.sh stop-record DIR    end the capture (the file is complete when it returns)
#   pulse.sh stop DIR           end the capture and the server; fails, with the end of the
#                               server's log, when the server had already ended by itself
#
# Sourced, it defines the same as functions: pulse_start DIR [OWNER], pulse_server DIR, pulse_env_for DIR,
# pulse_record DIR FILE, pulse_stop_record DIR, pulse_stop DIR. Running as root, pulseaudio warns and runs.

PULSE_SH=$(realpath "${BASH_SOURCE[0]}")
source "$(dirname "$PULSE_SH")/procs.sh"

pulse_env() {
  local dir
  dir=$(realpath -m "$1")
  env HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" PULSE_SERVER="unix:$dir/run/pulse/native" "${@:2}"
}

pulse_server() { echo "unix:$(realpath -m "$1")/run/pulse/native"; }

pulse_env_for() { echo "PULSE_SERVER=$(pulse_server "$1") PULSE_LATENCY_MSEC=40"; }

# Waits up to $2 tenths of a second for the command after it to succeed.
pulse_wait() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

pulse_start() {
  local dir owner=${2:-}
  dir=$(mkdir -p "$1" && cd "$1" && pwd) || return 1
  mkdir -p "$dir/home" "$dir/run"
  chmod 700 "$dir/run"
  # A server of an earlier run that was killed is ended (--start would take it for this run's), and
  # its pid file goes with it.
  local old
  for old in $(cat "$dir/server.pid" "$dir/run/pulse/pid" 2>/dev/null); do
    pulse_ours "$dir" "$old" pulseaudio && kill -KILL "$old" 2>/dev/null
  done
  pulse_stop_record "$dir"
  rm -f "$dir/run/pulse/pid" "$dir/server.pid"
  # Nothing outside DIR may end the server while tests run: no X display or D-Bus session (a bus
  # that dbus-launch ties to a display goes with it), and none of the server's own watchdogs, which
  # end it when a busy machine makes it look as if it took too much processor time (the CPU limit,
  # and RLIMIT_RTTIME under real-time scheduling). A raised nice level is enough for a null sink.
  # Sound goes over the socket, not shared memory: Wine's client meets a memfd fault of the
  # server's ("non-registered memfd ID") on its first stream.
  env -u PULSE_SERVER -u DISPLAY DBUS_SESSION_BUS_ADDRESS="unix:path=$dir/run/no-bus" \
    HOME="$dir/home" XDG_RUNTIME_DIR="$dir/run" \
    timeout 30 pulseaudio --start -n --exit-idle-time=-1 --use-pid-file=yes \
    --no-cpu-limit --realtime=no --high-priority=yes --disable-shm=yes \
    --log-level=info --log-target="file:$dir/pulseaudio.log" \
    --load="module-null-sink sink_name=nwnull rate=44100 channels=2" \
    --load="module-native-protocol-unix auth-anonymous=1" </dev/null >/dev/null 2>&1 || {
    echo "pulse.sh: pulseaudio did not start within 30 s (see $dir/pulseaudio.log)" >&2
    return 1
  }
  # Its own record of the server: the server removes run/pulse/pid when it ends by itself.
  cp "$dir/run/pulse/pid" "$dir/server.pid"
  if [ -n "$owner" ]; then
    # Its own session and no inherited descriptors, like the capture. The owner is known by its
    # start time too: its pid may be given to another process once it has ended.
    local owner_start
    owner_start=$(proc_start "$owner") || owner_start=gone
    setsid bash "$PULSE_SH" watch "$dir" "$owner" "$owner_start" </dev/null >/dev/null 2>&1 &
  fi
  pulse_env "$dir" timeout 10 pactl set-default-sink nwnull >/dev/null &&
    pulse_env "$dir" timeout 10 pactl set-default-source nwnull.monitor >/dev/null || {
    echo "pulse.sh: the server in $dir did not answer pactl within 10 s" >&2
    pulse_stop "$dir" >/dev/null 2>&1
    return 1
  }
}

# pulse_watch DIR OWNER START: ends the server in DIR once process OWNER, which started at START,
# has ended; returns when either has.
pulse_watch() {
  local server
  server=$(cat "$1/server.pid" 2>/dev/null) || return 0
  while proc_is "$2" "$3" && pulse_ours "$1" "$server" pulseaudio; do sleep 1; done
  pulse_ours "$1" "$server" pulseaudio && [ "$(cat "$1/server.pid" 2>/dev/null)" = "$server" ] &&
    pulse_stop "$1" >/dev/null 2>&1
  return 0
}

# pulse_ours DIR PID COMMAND: process PID runs COMMAND for the server in DIR (the server itself or
# its capture), as its environment shows: a pid file's number may belong to anybody once its
# process has ended, another test's server or capture too.
pulse_ours() {
  local run
  [ -n "$2" ] && pulse_alive "$2" && [ "$(cat "/proc/$2/comm" 2>/dev/null)" = "$3" ] || return 1
  run=$(marked_env "$2" XDG_RUNTIME_DIR)
  [ -n "$run" ] && [ "$(realpath -m "$run")" = "$(realpath -m "$1/run")" ]
}

# pulse_alive PID: the process runs (a zombie that nobody has reaped yet does not).
pulse_alive() { case $(ps -o stat= -p "$1" 2>/dev/null) in '' | Z*) return 1 ;; esac; }

# pulse_holds FILE N: FILE has at least N bytes.
pulse_holds() { [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -ge "$2" ]; }

pulse_record() {
  local dir=$1 file=$2 format=(--raw) header=0
  case $file in *.wav) format=(--file-format=wav) header=44 ;; esac
  pulse_stop_record "$dir"
  rm -f "$file"
  # Its own session and no inherited descriptors: the caller (ctest, a test) may end before it.
  # Started directly (env and setsid exec it), so that $! is parec itself.
  local real
  real=$(realpath -m "$dir")
  env HOME="$real/home" XDG_RUNTIME_DIR="$real/run" PULSE_SERVER="$(pulse_server "$dir")" \
    setsid parec -d nwnull.monitor --format=s16le --rate=44100 --channels=2 \
    --latency-msec=10 "${format[@]}" "$file" </dev/null >/dev/null 2>"$dir/parec.log" &
  echo $! >"$dir/parec.pid"
  local want=$((header + 44100 * 4 * 3 / 2))
  pulse_wait 100 pulse_holds "$file" "$want" || {
    echo "pulse.sh: the capture into $file does not run (see $dir/parec.log)" >&2
    pulse_stop_record "$dir"
    return 1
  }
}

pulse_stop_record() {
  local pidfile=$1/parec.pid pid
  [ -f "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  rm -f "$pidfile"
  # Only this server's capture: the pid of one that has ended may belong to anything by now.
  pulse_ours "$1" "$pid" parec || return 0
  kill -TERM "$pid" 2>/dev/null || return 0
  pulse_wait 50 eval "! pulse_ours '$1' $pid parec" || kill -KILL "$pid" 2>/dev/null
  return 0
}

pulse_stop() {
  local dir=$1 pid
  pulse_stop_record "$dir"
  pid=$(cat "$dir/server.pid" 2>/dev/null) || return 0
  rm -f "$dir/server.pid"
  # Only this directory's server: the number of one that has ended may belong to anybody by now.
  if ! pulse_ours "$dir" "$pid" pulseaudio; then
    echo "pulse.sh: the server in $dir had ended before it was stopped; the end of its log:" >&2
    tail -n 30 "$dir/pulseaudio.log" >&2
    return 1
  fi
  if ! pulse_env "$dir" timeout 10 pactl info >/dev/null 2>&1; then
    echo "pulse.sh: the server in $dir no longer answers; the end of its log:" >&2
    tail -n 30 "$dir/pulseaudio.log" >&2
    pulse_ours "$dir" "$pid" pulseaudio && kill -KILL "$pid" 2>/dev/null
    return 1
  fi
  pulse_env "$dir" timeout 10 pulseaudio --kill >/dev/null 2>&1
  pulse_wait 50 eval "! pulse_ours '$dir' $pid pulseaudio" || kill -KILL "$pid" 2>/dev/null
  return 0
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -u
  case ${1:-} in
    server | env | stop-record | stop) [ $# -eq 2 ] || exit 2 ;;
    start) [ $# -eq 2 ] || [ $# -eq 3 ] || exit 2 ;;
    record) [ $# -eq 3 ] || exit 2 ;;
    watch) [ $# -eq 4 ] || exit 2 ;;
    *)
      sed -n '2,/^$/s/^# \{0,1\}//p' "$0" >&2
      exit 2
      ;;
  esac
  command=${1//-/_}
  [ "$command" = env ] && command=env_for
  shift
  "pulse_$command" "$@"
fi
