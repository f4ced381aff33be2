#!/bin/sh
# Fails when a tracked C++ source differs from the house style (.clang-format);
# clang-format -i on the files it names puts them right.
set -e
cd "$(dirname "$0")/.."
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
