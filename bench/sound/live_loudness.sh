#!/bin/sh
# One loudness as a child hears it: sounds played live on the song player as
# the program plays them, recorded at a private sound server's sink, each for
# one whole pass (a song gets louder or softer from verse to verse, so a few
# seconds of it say little). Prints each one's loudness as the build measured
# it (LUFS, offline) beside the RMS level of its live recording, and fails
# when the recordings lie more than 2 dB apart.
# By default the three versions on the player page of "Vader Jacob." (its
# arrangement, its extra arrangement, its sung version), the first of the
# leuke deuntjes and the first kind-voor-kind song: about six minutes.
# Usage: bench/sound/live_loudness.sh <build dir> [folder/file ...]
#        (assets, sound_server_player and liedolo-loudness built)
set -u
BUILD=$(cd "$1" && pwd)
shift
APP_DIR=$BUILD/app
PLAYER=$BUILD/bin/sound_server_player
METER=$BUILD/bin/liedolo-loudness
SOUNDFONT=$APP_DIR/Instrumenten/liedolo.sf2
WINDOW_DB=2
SOUNDS=${*:-Geluid/jacob.mid Geluid2/jacob2.mid Geluid3/jacob.mp3 Geluid4/stuiver.mid Geluid6/waanzinnig.mid}
. "$(dirname "$0")/../../tests/integration/harness.sh"
harness_begin

for f in "$PLAYER" "$METER" "$SOUNDFONT"; do
    [ -e "$f" ] || { echo "$f is missing: build the program and its assets first"; exit 1; }
done
# One pass of each, as the program plays it: its length and its loudness.
# shellcheck disable=SC2086 # one argument per sound
(cd "$APP_DIR" && "$METER" --soundfont "$SOUNDFONT" $SOUNDS) >"$WORK/offline" || {
    cat "$WORK/offline"; exit 1; }

start_sound_server || exit 1
start_recording "$WORK/rec.raw" || exit 1
start_sound_player "$PLAYER" "$APP_DIR"

# Plays each sound for one pass, then stops it; notes where in the recording
# (bytes) it was asked for and how long it played.
while IFS="$(printf '\t')" read -r f lufs _ seconds; do
    pass=${seconds% s}
    echo "$f $(stat -c %s "$WORK/rec.raw") $pass ${lufs% LUFS}" >>"$WORK/positions"
    echo "play $f" >&3
    sleep "$pass"
    echo stop >&3
    sleep 1
done <"$WORK/offline"
echo quit >&3
exec 3>&-
stop_recording
[ -s "$WORK/player.log" ] && { echo "warnings:"; cat "$WORK/player.log"; }

# RMS in dBFS of the recording $1 from $2 seconds on, for $3 seconds.
rms_db() {
    sox -t raw -r 48000 -e signed -b 16 -c 2 "$1" -n trim "$2" "$3" stat 2>&1 |
        awk '/RMS +amplitude/ { print ($3 > 0 ? 20 * log($3) / log(10) : -999) }'
}

while read -r f bytes pass lufs; do
    echo "$f $pass $lufs $(rms_db "$WORK/rec.raw" "$(awk -v b="$bytes" 'BEGIN { print b / 192000 }')" "$pass")"
done <"$WORK/positions" >"$WORK/levels"
echo "| sound | one pass (s) | LUFS (offline) | RMS live (dBFS) |"
echo "|---|---:|---:|---:|"
awk '{ printf "| %s | %.1f | %.1f | %.1f |\n", $1, $2, $3, $4 }' "$WORK/levels"
awk -v w="$WINDOW_DB" '
    NR == 1 || $4 < lo { lo = $4 }
    NR == 1 || $4 > hi { hi = $4 }
    END {
        printf "live RMS spread %.1f dB (at most %s)\n", hi - lo, w
        exit !(hi - lo <= w && lo > -60)
    }' "$WORK/levels" || { echo "FAIL: the sounds do not play at one loudness"; exit 1; }
echo PASS
