# The processes of one run, told apart from those of every other run on the machine by a marker in
# their environment: NAME=VALUE, exported by whoever starts the run. Servers that daemonise
# (pulseaudio, wineserver) and processes that leave their session (setsid) keep the environment they
# were started with, so the marker finds them where the process tree does not.
#
#   marked_pids NAME VALUE      sets MARKED to the pids carrying NAME=VALUE, this shell and its
#                               parents excepted (the scan forks nothing, so it meets no helper
#                               of its own)
#   marked_list NAME VALUE      prints "pid command line" for each of them
#   marked_stop NAME VALUE [S]  ends them: every Wine server among them with `wineserver -k` for its
#                               prefix, then SIGTERM to all, SIGKILL to those left after S seconds
#                               (default 5); scans again until none is left. Returns 1 when some
#                               could not be ended.
#   marked_guard OWNER NAME VALUE
#                               starts a guard in a session of its own that waits for process
#                               OWNER to end, however it ends (a signal, a crash, SIGKILL), and
#                               then ends every process marked NAME=VALUE (marked_stop, 2 s of
#                               grace); it ends itself right after. The owner's own orderly stop
#                               may end the guard too: it carries the marker when the owner does.
#
# A pid names a process only while it runs, or until its parent has collected its status: after
# that the number may be given to anyone. So a process is known by its pid and start time
# (proc_start, proc_is), and a shell's child by its parent (own_child, kill_own_child).
#
#   proc_start PID              prints the start time of process PID (clock ticks since boot)
#   proc_is PID START           process PID runs and is the one that started at START
#   own_child PID               PID is a child of this shell that it has not collected yet
#   kill_own_child [-SIG] PID   signals PID only when it is such a child

PROCS_SH=$(realpath "${BASH_SOURCE[0]}")

# The fields of /proc/PID/stat after the command name, from the third (state) on: the name is in
# parentheses and may hold spaces.
proc_stat() {  # PID
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  echo "${stat##*) }"
}

proc_start() {
  local fields
  fields=$(proc_stat "$1") || return 1
  set -- $fields
  echo "${20}"
}

proc_is() { [ -n "${2:-}" ] && [ "$(proc_start "$1" 2>/dev/null)" = "$2" ]; }

own_child() {
  local fields
  fields=$(proc_stat "$1") || return 1
  set -- $fields
  [ "$2" = "$BASHPID" ]
}

kill_own_child() {
  local sig=-TERM
  case $1 in -*) sig=$1; shift ;; esac
  own_child "$1" && kill "$sig" "$1" 2>/dev/null
}

# This shell and the shells it runs in: a marked run's own script is not one of its survivors.
marked_self() {
  local pid=$BASHPID stat
  MARKED_SELF=" $$ $BASHPID "
  while [ "$pid" -gt 1 ] && read -r stat <"/proc/$pid/stat" 2>/dev/null; do
    stat=${stat##*) }
    set -- $stat
    pid=$2
    MARKED_SELF+="$pid "
  done
}

marked_pids() {
  local want="$1=$2" dir pid var
  MARKED=()
  marked_self
  for dir in /proc/[0-9]*; do
    pid=${dir#/proc/}
    [[ $MARKED_SELF == *" $pid "* ]] && continue
    { while IFS= read -r -d '' var; do
      if [ "$var" = "$want" ]; then
        MARKED+=("$pid")
        break
      fi
    done; } 2>/dev/null <"$dir/environ" || true
  done
}

marked_list() {
  marked_pids "$1" "$2"
  local pid cmd
  for pid in "${MARKED[@]}"; do
    cmd=$(tr '\0' ' ' 2>/dev/null <"/proc/$pid/cmdline") || continue
    [ -n "$cmd" ] || continue  # ended meanwhile, or a zombie
    echo "$pid $cmd"
  done
}

# The value of NAME in a process's environment (empty when it has none).
marked_env() {  # PID NAME
  local var
  { while IFS= read -r -d '' var; do
    case $var in "$2"=*) echo "${var#"$2"=}"; return ;; esac
  done; } 2>/dev/null <"/proc/$1/environ" || true
}

marked_stop() {
  local name=$1 value=$2 grace=${3:-5} pid prefix servers=() i
  marked_pids "$name" "$value"
  # A Wine server is found through its prefix and the TMPDIR it was started with.
  for pid in "${MARKED[@]}"; do
    case $(cat "/proc/$pid/comm" 2>/dev/null) in
      wineserver*)
        prefix=$(marked_env "$pid" WINEPREFIX)
        [ -n "$prefix" ] && servers+=("$prefix" "$(marked_env "$pid" TMPDIR)")
        ;;
    esac
  done
  for ((i = 0; i < ${#servers[@]}; i += 2)); do
    prefix=${servers[i]}
    WINEPREFIX=$prefix TMPDIR=${servers[i + 1]:-/tmp} timeout 10 wineserver -k >/dev/null 2>&1 ||
      echo "procs.sh: the Wine server of $prefix did not end within 10 s" >&2
  done
  # SIGTERM once to each (new ones too: a script being ended may still start some), SIGKILL to
  # whatever is left after the grace time.
  local termed=" "
  for ((i = 0; i < grace * 10 + 50; i++)); do
    marked_pids "$name" "$value"
    [ ${#MARKED[@]} -eq 0 ] && return 0
    for pid in "${MARKED[@]}"; do
      if [ $i -ge $((grace * 10)) ]; then
        kill -KILL "$pid" 2>/dev/null
      elif [[ $termed != *" $pid "* ]]; then
        kill -TERM "$pid" 2>/dev/null
        termed+="$pid "
      fi
    done
    sleep 0.1
  done
  echo "procs.sh: these processes of $name=$value could not be ended:" >&2
  marked_list "$name" "$value" >&2
  return 1
}

marked_guard() {
  local start
  start=$(proc_start "$1") || return 1
  setsid bash "$PROCS_SH" guard "$1" "$start" "$2" "$3" </dev/null >/dev/null 2>&1 &
}

# The guard itself: bash procs.sh guard OWNER START NAME VALUE (a test program starts it so too).
marked_guard_run() {
  trap '' INT HUP
  while proc_is "$1" "$2"; do sleep 0.25; done
  marked_stop "$3" "$4" 2
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  case ${1:-} in
    guard) [ $# -eq 5 ] && { marked_guard_run "${@:2}"; exit; } ;;
  esac
  echo "usage: procs.sh guard OWNER START NAME VALUE" >&2
  exit 2
fi
