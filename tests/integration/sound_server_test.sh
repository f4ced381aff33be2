#!/bin/sh
# Runs the program headless against a private sound server with a null sink,
# records the sink's monitor and checks that the background music is audible;
# then runs it with no sound server at all: one warning, the program runs on.
# Usage: sound_server_test.sh <folder holding the program and its assets>
set -u
APP_DIR=$1
. "$(dirname "$0")/harness.sh"
harness_begin
export QT_QPA_PLATFORM=offscreen

start_sound_server || exit 1
start_recording "$WORK/rec.raw" || exit 1
(cd "$APP_DIR" && timeout 11 ./liedolo) >"$WORK/with-server.log" 2>&1
status=$?
stop_recording
[ $status -eq 124 ] || { echo "FAIL: the program ended by itself (status $status)"; cat "$WORK/with-server.log"; exit 1; }
# The start screen comes up after 3 s; measure the last 6 s of the recording.
level=$(recorded_level "$WORK/rec.raw" 6)
echo "background music RMS amplitude at the sink: $level"
awk -v l="${level:-0}" 'BEGIN { exit !(l > 0.005) }' || { echo "FAIL: background music not audible"; cat "$WORK/with-server.log"; exit 1; }

# No sound server at all.
export PULSE_SERVER="unix:$WORK/nothing-listens-here"
(cd "$APP_DIR" && timeout 7 ./liedolo) >"$WORK/without-server.log" 2>&1
status=$?
[ $status -eq 124 ] || { echo "FAIL: without a sound server the program ended (status $status)"; cat "$WORK/without-server.log"; exit 1; }
warnings=$(grep -ci "geluid\|sound\|audio" "$WORK/without-server.log")
echo "without a sound server: $warnings warning line(s):"; cat "$WORK/without-server.log"
[ "$warnings" -eq 1 ] || { echo "FAIL: expected exactly one warning"; exit 1; }
echo PASS
