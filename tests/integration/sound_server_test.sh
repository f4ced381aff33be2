#!/bin/sh
# Runs the program headless against a private sound server with a null sink,
# records the sink's monitor and checks that the background music is audible;
# then runs it with no sound server at all: one warning, the program runs on.
# Usage: sound_server_test.sh <folder holding the program and its assets>
set -u
APP_DIR=$1
WORK=$(mktemp -d)
trap 'kill $PA_PID $REC_PID 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p "$WORK/run" "$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home" QT_QPA_PLATFORM=offscreen
SOCKET="$WORK/pulse.sock"
REC_PID="" PA_PID=""

pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-null-sink sink_name=t rate=48000" \
    --load="module-native-protocol-unix socket=$SOCKET auth-anonymous=1" >"$WORK/pa.log" 2>&1 &
PA_PID=$!
for _ in $(seq 50); do [ -S "$SOCKET" ] && break; sleep 0.1; done
[ -S "$SOCKET" ] || { echo "FAIL: the sound server did not start"; cat "$WORK/pa.log"; exit 1; }
export PULSE_SERVER="unix:$SOCKET"

# The recorder is attached before the program starts: an idle null sink
# stalls a new stream for a second or more.
parec -d t.monitor --format=s16le --rate=48000 --channels=2 >"$WORK/rec.raw" &
REC_PID=$!
sleep 1
(cd "$APP_DIR" && timeout 11 ./liedolo) >"$WORK/with-server.log" 2>&1
status=$?
kill $REC_PID; wait $REC_PID 2>/dev/null; REC_PID=""
[ $status -eq 124 ] || { echo "FAIL: the program ended by itself (status $status)"; cat "$WORK/with-server.log"; exit 1; }
# The start screen comes up after 3 s; measure the last 6 s of the recording.
level=$(sox -t raw -r 48000 -e signed -b 16 -c 2 "$WORK/rec.raw" -n trim -6 stat 2>&1 | awk '/RMS +amplitude/ {print $3}')
echo "background music RMS amplitude at the sink: $level"
awk -v l="$level" 'BEGIN { exit !(l > 0.005) }' || { echo "FAIL: background music not audible"; cat "$WORK/with-server.log"; exit 1; }

# No sound server at all.
export PULSE_SERVER="unix:$WORK/nothing-listens-here"
(cd "$APP_DIR" && timeout 7 ./liedolo) >"$WORK/without-server.log" 2>&1
status=$?
[ $status -eq 124 ] || { echo "FAIL: without a sound server the program ended (status $status)"; cat "$WORK/without-server.log"; exit 1; }
warnings=$(grep -ci "geluid\|sound\|audio" "$WORK/without-server.log")
echo "without a sound server: $warnings warning line(s):"; cat "$WORK/without-server.log"
[ "$warnings" -eq 1 ] || { echo "FAIL: expected exactly one warning"; exit 1; }
echo PASS
