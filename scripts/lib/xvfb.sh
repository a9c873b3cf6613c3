# start_xvfb [WxHxD]: starts Xvfb on a free display number and sets DISPLAY; stop_xvfb ends it.
# start_xvfb fails, with a message, when the server gives no display number within 30 s.
# -noreset: the tests come and go one after another, and a server that resets whenever its last
# client has gone can fail a client that connects during the reset.
# The server is a child of the shell that started it, and stop_xvfb signals it only while it is
# that shell's child, not yet collected: bash collects an ended child at once, and its pid may be
# given to anybody after that. So both run in the same shell.
source "$(dirname "${BASH_SOURCE[0]}")/procs.sh"
start_xvfb() {
  local screen=${1:-1024x768x24} fifo fd n=
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  # Opened read-write, so that the open does not wait for a writer, and handed to the server as it
  # is: the pipe has no name left to open by the time the server starts, so nothing can stand in
  # for it (a server opening the name after its removal would write its number to a new file).
  exec {fd}<>"$fifo"
  rm -f "$fifo"
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>&$fd {fd}>&- >/dev/null 2>&1 &
  XVFB_PID=$!
  read -r -t 30 n <&$fd || true
  exec {fd}<&-
  if [ -z "$n" ]; then
    echo "xvfb.sh: Xvfb gave no display number within 30 s" >&2
    stop_xvfb
    return 1
  fi
  DISPLAY=":$n"
}

stop_xvfb() {
  [ -n "${XVFB_PID:-}" ] && kill_own_child "$XVFB_PID" && wait "$XVFB_PID" 2>/dev/null
  XVFB_PID=
}
