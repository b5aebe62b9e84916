#!/usr/bin/env bash
# Applies VANTRO's own patches in patches/ to a JUCE tree, each once: a patch already in the tree
# is left alone. With --check it changes nothing and only reports, one line per patch, whether the
# patch is in the tree; it exits non-zero when any is not. The work is done by
# cmake/JucePatch.cmake, which configure uses too.
#     scripts/patch-juce.sh [--check] JUCE_DIR
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

check_only=OFF
if [ "${1:-}" = "--check" ]; then
    check_only=ON
    shift
fi
juce_dir=${1:?usage: patch-juce.sh [--check] JUCE_DIR}

exec cmake -D "JUCE_DIR=$juce_dir" -D "CHECK_ONLY=$check_only" -P "$repo_root/cmake/JucePatch.cmake"
