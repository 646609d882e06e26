#!/usr/bin/env bash
# The demo played in its window as a player would play it, on the virtual X
# server the test runs under, with a window manager: it starts through every
# start-up step, runs its script, takes a key press, pauses while another
# window has the focus, and quits with 0 when its window is closed, leaving
# its screen preferences behind.
#   WindowedDemoEndToEnd.sh PLAYER HOME
set -uo pipefail
player="$1"
home="$2"
rm -rf "$home"
mkdir -p "$home"
log="$home/player.log"
: >"$log"

fail() {
  echo "FAIL: $*" >&2
  echo "---- player log ----" >&2
  cat "$log" >&2
  exit 1
}

pids=()
stop_helpers() {
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null
  done
}
trap stop_helpers EXIT

openbox >/dev/null 2>&1 &
pids+=($!)
sleep 1

HOME="$home" "$player" -logFile - </dev/null >"$log" 2>&1 &
player_pid=$!

# Waits until the log holds the line (a fixed string), for up to $2 seconds.
wait_for_line() {
  local line="$1" seconds="${2:-30}"
  local deadline=$((SECONDS + seconds))
  while ! grep -qxF -- "$line" "$log"; do
    kill -0 "$player_pid" 2>/dev/null || fail "the player ended before \"$line\""
    [[ $SECONDS -lt $deadline ]] || fail "no \"$line\" within $seconds s"
    sleep 0.2
  done
}

wait_for_line "Demo frame 3" 60
window="$(xdotool search --name '^Demo$' | head -n 1)"
[[ -n "$window" ]] || fail "no window titled with the product name"

xdotool windowfocus --sync "$window" 2>/dev/null
xdotool key --window "$window" a
wait_for_line "KEYD 97" 20

xclock >/dev/null 2>&1 &
pids+=($!)
clock=""
for _ in $(seq 1 50); do
  clock="$(xdotool search --class xclock 2>/dev/null | head -n 1)"
  [[ -n "$clock" ]] && break
  sleep 0.2
done
[[ -n "$clock" ]] || fail "xclock did not open"
xdotool windowfocus --sync "$clock" 2>/dev/null
wait_for_line "OnApplicationFocus false" 20
wait_for_line "OnApplicationPause true" 20
xdotool windowfocus --sync "$window" 2>/dev/null
wait_for_line "OnApplicationPause false" 20

wmctrl -i -c "$window"
for _ in $(seq 1 150); do
  kill -0 "$player_pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$player_pid" 2>/dev/null; then
  kill -KILL "$player_pid"
  fail "the player did not quit when its window was closed"
fi
wait "$player_pid"
status=$?
[[ $status -eq 0 ]] || fail "the player ended with $status"

# The start-up steps in their order, then what the run must have logged.
previous=0
for step in $(seq 1 29); do
  line="$(grep -n -m 1 -E "^Start-up step $step: " "$log" | cut -d: -f1)"
  [[ -n "$line" ]] || fail "no line of start-up step $step"
  [[ $line -gt $previous ]] || fail "start-up step $step out of order"
  previous=$line
done
for expected in "Mono path[0]" "- Completed reload" "Desktop is" "Demo awake" "OnApplicationQuit"; do
  grep -qF -- "$expected" "$log" || fail "no \"$expected\" in the log"
done

prefs="$(find "$home" -name prefs -type f | head -n 1)"
[[ -n "$prefs" ]] || fail "no preferences file"
for key in "Screenmanager Resolution Width" "Screenmanager Resolution Height" \
  "Screenmanager Is Fullscreen mode" "OrvixSelectMonitor"; do
  grep -qF -- "$key" "$prefs" || fail "no \"$key\" in $prefs"
done
echo "PASS"
