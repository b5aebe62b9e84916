#!/usr/bin/env bash
# Sets up the machine, checks the sources' format, builds the plug-in and the tests, and runs the
# whole test suite; then the unit tests under the sanitizers and a minute of fuzzing of the saved
# state.
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VANTRO_BUILD_DIR:-$repo_root/build}
jobs=$(nproc)

"$repo_root/scripts/setup.sh"
"$repo_root/scripts/check-format.sh"

cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --parallel "$jobs"
ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs"

"$repo_root/scripts/test-sanitizers.sh"
"$repo_root/scripts/fuzz.sh"
