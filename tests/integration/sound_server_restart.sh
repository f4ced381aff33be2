#!/bin/sh
# A real sound server killed and started again while a song plays: the engine
# warns once, plays on against the clock, finds the server again by itself,
# and the next play is heard at the sink.
# Usage: sound_server_restart.sh <sound_server_player> <folder holding the assets>
set -u
PLAYER=$1
APP_DIR=$2
WORK=$(mktemp -d)
PA_PID="" REC_PID="" PLAYER_PID=""
cleanup() {
    for pid in $REC_PID $PLAYER_PID $PA_PID; do kill "$pid" 2>/dev/null; done
    rm -rf "$WORK"
}
trap cleanup EXIT
mkdir -p -m 700 "$WORK/run" "$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
SOCKET="$WORK/pulse.sock"
export PULSE_SERVER="unix:$SOCKET"

start_server() {
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
        --load="module-null-sink sink_name=t rate=48000" \
        --load="module-native-protocol-unix socket=$SOCKET auth-anonymous=1" >>"$WORK/pa.log" 2>&1 &
    PA_PID=$!
    for _ in $(seq 100); do [ -S "$SOCKET" ] && pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "FAIL: the sound server did not start"; cat "$WORK/pa.log"; exit 1
}

SONG=$(ls "$APP_DIR"/Geluid/*.mid 2>/dev/null | head -n 1)
[ -n "$SONG" ] || { echo "FAIL: no MIDI file in $APP_DIR/Geluid: build the assets first"; exit 1; }

start_server
mkfifo "$WORK/commands"
(cd "$APP_DIR" && exec "$PLAYER") <"$WORK/commands" >"$WORK/player.out" 2>"$WORK/player.log" &
PLAYER_PID=$!
exec 3>"$WORK/commands"
echo "play $SONG" >&3
sleep 2

# The server dies in the middle of the song, and comes back a moment later.
kill -9 $PA_PID; wait $PA_PID 2>/dev/null
rm -f "$SOCKET"
sleep 1.5
start_server
# The recorder is attached before the sound returns: an idle null sink stalls
# a new stream for a second or more.
parec -d t.monitor --format=s16le --rate=48000 --channels=2 >"$WORK/rec.raw" &
REC_PID=$!
sleep 2 # the engine tries the server every second
echo "play $SONG" >&3
sleep 3
kill $REC_PID; wait $REC_PID 2>/dev/null; REC_PID=""

kill -0 $PLAYER_PID 2>/dev/null || { echo "FAIL: the player ended"; cat "$WORK/player.log"; exit 1; }
level=$(sox -t raw -r 48000 -e signed -b 16 -c 2 "$WORK/rec.raw" -n trim -2.5 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "after the server came back, RMS amplitude at the sink: $level"
awk -v l="${level:-0}" 'BEGIN { exit !(l > 0.002) }' || { echo "FAIL: the next play is not audible"; cat "$WORK/player.log"; exit 1; }
echo "quit" >&3
exec 3>&-
wait $PLAYER_PID; PLAYER_PID=""
echo "warnings:"; cat "$WORK/player.log"
lost=$(grep -c "sound output lost" "$WORK/player.log")
[ "$lost" -eq 1 ] || { echo "FAIL: expected one warning for the lost server, got $lost"; exit 1; }
echo PASS
