#!/bin/sh
# The desktop's ways of ending a run: SIGTERM, SIGINT, SIGHUP (the terminal
# that started it closing) and the window being destroyed from outside each
# end the program with status 0, its sound faded out rather than cut, and no
# process left running. A run killed outright (SIGKILL) is the check's
# control: its sound is cut, and the check says so.
# Usage: ending_test.sh <folder holding the program and its assets>
set -u
APP_DIR=$1
HERE=$(dirname "$0")
. "$HERE/../integration/harness.sh"
harness_begin
start_sound_server || exit 1
start_virtual_display || exit 1
failures=0

# Starts the program, waits for the start screen and its music, ends it by
# "$1" and checks status "$2" and how the sound ended ("fade" or "cut").
run_and_end() {
    way=$1 expected_status=$2 expected_end=$3
    echo "--- $way"
    start_recording "$WORK/$way.raw"
    (cd "$APP_DIR" && exec ./liedolo) >"$WORK/$way.log" 2>&1 &
    pid=$!
    window=$(wait_for_screen_window "LIEDOLO   1" 20) || {
        echo "FAIL ($way): the start screen never came up"; cat "$WORK/$way.log"; kill -KILL $pid; failures=$((failures + 1)); return; }
    sleep 2 # music playing
    case $way in
        destroyed) xdotool windowclose "$window" ;;
        *) kill -s "$way" $pid ;;
    esac
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    if kill -0 $pid 2>/dev/null; then
        echo "FAIL ($way): still running 5 s later"; kill -KILL $pid; failures=$((failures + 1))
    fi
    wait $pid; status=$?
    sleep 0.3
    stop_recording
    [ "$status" -eq "$expected_status" ] || {
        echo "FAIL ($way): status $status, expected $expected_status"; cat "$WORK/$way.log"; failures=$((failures + 1)); }
    /usr/bin/python3 "$HERE/sound_end.py" "$WORK/$way.raw"
    case $? in 0) ending=fade ;; 2) ending=cut ;; *) ending="silence: no music was playing" ;; esac
    [ "$ending" = "$expected_end" ] || { echo "FAIL ($way): the sound ended in a $ending"; failures=$((failures + 1)); }
}

run_and_end TERM 0 fade
run_and_end INT 0 fade
run_and_end HUP 0 fade
run_and_end destroyed 0 fade
run_and_end KILL 137 cut

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo PASS
