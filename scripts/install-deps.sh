#!/bin/sh
# Installs everything the build, the asset generators and the tests need on Debian 12.
# Skips apt entirely when every package is already present.
set -e
PKGS="build-essential cmake ninja-build pkg-config git python3
qt6-base-dev qt6-base-dev-tools qt6-translations-l10n libgl-dev
libfluidsynth-dev fluidsynth libmpg123-dev libsoxr-dev librubberband-dev librubberband2 libpulse-dev
fluid-soundfont-gm timgm6mb-soundfont
abcmidi abcm2ps espeak-ng sox lame imagemagick librsvg2-bin praat rubberband-cli
fonts-liberation2 fonts-noto-color-emoji fonts-dejavu-core
pulseaudio pulseaudio-utils mpg123 xvfb xauth dbus-daemon libgtest-dev poppler-utils
clang-format dpkg-dev lintian desktop-file-utils appstream x11-utils xdotool strace procps libxcb1-dev"
missing=""
for p in $PKGS; do
  dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends $missing
