#!/bin/sh
# A real sound server killed and started again while a song plays: the engine
# warns once, plays on against the clock, finds the server again by itself,
# and the next play is heard at the sink.
# Usage: sound_server_restart.sh <sound_server_player> <folder holding the assets>
set -u
PLAYER=$1
APP_DIR=$2
. "$(dirname "$0")/harness.sh"
harness_begin

SONG=$(ls "$APP_DIR"/Geluid/*.mid 2>/dev/null | head -n 1)
[ -n "$SONG" ] || { echo "FAIL: no MIDI file in $APP_DIR/Geluid: build the assets first"; exit 1; }

start_sound_server || exit 1
start_sound_player "$PLAYER" "$APP_DIR"
echo "play $SONG" >&3
sleep 2

# The server dies in the middle of the song, and comes back a moment later.
kill_sound_server
sleep 1.5
start_sound_server || exit 1
# The recorder is attached before the sound returns.
start_recording "$WORK/rec.raw" || exit 1
sleep 2 # the engine tries the server every second
echo "play $SONG" >&3
sleep 3
stop_recording

kill -0 "$PLAYER_PID" 2>/dev/null || { echo "FAIL: the player ended"; cat "$WORK/player.log"; exit 1; }
level=$(recorded_level "$WORK/rec.raw" 2.5)
echo "after the server came back, RMS amplitude at the sink: $level"
awk -v l="${level:-0}" 'BEGIN { exit !(l > 0.002) }' || { echo "FAIL: the next play is not audible"; cat "$WORK/player.log"; exit 1; }
echo "quit" >&3
wait "$PLAYER_PID"
echo "warnings:"; cat "$WORK/player.log"
lost=$(grep -c "sound output lost" "$WORK/player.log")
[ "$lost" -eq 1 ] || { echo "FAIL: expected one warning for the lost server, got $lost"; exit 1; }
echo PASS
