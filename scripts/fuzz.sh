#!/usr/bin/env bash
# Builds the fuzzers (clang, libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer) in their own
# folder and runs each from the seed corpus that the build writes, for a bounded time:
# VANTRO_FUZZ_SECONDS each, 60 by default (CI). VANTRO_FUZZ_TARGETS picks which, in order:
# "state process" by default, e.g. VANTRO_FUZZ_TARGETS=process for the second alone.
# - state: arbitrary bytes as a saved block (fuzz/StateFuzzer.cpp). Inputs may grow a little past
#   a text at the size limit on saved texts (16 KB, processor/SavedStateText.h).
# - process: the processor driven as a host would, from a script of host calls (the format is in
#   fuzz/HostScript.h): rates, block sizes, layouts, extreme samples, bad parameter values, tempos,
#   restores between blocks; finite input must give finite output, and the engine must stay
#   within what it recorded (fuzz/ProcessFuzzer.cpp). VANTRO_PROCESS_TRACE=1 prints each command
#   of a script as it runs.
# A longer run, e.g. overnight on all cores:
#     VANTRO_FUZZ_SEED=0 VANTRO_FUZZ_SECONDS=28800 scripts/fuzz.sh -jobs=8 -workers=8
# Extra arguments go to libFuzzer, for each fuzzer. An input that breaks a property, crashes or
# takes over 10 s is saved in the build folder (crash-*, timeout-*; the process fuzzer's with a
# "process-" prefix); replay it with build-fuzz/VantroStateFuzzer <file> or
# build-fuzz/VantroProcessFuzzer <file>. So is one that makes a single allocation past the
# fuzzer's limit (oom-*; for the state fuzzer 1 MB, 64 times its largest input: a size taken from
# a number in the text rather than from its length) or takes the process past 1 GB (a state run
# peaks near 550 MB).
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VANTRO_FUZZ_BUILD_DIR:-$repo_root/build-fuzz}
jobs=${VANTRO_JOBS:-$(nproc)}
seconds=${VANTRO_FUZZ_SECONDS:-60}
# A fixed seed keeps CI's short run repeatable; VANTRO_FUZZ_SEED=0 lets libFuzzer pick one.
seed=${VANTRO_FUZZ_SEED:-1}
targets=${VANTRO_FUZZ_TARGETS:-state process}

wants() { [[ " $targets " == *" $1 "* ]]; }

build_targets=()
wants state && build_targets+=(VantroStateFuzzer VantroStateCorpus)
wants process && build_targets+=(VantroProcessFuzzer VantroProcessCorpus)

if [[ ${#build_targets[@]} -eq 0 ]]; then
    echo "VANTRO_FUZZ_TARGETS names no fuzzer: use state, process or both" >&2
    exit 2
fi

"$repo_root/scripts/setup.sh"

CC=clang CXX=clang++ cmake -S "$repo_root/fuzz" -B "$build_dir" -G Ninja
cmake --build "$build_dir" --parallel "$jobs" --target "${build_targets[@]}"

cd "$build_dir"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# New inputs go into the first folder, which persists between runs; the seeds stay as written.
if wants state; then
    mkdir -p corpus
    ./VantroStateFuzzer -seed="$seed" -max_total_time="$seconds" -max_len=16448 -timeout=10 -print_final_stats=1 \
        -malloc_limit_mb=1 -rss_limit_mb=1024 \
        -dict="$repo_root/fuzz/state.dict" "$@" corpus seeds
fi

# A script of 512 bytes holds dozens of commands; the samples it may process are capped in the
# fuzzer. No allocation it makes comes near the malloc limit (the largest, a history at 96 kHz, is
# 1.6 MB), so one that does is a finding; the processors it keeps, one per sample rate, and
# AddressSanitizer's quarantine stay well inside the RSS limit.
if wants process; then
    mkdir -p process-corpus
    ./VantroProcessFuzzer -seed="$seed" -max_total_time="$seconds" -max_len=512 -timeout=10 -print_final_stats=1 \
        -malloc_limit_mb=64 -rss_limit_mb=1024 -artifact_prefix=process- "$@" process-corpus process-seeds
fi
