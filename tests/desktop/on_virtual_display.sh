#!/bin/sh
# Runs a command on a virtual X display of its own.
# Usage: on_virtual_display.sh COMMAND [ARGUMENTS...]
set -u
. "$(dirname "$0")/../integration/harness.sh"
harness_begin
start_virtual_display || exit 1
"$@"
