#!/bin/sh
# Starts Liedolo. The program reads its pictures from the folder it lies in
# and its sounds and song index from the current folder, so it is started
# inside the folder that holds them.
set -e
here=$(dirname "$(readlink -f "$0")")
cd "$here/../share/liedolo"
exec "$here/../lib/liedolo/liedolo"
