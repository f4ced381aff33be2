#!/bin/sh
# Builds the Debian package with CPack and checks it: lintian finds no error
# (its warnings are printed), the control fields name the runtime packages the
# program needs on an install without recommends, and the package holds the
# installed layout.
# Usage: package_test.sh <build folder>
set -u
BUILD=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

cpack --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$WORK"/liedolo_*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { cat "$WORK/cpack.log"; echo "FAIL: no liedolo_*.deb"; exit 1; }
echo "package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, installed $(dpkg-deb -f "$deb" Installed-Size) KiB"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# Linked libraries (found by dpkg-shlibdeps) and what the program opens by
# name: the toolkit's Dutch texts, the font. The program brings its own
# soundfont: a system one is only suggested, never pulled in.
names() { echo "$1" | tr ',|' '\n\n' | sed 's/ *(.*//; s/^ *//; s/ *$//'; }
for needed in libqt6widgets6 libqt6gui6 libqt6core6 libqt6printsupport6 libfluidsynth3 libmpg123-0 libsoxr0 libpulse0 \
    qt6-translations-l10n fonts-liberation2; do
    names "$depends" | grep -q -x "$needed" || fail "Depends lacks $needed"
done
names "$depends" | grep -q -e soundfont && fail "Depends pulls in a system soundfont"
suggests=$(dpkg-deb -f "$deb" Suggests)
echo "Suggests: $suggests"
names "$suggests" | grep -q -x timgm6mb-soundfont || fail "Suggests lacks the small soundfont"
for tool in cmake g++ qt6-base-dev abcmidi sox lame; do
    echo "$depends" | grep -q -w "$tool" && fail "Depends names the build tool $tool"
done

dpkg-deb -c "$deb" >"$WORK/contents"
for path in ./usr/bin/liedolo ./usr/lib/liedolo/liedolo ./usr/lib/liedolo/Beeld ./usr/share/liedolo/Geluid/ \
    ./usr/share/liedolo/Instrumenten/liedolo.sf2 \
    ./usr/share/liedolo/Data/Lijst1.txt ./usr/share/applications/org.example.Liedolo.desktop; do
    grep -q " $path" "$WORK/contents" || fail "the package lacks $path"
done

lintian --fail-on error --no-tag-display-limit "$deb" >"$WORK/lintian.log" 2>&1
status=$?
echo "lintian:"; cat "$WORK/lintian.log"
[ $status -eq 0 ] || fail "lintian reports errors"

[ $failures -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo PASS
