#!/bin/sh
# Runs a command on a virtual X display of its own.
# Usage: on_virtual_display.sh COMMAND [ARGUMENTS...]
set -u
WORK=$(mktemp -d)
. "$(dirname "$0")/../integration/harness.sh"
trap 'harness_cleanup; rm -rf "$WORK"' EXIT
start_virtual_display || exit 1
"$@"
