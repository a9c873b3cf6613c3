# Runs the Windows program under Wine for the tests: a virtual X display with openbox, a private
# runnable tree per run, the program started on the plain display or in a Wine virtual desktop,
# its setup box driven by keys (xdotool) and read back through box_probe.exe.
#
# Sourced by the test scripts, which are started as  SCRIPT RUN_DIR WINE_PREFIX PROBE_EXE.
# Every test function runs in a fresh Wine session: display modes chosen in a virtual desktop stay
# with the wineserver for as long as it lives.
#
# Nothing the script starts outlives it: every process it starts carries NW_HARNESS_ID (unique to
# this script's run) in its environment, the servers that daemonise too, and the script ends them
# all when it ends, is interrupted or terminated; when it is killed, a guard does. Every wait is
# bounded and says what it waited for.
set -uo pipefail

NW_RUN=$1
export WINEPREFIX=$2
# Wine keeps its server's socket in a folder of TMPDIR, under a name that the prefix holds, and
# leaves that folder behind when the server ends: the script and every Wine program it starts run
# with the prefix's own TMPDIR (as cmake/wine-run.in gives it), and the script's work (NW_WORK)
# goes to the caller's TMPDIR, which it leaves as it found it when every test passed.
NW_TMPDIR=${TMPDIR:-/tmp}
export TMPDIR=$WINEPREFIX/.nw-tmp
mkdir -p "$TMPDIR"
NW_PROBE=$3
shift 3
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
NW_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$NW_HERE/../../../scripts/lib/xvfb.sh"
source "$NW_HERE/../../../scripts/lib/procs.sh"
NW_HARNESS_ID=harness.$$.$(date +%s%N)
export NW_HARNESS_ID

readonly kDesktop="nwtest,1024x768"
readonly kDemoTitle='"nightwane" - kestrel!dunhollow 2003'
readonly kProgram=nightwane-win32.exe
readonly kTreeItems=("$kProgram" Modules 3DData Textures Music)

failures=0
current=

# ---- checks

fail() {
  echo "FAIL [$current] $*" >&2
  failures=$((failures + 1))
}

expect_eq() {  # WHAT ACTUAL EXPECTED
  [ "$2" = "$3" ] || fail "$1: got '$2', expected '$3'"
}

expect_file_missing() {  # WHAT FILE
  [ ! -e "$2" ] || fail "$1: $2 exists"
}

# The value after NAME in box_probe output ("selected 1002 9" -> fact "selected 1002" gives 9).
fact() {  # PROBE_OUTPUT NAME
  awk -v n="$2" 'index($0, n " ") == 1 { print substr($0, length(n) + 2); exit }' <<<"$1"
}

# ---- the display and Wine

start_display() {
  start_xvfb 1024x768x24
  export DISPLAY
  # No key bindings: Alt+F4 and the like must reach Wine, not the window manager.
  mkdir -p "$NW_WORK/openbox"
  cat >"$NW_WORK/openbox/rc.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<openbox_config xmlns="http://openbox.org/3.4/rc"><keyboard></keyboard><mouse></mouse></openbox_config>
EOF
  HOME=$NW_WORK/openbox openbox --config-file "$NW_WORK/openbox/rc.xml" >/dev/null 2>&1 &
  OPENBOX_PID=$!
  # Running once it names itself on the root window, as a window manager of the EWMH does.
  local until=$((SECONDS + 20))
  until timeout 5 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    own_child "$OPENBOX_PID" || { fail "openbox ended at its start"; return 1; }
    [ $SECONDS -lt $until ] || { fail "openbox did not take the display within 20 s"; return 1; }
    sleep 0.05
  done
}

stop_display() {
  [ -n "${OPENBOX_PID:-}" ] && kill_own_child "$OPENBOX_PID" && wait "$OPENBOX_PID" 2>/dev/null
  OPENBOX_PID=
  stop_xvfb
}

# Ends this test's Wine session (only this prefix's server) and waits until it is gone.
end_wine_session() {
  timeout 10 wineserver -k 2>/dev/null
  wine_server_gone "after wineserver -k"
}

wine_server_gone() {  # WHY
  timeout 60 wineserver -w 2>/dev/null || fail "the Wine server of $WINEPREFIX did not end within 60 s ($1)"
}

# wine_session MODE: this test's Wine session runs on the X display's own modes ("plain") or in a
# Wine virtual desktop of 1024x768 with its 27 modes ("desktop"). Set for the whole prefix, so that
# every program of the session, the probe too, shares that desktop and wine passes statuses on.
wine_session() {
  local key='HKCU\Software\Wine\Explorer'
  if [ "$1" = desktop ]; then
    wine reg add "$key\Desktops" /v nwtest /d 1024x768 /f >/dev/null 2>&1
    wine reg add "$key" /v Desktop /d nwtest /f >/dev/null 2>&1
  else
    wine reg delete "$key" /v Desktop /f >/dev/null 2>&1
  fi
  # The server saves the setting when it ends by itself, a few seconds after its last program; the
  # next program then starts a server that reads it.
  wine_server_gone "after setting the desktop"
  SESSION=$1
}

# The probe's own waits end within their seconds; the bound here is for Wine itself. "run" lasts as
# long as the program it runs, at most a whole show.
probe() {  # ARGS...
  local bound=150
  [ "$1" = run ] && bound=480
  timeout "$bound" wine "$NW_PROBE" "$@" 2>/dev/null | tr -d '\r'
  local s=${PIPESTATUS[0]}
  [ "$s" -eq 124 ] && echo "harness: box_probe $1 did not end within $bound s" >&2
  return "$s"
}

# Polls the setup box until every FACT has its VALUE, for up to 10 s, then checks them: what keys
# do shows in the box once Wine has handed them to it.
await_box() {  # WHAT "FACT=VALUE"...
  local what=$1 out pair ok until=$((SECONDS + 10))
  shift
  while :; do
    out=$(probe box 5)
    ok=1
    for pair in "$@"; do
      [ "$(fact "$out" "${pair%%=*}")" = "${pair#*=}" ] || { ok=0; break; }
    done
    [ $ok -eq 1 ] && return 0
    [ $SECONDS -lt $until ] || break
    sleep 0.1
  done
  for pair in "$@"; do expect_eq "$what: ${pair%%=*}" "$(fact "$out" "${pair%%=*}")" "${pair#*=}"; done
  return 1
}

# Waits up to SECONDS for FILE to hold N lines.
await_lines() {  # WHAT FILE N SECONDS
  local until=$((SECONDS + $4))
  until [ "$(wc -l <"$2" 2>/dev/null || echo 0)" -ge "$3" ]; do
    [ $SECONDS -lt $until ] || { fail "$1: $2 did not get $3 lines within $4 s"; return 1; }
    sleep 0.1
  done
}

# ---- the program

# A private runnable tree with its own Configs/ (and log). Items named in DROP ("Modules/ksttl.dll")
# are left out.
make_tree() {  # NAME [DROP...]
  local tree=$NW_WORK/$1 item
  shift
  rm -rf "$tree"
  mkdir -p "$tree/Configs"
  for item in "${kTreeItems[@]}"; do
    if printf '%s\n' "$@" | grep -q "^$item/"; then
      mkdir "$tree/$item"
      local f
      for f in "$NW_RUN/$item"/*; do
        printf '%s\n' "$@" | grep -qx "$item/$(basename "$f")" || ln -s "$f" "$tree/$item/"
      done
    else
      ln -s "$NW_RUN/$item" "$tree/$item"
    fi
  done
  echo "$tree"
}

write_settings() {  # TREE MODE FULLSCREEN QUALITY LOOP NOSOUND
  printf 'mode = %s\r\nfullscreen = %s\r\nquality = %s\r\nloop = %s\r\nnosound = %s\r\n' "${@:2}" \
    >"$1/Configs/wm.cfg"
}

# Starts the program in the background, in its own directory; program_status gives its status.
start_program() {  # TREE ARGS...
  local tree=$1
  shift
  (probe run "Z:${tree//\//\\}\\$kProgram" "$@" >"$tree/run.out") &
  runner_started $!
}

# The background shell that runs the program: known by its pid and start time, as the checks run
# in command substitutions too, where it is no child of theirs.
runner_started() {  # PID
  PROGRAM_RUNNER=$1
  PROGRAM_RUNNER_START=$(proc_start "$1")
}

runner_runs() { [ -n "${PROGRAM_RUNNER:-}" ] && proc_is "$PROGRAM_RUNNER" "${PROGRAM_RUNNER_START:-}"; }

# Starts the program and waits for its setup box; fails the test when the box does not come.
open_box() {  # TREE ARGS...
  start_program "$@"
  probe box 60 >/dev/null || { fail "no setup box"; return 1; }
}

# The program's exit status, once it has ended (waits up to SECONDS); "none" if it did not end.
program_status() {  # TREE SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    runner_runs || break
    sleep 0.1
  done
  if runner_runs; then
    echo none
    return
  fi
  wait "$PROGRAM_RUNNER" 2>/dev/null
  local s
  s=$(fact "$(cat "$1/run.out" 2>/dev/null)" status)
  echo "${s:-none}"
}

# Gives the keyboard focus to the X window of the Wine window whose title matches (in a virtual
# desktop, to the desktop's window): keys reach Wine only while one of its windows has the focus.
focus_wine() {  # TITLE_PATTERN
  local w pattern=$1
  [ "$SESSION" = desktop ] && pattern="Wine desktop"
  w=$(timeout 10 xdotool search --name "$pattern" 2>/dev/null | head -n1)
  [ -n "$w" ] || { echo "harness: no window named '$pattern' to focus" >&2; return 1; }
  timeout 10 xdotool windowfocus --sync "$w" 2>/dev/null ||
    echo "harness: the window named '$pattern' did not take the focus within 10 s" >&2
}

# To the setup box. What they do is awaited by the checks after them (await_box, program_status).
keys() {  # KEY...
  focus_wine '^Configure \.\.\.$'
  timeout 30 xdotool key --delay 120 "$@" || fail "xdotool did not send the keys $* within 30 s"
}

# Escape held until the program has ended (up to 30 s), as the main loop reads the held state once
# a frame; program_status then tells how it ended.
hold_escape() {
  focus_wine '^"nightwane" - kestrel!dunhollow 2003$'
  timeout 10 xdotool keydown Escape || fail "xdotool did not press Escape within 10 s"
  local until=$((SECONDS + 30))
  while runner_runs && [ $SECONDS -lt $until ]; do sleep 0.05; done
  timeout 10 xdotool keyup Escape
}

# "r,g,b" of one pixel of the screen.
screen_pixel() {  # X Y
  timeout 30 import -window root -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null |
    sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1,\2,\3/p' | head -n1
}

# Waits up to SECONDS for the show's loading bar to come and go, in the client area at X,Y of
# W x H: the bar's frame shows just above the bar's left end while loading; once the show runs that
# spot is something else. Returns 1 when the bar was never seen, 2 when it did not go.
await_show() {  # X Y W H SECONDS
  local seen=0 until=$((SECONDS + $5))
  while [ $SECONDS -lt $until ]; do
    if [ "$(screen_pixel $(($1 + $3 * 15 / 2000)) $(($2 + $4 * 905 / 2000)))" = "153,153,178" ]; then
      seen=1
    elif [ $seen -eq 1 ]; then
      return 0
    fi
    sleep 0.02
  done
  return $((seen + 1))
}

# ---- running the tests

# Ends whatever the script started: the display, the Wine session, and any process left with the
# script's marker (a sound server, a capture, a program that did not end).
end_run() {
  trap - EXIT INT TERM
  stop_display
  timeout 10 wineserver -k 2>/dev/null
  timeout 60 wineserver -w 2>/dev/null
  marked_stop NW_HARNESS_ID "$NW_HARNESS_ID"
}

# Runs the named test functions, or all of the script's test_ functions.
run_tests() {  # [TEST_FUNCTION...]
  local tests=("$@")
  [ ${#tests[@]} -gt 0 ] || mapfile -t tests < <(declare -F | awk '$3 ~ /^test_/ { print $3 }')
  NW_WORK=$(mktemp -d "$NW_TMPDIR/nw-win32-XXXXXX")
  trap end_run EXIT
  trap 'echo "interrupted" >&2; end_run; exit 130' INT
  trap 'echo "terminated" >&2; end_run; exit 143' TERM
  # Killed outright (SIGKILL, ctest's timeout), the script runs no trap: the guard then ends what it
  # started.
  marked_guard $$ NW_HARNESS_ID "$NW_HARNESS_ID"
  local t
  for t in "${tests[@]}"; do
    current=$t
    local before=$failures
    if start_display; then
      wine_session plain
      "$t"
    fi
    [ -n "${PROGRAM_RUNNER:-}" ] && kill_own_child "$PROGRAM_RUNNER"
    PROGRAM_RUNNER= PROGRAM_RUNNER_START=
    end_wine_session
    stop_display
    if [ $failures -eq $before ]; then echo "ok   $t"; else echo "FAIL $t (trees kept in $NW_WORK)"; fi
  done
  if [ $failures -eq 0 ]; then
    rm -rf "$NW_WORK"
    return 0
  fi
  return 1
}
