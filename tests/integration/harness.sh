# Helpers for tests that run the real program: a private sound server with a
# null sink whose monitor can be recorded, and a virtual X display. Sourced by
# the test scripts, which call harness_begin first.

HARNESS_PIDS=""

# A fresh folder WORK for the test; when the script exits, everything the
# harness started is stopped and the folder removed.
harness_begin() {
    WORK=$(mktemp -d)
    trap 'harness_cleanup; rm -rf "$WORK"' EXIT
}

# Newest first: the clients end before the sound server they talk to.
harness_cleanup() {
    reversed=""
    for pid in $HARNESS_PIDS; do reversed="$pid $reversed"; done
    for pid in $reversed; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
}

# A sound server of our own with one null sink "t" at 48 kHz that never
# rewinds (a rewind rewrites sound the sink's monitor has already handed to a
# recorder, which then misses the new sound's first milliseconds); exports
# PULSE_SERVER, XDG_RUNTIME_DIR and HOME for every program started after it,
# and SOUND_SERVER_PID. Called again after kill_sound_server, it starts a new
# server on the same socket.
start_sound_server() {
    mkdir -p "$WORK/run" "$WORK/home"
    chmod 700 "$WORK/run"
    export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
    socket="$WORK/pulse.sock"
    pulseaudio --daemonize=no --exit-idle-time=-1 -n --use-pid-file=no \
        --load="module-null-sink sink_name=t rate=48000 norewinds=1" \
        --load="module-native-protocol-unix socket=$socket auth-anonymous=1" >>"$WORK/pa.log" 2>&1 &
    SOUND_SERVER_PID=$!
    HARNESS_PIDS="$HARNESS_PIDS $SOUND_SERVER_PID"
    export PULSE_SERVER="unix:$socket"
    # The socket appears before the server answers on it; on a busy machine
    # the first client would be refused.
    for _ in $(seq 100); do [ -S "$socket" ] && pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
    echo "FAIL: the sound server did not start"; cat "$WORK/pa.log"; return 1
}

# The sound server dies at once, as in a crash.
kill_sound_server() {
    kill -KILL "$SOUND_SERVER_PID"
    wait "$SOUND_SERVER_PID" 2>/dev/null
    rm -f "$WORK/pulse.sock"
}

# Starts the sound test player $1 (tests/integration/sound_server_player) in
# the asset folder $2, its errors into $WORK/player.log; commands for it go to
# file descriptor 3.
start_sound_player() {
    mkfifo "$WORK/commands"
    (cd "$2" && exec "$1") <"$WORK/commands" >"$WORK/player.out" 2>"$WORK/player.log" &
    PLAYER_PID=$!
    HARNESS_PIDS="$HARNESS_PIDS $PLAYER_PID"
    exec 3<>"$WORK/commands" # read-write: opening never waits for the player
}

# Records the sink's monitor into $1 (raw s16le, 48 kHz, stereo) until
# stop_recording. An idle null sink's monitor may hand a new recorder nothing
# until some stream plays, so a stream of digital silence keeps the sink
# running (it adds nothing to the mix), and the recorder is waited for.
start_recording() {
    pacat --playback --device=t --raw --format=s16le --rate=48000 --channels=2 </dev/zero &
    HARNESS_PIDS="$HARNESS_PIDS $!"
    parec -d t.monitor --format=s16le --rate=48000 --channels=2 >"$1" &
    RECORDER_PID=$!
    HARNESS_PIDS="$HARNESS_PIDS $RECORDER_PID"
    for _ in $(seq 100); do [ -s "$1" ] && break; sleep 0.1; done
    [ -s "$1" ] || { echo "FAIL: the recorder at the sink's monitor got nothing"; return 1; }
    sleep 0.2
}

stop_recording() {
    kill "$RECORDER_PID" 2>/dev/null
    wait "$RECORDER_PID" 2>/dev/null
}

# RMS amplitude (0..1) of the last $2 seconds of the recording $1.
recorded_level() {
    sox -t raw -r 48000 -e signed -b 16 -c 2 "$1" -n trim "-$2" stat 2>&1 | awk '/RMS +amplitude/ {print $3}'
}

# A virtual X display of its own (a free number chosen by the server) and,
# as a desktop session has one, a session bus of its own; exports DISPLAY,
# QT_QPA_PLATFORM=xcb and DBUS_SESSION_BUS_ADDRESS.
start_virtual_display() {
    Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    HARNESS_PIDS="$HARNESS_PIDS $!"
    for _ in $(seq 50); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    [ -s "$WORK/display" ] || { echo "FAIL: the virtual display did not start"; cat "$WORK/xvfb.log"; return 1; }
    export DISPLAY=":$(head -n1 "$WORK/display")" QT_QPA_PLATFORM=xcb
    start_session_bus
}

# A session bus in $WORK. Without one, the D-Bus library autolaunches a bus
# where the host lets it (dbus-launch, when installed, writes into /tmp and
# ~/.dbus), so the machine would decide what a test sees. The bus's own
# configuration lists no service folders: nothing of the host is started on
# demand.
start_session_bus() {
    cat >"$WORK/session-bus.conf" <<BUS
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/session-bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
    dbus-daemon --config-file="$WORK/session-bus.conf" --nofork --nopidfile --print-address=4 \
        4>"$WORK/session-bus.address" 2>"$WORK/session-bus.log" &
    HARNESS_PIDS="$HARNESS_PIDS $!"
    for _ in $(seq 50); do [ -s "$WORK/session-bus.address" ] && break; sleep 0.1; done
    [ -s "$WORK/session-bus.address" ] || { echo "FAIL: the session bus did not start"; cat "$WORK/session-bus.log"; return 1; }
    export DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$WORK/session-bus.address")"
}

# Waits up to $2 seconds for a shown top-level window titled exactly $1 that
# covers most of the display (the maximised screens, not the small intro);
# prints its id.
wait_for_screen_window() {
    tries=$(( $2 * 10 ))
    for _ in $(seq "$tries"); do
        for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
            width=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {print $2}')
            [ "${width:-0}" -ge 1000 ] && { echo "$id"; return 0; }
        done
        sleep 0.1
    done
    return 1
}
