#!/usr/bin/env bash
# Runs the unit tests under AddressSanitizer and UndefinedBehaviorSanitizer, and the concurrency
# test under ThreadSanitizer. Each sanitizer gets its own build folder, in which only the unit test
# runner is built (no plug-in formats, no host tests). Any sanitizer report fails the run.
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
asan_dir=${VANTRO_ASAN_BUILD_DIR:-$repo_root/build-asan}
tsan_dir=${VANTRO_TSAN_BUILD_DIR:-$repo_root/build-tsan}
jobs=${VANTRO_JOBS:-$(nproc)}

"$repo_root/scripts/setup.sh"

# Builds VantroTests into folder $1 with the sanitizer flags $2: optimised enough to run the suite
# quickly, with line tables for readable reports.
build_test_runner() {
    cmake -S "$repo_root" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -g1" -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" \
        -DCMAKE_C_FLAGS="$2" -DCMAKE_CXX_FLAGS="$2" -DCMAKE_EXE_LINKER_FLAGS="$2" \
        -DVANTRO_BUILD_TESTS=ON
    cmake --build "$1" --parallel "$jobs" --target VantroTests
}

# Both runs go ahead whatever the first finds; the script fails if either did.
status=0

build_test_runner "$asan_dir" "-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1 \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$asan_dir/tests/VantroTests" || status=1

build_test_runner "$tsan_dir" "-fsanitize=thread"
TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
    "$tsan_dir/tests/VantroTests" --gtest_filter='Concurrency*' || status=1

exit $status
