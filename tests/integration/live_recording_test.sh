#!/bin/sh
# "Vader Jacob." played live, its tune and its sung version one after the
# other, recorded at a private sound server's sink: the recording must match
# an offline render of the same files sample for sample, so the live path
# lost, repeated or inserted nothing. The check is then shown a copy of the
# recording with 10 ms cut out, which it must find.
# Usage: live_recording_test.sh <sound_server_player> <recording_matches> <folder holding the assets>
set -u
PLAYER=$1
MATCHES=$2
APP_DIR=$3
SECONDS_COMPARED=12
. "$(dirname "$0")/harness.sh"
harness_begin

TUNE="$APP_DIR/Geluid/jacob.mid"
SUNG="$APP_DIR/Geluid3/jacob.mp3"
for f in "$TUNE" "$SUNG"; do
    [ -f "$f" ] || { echo "FAIL: $f is missing: build the assets first"; exit 1; }
done

start_sound_server || exit 1
start_recording "$WORK/rec.raw" || exit 1
start_sound_player "$PLAYER" "$APP_DIR"

# Plays $1 for the compared stretch and a margin; prints where in the
# recording (seconds) the play was asked for.
play_for_comparison() {
    position=$(( $(stat -c %s "$WORK/rec.raw") / 192000 ))
    echo "play $1" >&3
    sleep $(( SECONDS_COMPARED + 3 ))
    echo stop >&3
    sleep 3 # the quiet that tells the next song's start
    echo "$position"
}
tune_from=$(play_for_comparison "$TUNE")
sung_from=$(play_for_comparison "$SUNG")
echo quit >&3
exec 3>&-
stop_recording
echo "warnings:"; cat "$WORK/player.log"

failed=0
cd "$APP_DIR" || exit 1
"$MATCHES" "$TUNE" "$WORK/rec.raw" "$tune_from" $SECONDS_COMPARED || failed=1
"$MATCHES" "$SUNG" "$WORK/rec.raw" "$sung_from" $SECONDS_COMPARED || failed=1

# The same recording with 10 ms of silence 4.5 s after the tune was asked
# for, in the middle of its sound: a dropout the check has to see, or its
# passing above means nothing.
cp "$WORK/rec.raw" "$WORK/cut.raw"
dd if=/dev/zero of="$WORK/cut.raw" bs=1920 count=1 conv=notrunc status=none \
    seek=$(( (tune_from + 3) * 100 + 150 ))
if "$MATCHES" "$TUNE" "$WORK/cut.raw" "$tune_from" $SECONDS_COMPARED >"$WORK/cut.out"; then
    echo "FAIL: the check did not find 10 ms of silence cut into the recording"; failed=1
else
    echo "a 10 ms cut is found:"; cat "$WORK/cut.out"
fi
[ $failed -eq 0 ] && echo PASS
exit $failed
