#!/usr/bin/env bash
# Builds the saved-state fuzzer (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# in its own folder and runs it from the seed corpus that the build writes, for a bounded time:
# VANTRO_FUZZ_SECONDS, 60 by default (CI). A longer run, e.g. overnight on all cores:
#     VANTRO_FUZZ_SEED=0 VANTRO_FUZZ_SECONDS=28800 scripts/fuzz.sh -jobs=8 -workers=8
# Inputs may grow a little past a text at the size limit on saved texts (16 KB,
# processor/SavedStateText.h). Extra arguments go to libFuzzer. An input
# that breaks a property, crashes or takes over 10 s is saved in the build folder (crash-*,
# timeout-*); replay it with build-fuzz/VantroStateFuzzer <file>. So is one that makes a single
# allocation of 1 MB or more (64 times the largest input: a size taken from a number in the text
# rather than from its length; oom-*) or takes the process past 1 GB (a run peaks near 550 MB).
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VANTRO_FUZZ_BUILD_DIR:-$repo_root/build-fuzz}
jobs=${VANTRO_JOBS:-$(nproc)}
seconds=${VANTRO_FUZZ_SECONDS:-60}
# A fixed seed keeps CI's short run repeatable; VANTRO_FUZZ_SEED=0 lets libFuzzer pick one.
seed=${VANTRO_FUZZ_SEED:-1}

"$repo_root/scripts/setup.sh"

CC=clang CXX=clang++ cmake -S "$repo_root/fuzz" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --parallel "$jobs" --target VantroStateFuzzer VantroStateCorpus

# New inputs go into the first folder, which persists between runs; the seeds stay as written.
mkdir -p "$build_dir/corpus"
cd "$build_dir"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ./VantroStateFuzzer -seed="$seed" -max_total_time="$seconds" -max_len=16448 -timeout=10 -print_final_stats=1 \
    -malloc_limit_mb=1 -rss_limit_mb=1024 \
    -dict="$repo_root/fuzz/state.dict" "$@" corpus seeds
