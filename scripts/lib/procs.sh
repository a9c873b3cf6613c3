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
