# Runs the Windows program under Wine for the tests: a virtual X display with openbox, a private
# runnable tree per run, the program started on the plain display or in a Wine virtual desktop,
# its setup box driven by keys (xdotool) and read back through box_probe.exe.
#
# Sourced by the test scripts, which are started as  SCRIPT RUN_DIR WINE_PREFIX PROBE_EXE.
# Every test function runs in a fresh Wine session: display modes chosen in a virtual desktop stay
# with the wineserver for as long as it lives.
set -uo pipefail

NW_RUN=$1
export WINEPREFIX=$2
NW_PROBE=$3
shift 3
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
NW_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$NW_HERE/../../../scripts/lib/xvfb.sh"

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
  sleep 0.3
}

stop_display() {
  [ -n "${OPENBOX_PID:-}" ] && kill "$OPENBOX_PID" 2>/dev/null && wait "$OPENBOX_PID" 2>/dev/null
  OPENBOX_PID=
  stop_xvfb
}

# Ends this test's Wine session (only this prefix's server) and waits until it is gone.
end_wine_session() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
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
  wineserver -w 2>/dev/null
  SESSION=$1
}

probe() {  # ARGS...
  wine "$NW_PROBE" "$@" 2>/dev/null | tr -d '\r'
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
  PROGRAM_RUNNER=$!
}

# Starts the program and waits for its setup box; fails the test when the box does not come.
open_box() {  # TREE ARGS...
  start_program "$@"
  probe box 60 >/dev/null || { fail "no setup box"; return 1; }
}

# The program's exit status, once it has ended (waits up to SECONDS); "none" if it did not end.
program_status() {  # TREE SECONDS
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    kill -0 "$PROGRAM_RUNNER" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$PROGRAM_RUNNER" 2>/dev/null; then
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
  w=$(xdotool search --name "$pattern" 2>/dev/null | head -n1)
  [ -n "$w" ] && xdotool windowfocus --sync "$w" 2>/dev/null
}

keys() {  # KEY...: to the setup box
  focus_wine '^Configure \.\.\.$'
  xdotool key --delay 120 "$@"
  sleep 0.4
}

# Escape held across a few frames, as the main loop reads the held state once a frame.
hold_escape() {
  focus_wine '^"nightwane" - kestrel!dunhollow 2003$'
  xdotool keydown Escape
  sleep 0.5
  xdotool keyup Escape
}

# ---- running the tests

# Runs the named test functions, or all of the script's test_ functions.
run_tests() {  # [TEST_FUNCTION...]
  local tests=("$@")
  [ ${#tests[@]} -gt 0 ] || mapfile -t tests < <(declare -F | awk '$3 ~ /^test_/ { print $3 }')
  NW_WORK=$(mktemp -d "${TMPDIR:-/tmp}/nw-win32-XXXXXX")
  trap 'stop_display; end_wine_session' EXIT
  local t
  for t in "${tests[@]}"; do
    current=$t
    local before=$failures
    start_display
    wine_session plain
    "$t"
    [ -n "${PROGRAM_RUNNER:-}" ] && kill "$PROGRAM_RUNNER" 2>/dev/null
    PROGRAM_RUNNER=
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
