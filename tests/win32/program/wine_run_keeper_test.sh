#!/usr/bin/env bash
# wine-run signals only its own keeper. A keeper's record that names a live process group of
# somebody else's (the keeper's pid come round again to another program) is not taken for the
# keeper by a start, which starts a real one, and is not signalled by --stop, which still ends the
# prefix's Wine. A keeper that ends by itself removes its record, but not a newer keeper's.
#
#   wine_run_keeper_test.sh WINE_RUN PREFIX
# WINE_RUN is a wine-run of the tests' program prefix PREFIX, where no other test runs meanwhile.
# Every test function ends with no process of the prefix left. What the script started ends with
# it, however it ends; its folder in TMPDIR goes when every test passed.
set -uo pipefail
wine_run=$1
prefix=$2
source "$(cd "$(dirname "$0")" && pwd)/../../support/script_test.sh"
record=$prefix/.nw-keeper
script_test_begin keeper

foreign=
foreign_start=
keepers=()  # "PID START" of every keeper the script has seen

# ---- the foreign process group

# A process group of another program's in a session of its own, as the keeper's is: setsid, started
# by a shell without job control, becomes that process itself, a child of this shell.
start_foreign() {
  setsid sleep 300 </dev/null >/dev/null 2>&1 &
  foreign=$!
  foreign_start=$(proc_start "$foreign")
}

foreign_runs() { proc_is "$foreign" "$foreign_start"; }

stop_foreign() {
  [ -n "$foreign" ] && kill_own_child "$foreign" && wait "$foreign" 2>/dev/null
  foreign=
}

# The stale records: the number alone, and the number with that process's start time and a
# keeper's name it does not carry.
stale_record() {  # FORM
  case $1 in
    pid) echo "$foreign" ;;
    pid-start-name) echo "$foreign $foreign_start nw-keeper-of-nobody" ;;
  esac
}

# ---- Wine and the keeper

# Starts a program through wine-run, on no display: with the keeper enabled, a keeper and a Wine
# session stand when it returns.
run_program() {  # LOG
  env -u DISPLAY timeout 300 "$wine_run" cmd /c exit </dev/null >"$work/$1.log" 2>&1 ||
    { fail "wine-run cmd /c exit failed or did not end within 300 s (see $work/$1.log)"; return 1; }
}

# The record names a real keeper: its process runs, leads a session of its own and has Wine's
# console in its process group. Sets KEEPER to "PID START" (its start time as it is now).
recorded_keeper() {
  local pid rest start
  KEEPER=
  read -r pid rest 2>/dev/null <"$record" || { fail "no keeper's record after a start"; return 1; }
  [ "$pid" != "$foreign" ] || { fail "the record still names the foreign process $foreign"; return 1; }
  start=$(proc_start "$pid") || { fail "the recorded keeper $pid does not run"; return 1; }
  [ "$(ps -o sid= -p "$pid" | tr -d ' ')" = "$pid" ] || { fail "the keeper $pid leads no session"; return 1; }
  pgrep -g "$pid" -f 'cmd(\.exe)?$' >/dev/null ||
    { fail "no Wine console in the keeper's process group: $(pgrep -a -g "$pid" | paste -sd'|')"; return 1; }
  KEEPER="$pid $start"
  keepers+=("$KEEPER")
}

# Waits up to SECONDS for process "PID START" to end.
await_end() {  # "PID START" SECONDS WHAT
  local until=$((SECONDS + $2))
  set -- $1 "$2" "$3"
  while proc_is "$1" "$2"; do
    [ $SECONDS -lt $until ] || { fail "$4 ($1) did not end within $3 s"; return 1; }
    sleep 0.2
  done
}

# Waits up to 20 s until no process of the prefix is left (the signalled ones take a moment).
await_prefix_empty() {  # WHY
  local until=$((SECONDS + 20))
  while marked_pids WINEPREFIX "$prefix"; [ ${#MARKED[@]} -gt 0 ]; do
    if [ $SECONDS -ge $until ]; then
      fail "processes of $prefix are left $1: $(marked_list WINEPREFIX "$prefix" | paste -sd'|')"
      return 1
    fi
    sleep 0.2
  done
}

stop_wine() {  # WHY
  "$wine_run" --stop >>"$work/stop.log" 2>&1 || fail "wine-run --stop failed $1 (see $work/stop.log)"
  [ ! -e "$record" ] || fail "the keeper's record is left after --stop $1"
  await_prefix_empty "after --stop $1"
}

# ---- the tests

test_a_start_takes_no_foreign_process_for_the_keeper() {
  local form
  for form in pid pid-start-name; do
    current="${FUNCNAME[0]} ($form)"
    start_foreign
    stale_record $form >"$record"
    if run_program "start-$form" && recorded_keeper; then
      stop_wine "with a keeper running"
      await_end "$KEEPER" 10 "the keeper after --stop"
    fi
    foreign_runs || fail "the foreign process $foreign was ended"
    stop_foreign
  done
}

test_stop_leaves_a_foreign_group_alone_and_ends_the_wine_of_the_prefix() {
  local form
  for form in pid pid-start-name; do
    current="${FUNCNAME[0]} ($form)"
    start_foreign
    # A server that stays until it is told to end: the Wine that --stop must still end.
    WINEPREFIX=$prefix TMPDIR=$prefix/.nw-tmp timeout 30 wineserver -p </dev/null >/dev/null 2>&1 ||
      fail "wineserver -p failed or did not start within 30 s"
    stale_record $form >"$record"
    stop_wine "with a foreign record"
    foreign_runs || fail "the foreign process $foreign was ended by --stop"
    stop_foreign
  done
}

test_a_keeper_that_ends_by_itself_removes_its_own_record_only() {
  current="${FUNCNAME[0]} (its own)"
  local stamp=$prefix/.nw-last-start
  rm -f "$record"
  # The keeper ends within a few seconds of a last start that lies two minutes back.
  if run_program self-own && recorded_keeper; then
    touch -d '2 minutes ago' "$stamp"
    await_end "$KEEPER" 60 "the keeper after its last start" && [ -e "$record" ] &&
      fail "the keeper left its record behind: $(cat "$record")"
  fi
  stop_wine "after the keeper's end"

  # A newer record, written while this script holds the lock that the keeper takes on its way out.
  current="${FUNCNAME[0]} (a newer one)"
  start_foreign
  if run_program self-newer && recorded_keeper; then
    local lock newer="$foreign $foreign_start nw-newer-keeper"
    exec {lock}>"$prefix.lock"
    flock -w 60 "$lock" || fail "the lock $prefix.lock was not given up within 60 s"
    echo "$newer" >"$record"
    touch -d '2 minutes ago' "$stamp"
    exec {lock}>&-
    await_end "$KEEPER" 60 "the keeper after its last start"
    [ "$(cat "$record" 2>/dev/null)" = "$newer" ] ||
      fail "the newer record was not kept: '$(cat "$record" 2>/dev/null)'"
  fi
  stop_wine "with a newer record"
  foreign_runs || fail "the foreign process $foreign was ended"
  stop_foreign
}

# ---- running them

# What the script knows of: the foreign groups, every keeper it saw start (only while that process
# is still the one that started then) and the prefix's Wine; script_test_end ends the rest.
end_run() {
  stop_foreign
  local k
  for k in "${keepers[@]}"; do
    set -- $k
    proc_is "$1" "$2" && kill -- "-$1" 2>/dev/null
  done
  rm -f "$record"
  WINEPREFIX=$prefix TMPDIR=$prefix/.nw-tmp timeout 10 wineserver -k 2>/dev/null
  WINEPREFIX=$prefix TMPDIR=$prefix/.nw-tmp timeout 60 wineserver -w 2>/dev/null
}

"$wine_run" --stop >"$work/stop.log" 2>&1 || fail "wine-run --stop failed before the tests (see $work/stop.log)"
for t in $(declare -F | awk '$3 ~ /^test_/ { print $3 }'); do
  before=$failures
  current=$t
  "$t"
  if [ $failures -eq $before ]; then echo "ok   $t"; else echo "FAIL $t"; fi
done
[ $failures -eq 0 ]
