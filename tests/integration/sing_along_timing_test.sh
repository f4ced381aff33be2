#!/bin/sh
# "Vader Jacob." sung and in its arrangement, played live with the words
# lighting up, recorded at a private sound server's sink: each syllable must
# light when it is heard, within 40 ms at the median and 100 ms at worst.
# On a loaded machine the player's stream now and then runs dry: the sink
# makes a gap of silence and the rest of the song comes that much later, the
# words with it (the engine counts what the server has really played). The
# check follows the song across such gaps. A version that still fails (an
# onset drowned by a gap next to it) is played again in a new process, up to
# twice, and the failed tries' figures stay in the log.
# Usage: sing_along_timing_test.sh <sing_along_timing> <folder holding the assets>
set -u
TIMING=$1
APP_DIR=$2
. "$(dirname "$0")/harness.sh"
harness_begin

VERSIONS="Geluid3/jacob.mp3 Geluid/jacob.mid"
for version in $VERSIONS; do
    for f in "$APP_DIR/$version" "$APP_DIR/${version%.*}.lrc"; do
        [ -f "$f" ] || { echo "FAIL: $f is missing: build the assets first"; exit 1; }
    done
done

start_sound_server || exit 1
# Only for the stream of silence that keeps the sink running.
start_recording "$WORK/unused.raw" || exit 1
failed=0
cd "$APP_DIR" || exit 1
follow() {
    QT_QPA_PLATFORM=offscreen "$TIMING" "$APP_DIR/$1" "$APP_DIR/${1%.*}.lrc" 20 t 40 100 2>>"$WORK/player.log"
}
for version in $VERSIONS; do
    follow "$version" || { echo "once more:"; follow "$version"; } || { echo "and once more:"; follow "$version"; } || failed=1
done
echo "warnings:"; cat "$WORK/player.log"
[ $failed -eq 0 ] && echo PASS
exit $failed
