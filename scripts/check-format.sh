#!/usr/bin/env bash
# Fails if any C++ source in the repository is not formatted as .clang-format says. Fix with:
#     git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$repo_root"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run --Werror
echo "check-format: every source follows .clang-format"
