#!/bin/sh
# The demo started with a window on a virtual X server: the software OpenGL
# driver loads with the window and keeps static objects in the engine's
# memory until the process's exit handlers run, after the player's memory
# teardown. However the run ends, it ends with the player's own status, not
# by a signal. Arguments: the player, then the home folder for its files.
player="$1"
home="$2"
mkdir -p "$home"
HOME="$home" timeout 60 "$player" -logFile - </dev/null
status=$?
echo "player status $status"
if [ "$status" -ge 124 ]; then
  echo "the run did not end by itself with its own status" >&2
  exit 1
fi
exit 0
