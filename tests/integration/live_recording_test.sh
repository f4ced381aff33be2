#!/bin/sh
# "Vader Jacob." played live, its tune and its sung version one after the
# other, recorded at a private sound server's sink: the recording must match
# an offline render of the same files sample for sample, so the live path
# lost, repeated or inserted nothing. The check is then shown a copy of the
# recording with 10 ms cut out, which it must find. Last, the sung version is
# chosen while the tune plays, as on a player page: it must be heard within
# 20 ms of the choice (beyond the delay at rest, beyond what this test's sink
# has already rendered and cannot take back, which a desktop's sink can, and
# beyond the 10 ms block the audio thread is busy with while it plays), with
# the tune fading out, not stopping dead. Then the sung version plays
# again and is slowed to 75 % as it sings: the new tempo must be heard within
# 100 ms of the choice (beyond what this test's sink has already rendered)
# and join without a gap or a click.
# Usage: live_recording_test.sh <sound_server_player> <recording_matches>
#                               <recording_switch> <recording_tempo>
#                               <folder holding the assets>
set -u
PLAYER=$1
MATCHES=$2
SWITCH=$3
TEMPO=$4
APP_DIR=$5
SWITCH_BOUND_MS=20
TEMPO_BOUND_MS=100
BLOCK_MS=10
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
switch_from=$(( $(stat -c %s "$WORK/rec.raw") / 192000 ))
echo "play $TUNE" >&3
sleep 2
sink_ms=$(pactl list sinks | awk '/configured/ {print int($5 / 1000); exit}')
echo "this test's sink renders up to ${sink_ms:-?} ms ahead"
sleep 2
echo "play $SUNG" >&3
sleep 4
echo stop >&3
sleep 1
# The player answers each command with the time it took it.
between_ms=$(tail -n 3 "$WORK/player.out" | awk 'NR == 1 {t = $2} NR == 2 {print $2 - t}')
tempo_from=$(( $(stat -c %s "$WORK/rec.raw") / 192000 ))
echo "play $SUNG" >&3
sleep 3
echo "tempo 75" >&3
sleep 2
echo stop >&3
echo "tempo 100" >&3
sleep 1
tempo_ms=$(tail -n 4 "$WORK/player.out" | awk 'NR == 1 {t = $2} NR == 2 {print $2 - t}')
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
"$SWITCH" "$TUNE" "$SUNG" "$WORK/rec.raw" "$switch_from" "$between_ms" \
    $(( SWITCH_BOUND_MS + ${sink_ms:-0} + BLOCK_MS )) || failed=1
"$TEMPO" "$SUNG" "$WORK/rec.raw" "$tempo_from" "$tempo_ms" $(( TEMPO_BOUND_MS + ${sink_ms:-0} )) || failed=1

[ $failed -eq 0 ] && echo PASS
exit $failed
