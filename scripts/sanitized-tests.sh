#!/bin/sh
# Builds the sound, session and navigation tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, then with ThreadSanitizer, and runs them.
set -e
cd "$(dirname "$0")/.."
scripts/install-deps.sh
TARGETS="test_sound test_session test_navigation"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=0:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
for preset in asan tsan; do
  cmake --preset $preset
  cmake --build --preset $preset --target $TARGETS
  ctest --preset $preset
done
