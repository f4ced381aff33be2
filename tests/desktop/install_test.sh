#!/bin/sh
# Installs the build into a temporary prefix and checks the layout: the
# program in lib/liedolo with links to its picture folders under
# share/liedolo, every asset file the catalogue names where the program looks
# for it, the launcher and the desktop's entries. Then starts the installed
# launcher from another current folder on a virtual display: the start screen
# comes up and its background music is heard.
# Usage: install_test.sh <build folder> <liedolo-assetcheck>
set -u
BUILD=$1
CHECKER=$2
HERE=$(dirname "$0")
. "$HERE/../integration/harness.sh"
harness_begin
PREFIX="$WORK/prefix"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || { cat "$WORK/install.log"; fail "cmake --install"; exit 1; }

PROGRAM_DIR="$PREFIX/lib/liedolo"
DATA_DIR="$PREFIX/share/liedolo"
[ -x "$PREFIX/bin/liedolo" ] || fail "no launcher bin/liedolo"
head -c 4 "$PROGRAM_DIR/liedolo" | grep -q ELF || fail "no program lib/liedolo/liedolo"
for folder in Beeld Beeld2 Beeld3; do
    [ -L "$PROGRAM_DIR/$folder" ] || fail "lib/liedolo/$folder is not a link"
    [ "$(readlink -f "$PROGRAM_DIR/$folder")" = "$(readlink -f "$DATA_DIR/$folder")" ] ||
        fail "lib/liedolo/$folder does not lead to share/liedolo/$folder"
done
extra=$(ls "$PROGRAM_DIR" | grep -v -x -e liedolo -e Beeld -e Beeld2 -e Beeld3)
[ -z "$extra" ] || fail "unexpected files beside the program: $extra"
# Every file the catalogue names: pictures through the program's folder,
# sounds and the song index in the launcher's current folder.
"$CHECKER" --app "$BUILD/app" --list >"$WORK/files" || fail "liedolo-assetcheck --list"
missing=0
while IFS= read -r file; do
    case $file in Beeld*) base=$PROGRAM_DIR ;; *) base=$DATA_DIR ;; esac
    [ -f "$base/$file" ] || { missing=$((missing + 1)); [ $missing -le 5 ] && echo "missing: $base/$file"; }
done <"$WORK/files"
[ $missing -eq 0 ] || fail "$missing of $(wc -l <"$WORK/files") asset files missing from the install"
[ -f "$DATA_DIR/Data/Lijst1.txt" ] || fail "no song index share/liedolo/Data/Lijst1.txt"
for file in share/applications/org.example.Liedolo.desktop share/metainfo/org.example.Liedolo.metainfo.xml \
    share/icons/hicolor/scalable/apps/org.example.Liedolo.svg share/icons/hicolor/256x256/apps/org.example.Liedolo.png \
    share/doc/liedolo/copyright share/doc/liedolo/changelog.gz share/man/man1/liedolo.1.gz; do
    [ -s "$PREFIX/$file" ] || fail "no $file"
done
size=$(/usr/bin/python3 -c 'import struct, sys; print(*struct.unpack(">II", open(sys.argv[1], "rb").read(24)[16:24]))' \
    "$PREFIX/share/icons/hicolor/256x256/apps/org.example.Liedolo.png")
[ "$size" = "256 256" ] || fail "the PNG icon is not 256 x 256 but $size"

# The installed launcher, started from an unrelated folder.
start_sound_server || exit 1
start_virtual_display || exit 1
mkdir -p "$WORK/elsewhere"
start_recording "$WORK/rec.raw"
(cd "$WORK/elsewhere" && exec "$PREFIX/bin/liedolo") >"$WORK/run.log" 2>&1 &
pid=$!
if wait_for_screen_window "LIEDOLO   1" 20 >/dev/null; then
    sleep 3
    stop_recording
    level=$(recorded_level "$WORK/rec.raw" 2)
    echo "background music RMS amplitude at the sink: $level"
    awk -v l="$level" 'BEGIN { exit !(l > 0.005) }' || fail "background music not audible"
else
    fail "the installed program never showed its start screen"
fi
kill -TERM $pid 2>/dev/null
wait $pid; status=$?
[ $status -eq 0 ] || fail "the installed program ended with status $status"
[ -s "$WORK/run.log" ] && { echo "program output:"; cat "$WORK/run.log"; }

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo PASS
