#!/bin/sh
# Runs bench_lean against a private sound server with a null sink, on a
# virtual display, from the program's folder (it plays the asset tree's files).
# As on a desktop, the server suspends a sink that has played nothing for a
# second, so the idle figure shows what a stream that keeps writing costs it.
# Usage: bench/sound/lean_bench.sh <build dir> [--practice]    (assets built, bench_lean built)
# With --practice only the processor time of the practice tempo and key.
set -eu
BUILD=$(cd "$1" && pwd)
shift
BENCH=$(find "$BUILD" -name bench_lean -type f -perm -u+x | head -n 1)
[ -n "$BENCH" ] || { echo "bench_lean not built in $BUILD"; exit 1; }
WORK=$(mktemp -d)
PA_PID=""
trap '[ -n "$PA_PID" ] && kill $PA_PID 2>/dev/null; rm -rf "$WORK"' EXIT
mkdir -p -m 700 "$WORK/run" "$WORK/home"
export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
SOCKET="$WORK/pulse.sock"
pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
    --load="module-null-sink sink_name=t rate=48000" --load="module-suspend-on-idle timeout=1" \
    --load="module-native-protocol-unix socket=$SOCKET auth-anonymous=1" >"$WORK/pa.log" 2>&1 &
PA_PID=$!
for _ in $(seq 50); do [ -S "$SOCKET" ] && break; sleep 0.1; done
[ -S "$SOCKET" ] || { echo "the sound server did not start"; cat "$WORK/pa.log"; exit 1; }
export PULSE_SERVER="unix:$SOCKET" LIEDOLO_BENCH_SINK=t LIEDOLO_BENCH_SERVER_PID=$PA_PID
cd "$BUILD/app"
# A session bus of its own too, as on a desktop.
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" "$BENCH" "$@"
