#!/bin/sh
# The demo started with a window on a virtual X server, on the OpenGL core
# device of Mesa's software driver: it runs past the engine's graphics start
# to its frames, its script quits at "-frames 3", and the process ends with
# status 0 once its memory is torn down (the driver keeps static objects in
# the engine's memory until the exit handlers run), not by a signal.
# Arguments: the player, then the home folder for its files.
player="$1"
home="$2"
mkdir -p "$home"
log="$home/windowed.log"
# The player turns the first SIGTERM into a quit request, which a run stuck
# before its frames never reads: a kill 10 s later ends it, so the log below
# shows where it stopped rather than the test timing out silently.
HOME="$home" timeout -k 10 60 "$player" -frames 3 -logFile - </dev/null >"$log" 2>&1
status=$?
cat "$log"
echo "player status $status"
if [ "$status" -ne 0 ]; then
  echo "the run did not end by itself with status 0" >&2
  exit 1
fi
if ! grep -q "^OPENGL LOG: Creating OpenGL 4.5 graphics device" "$log"; then
  echo "the OpenGL core device did not start" >&2
  exit 1
fi
if grep -q "InitializeEngineGraphics failed" "$log"; then
  echo "the engine's graphics did not start" >&2
  exit 1
fi
if ! grep -q "^Demo frame 3$" "$log"; then
  echo "the demo did not reach its frames" >&2
  exit 1
fi
exit 0
