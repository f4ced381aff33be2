#!/bin/sh
# Installs what is missing, builds everything and runs every test headless.
# Usage: scripts/test.sh [PRESET]   (default: "default"; CI uses "ci", the same
# build folder with every warning an error)
set -e
cd "$(dirname "$0")/.."
PRESET=${1:-default}
scripts/install-deps.sh
cmake --preset "$PRESET"
cmake --build --preset "$PRESET"
QT_QPA_PLATFORM=offscreen ctest --preset "$PRESET"
