#!/usr/bin/env bash
# Sets up the machine, builds the benchmarks in Release and runs them; extra arguments go to
# Google Benchmark (e.g. --benchmark_filter=tape --benchmark_repetitions=5). Ends with a summary:
# every processing figure beside its floor, and each target as met or MISSED.
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VANTRO_BENCH_BUILD_DIR:-$repo_root/build-bench}
jobs=${VANTRO_JOBS:-$(nproc)}

"$repo_root/scripts/setup.sh"

cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DVANTRO_FORMATS=Standalone -DVANTRO_BUILD_TESTS=OFF -DVANTRO_BUILD_BENCHMARKS=ON
cmake --build "$build_dir" --parallel "$jobs" --target VantroBenchmarks VantroOutputDigest
# Three rounds in shuffled order, the best of each figure kept: other work on the machine slows a
# round down, never speeds it up.
"$build_dir/bench/VantroBenchmarks" --benchmark_repetitions=3 --benchmark_enable_random_interleaving=true "$@"
