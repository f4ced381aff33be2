#!/bin/sh
# Installs what is missing, builds the program and its assets, and starts it.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
cmake --build --preset default
cd build/app
exec ./liedolo
