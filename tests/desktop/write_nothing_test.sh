#!/bin/sh
# The program writes nothing. With the asset folder (its program folder and
# its current folder) and the home folder mounted read-only, a whole journey
# through the screens works, and so does the real program from start-up to
# SIGTERM; under strace neither creates, changes or opens for writing any file
# outside the allow-list of library caches and runtime files in
# file_writes.py.
# Usage: write_nothing_test.sh <program and asset folder> <liedolo-journey>
set -u
APP_DIR=$(readlink -f "$1")
JOURNEY=$(readlink -f "$2")
HERE=$(readlink -f "$(dirname "$0")")
. "$HERE/../integration/harness.sh"
harness_begin
start_sound_server || exit 1
start_virtual_display || exit 1
failures=0

# Both runs happen in a mount namespace of our own, where the two folders are
# read-only even for root.
if [ "$(id -u)" -eq 0 ]; then in_namespace="unshare --mount"; else in_namespace="unshare --map-root-user --mount"; fi
$in_namespace sh -s "$APP_DIR" "$HOME" "$WORK" "$JOURNEY" "$HERE" <<'INNER'
APP_DIR=$1 HOME_DIR=$2 WORK=$3 JOURNEY=$4 HERE=$5
. "$HERE/../integration/harness.sh"
for folder in "$APP_DIR" "$HOME_DIR"; do
    mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" || { echo "FAIL: cannot mount $folder read-only"; exit 1; }
    touch "$folder/probe" 2>/dev/null && { echo "FAIL: $folder is still writable"; exit 1; }
done
cd "$APP_DIR" || exit 1
echo "--- the journey"
LIEDOLO_PROGRAM_FOLDER="$APP_DIR" strace -f -qq -e trace=%file -o "$WORK/journey.trace" "$JOURNEY" >"$WORK/journey.log" 2>&1
status=$?
cat "$WORK/journey.log"
[ $status -eq 0 ] || { echo "FAIL: the journey ended with status $status"; exit 1; }
echo "--- the program, from start-up to SIGTERM"
strace -f -qq -e trace=%file -o "$WORK/program.trace" ./liedolo >"$WORK/program.log" 2>&1 &
tracer=$!
wait_for_screen_window "LIEDOLO   1" 30 >/dev/null || { echo "FAIL: the start screen never came up"; cat "$WORK/program.log"; kill $tracer; exit 1; }
sleep 1
pkill -TERM -P $tracer
wait $tracer
status=$?
[ $status -eq 0 ] || { echo "FAIL: the program ended with status $status"; cat "$WORK/program.log"; exit 1; }
exit 0
INNER
[ $? -eq 0 ] || failures=$((failures + 1))

for trace in journey program; do
    echo "--- files written by the $trace"
    [ -s "$WORK/$trace.trace" ] || { echo "FAIL: no trace"; failures=$((failures + 1)); continue; }
    /usr/bin/python3 "$HERE/file_writes.py" "$WORK/$trace.trace" --runtime "$XDG_RUNTIME_DIR" --home "$HOME" ||
        failures=$((failures + 1))
done
[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo PASS
