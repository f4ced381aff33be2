#!/bin/sh
# Runs a live test, and once more when it fails. A 2-core machine that runs
# other work can starve the audio thread for a moment (a dropout, a late
# switch); a fault of ours fails both runs. The first run's figures stay in
# the log.
"$@" && exit 0
echo "once more:"
exec "$@"
