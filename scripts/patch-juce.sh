#!/usr/bin/env bash
# Applies VANTRO's own patches in patches/ to a JUCE tree, each once: a patch already in the tree
# is left alone. With --check it changes nothing and only reports, one line per patch, whether the
# patch is in the tree; it exits non-zero when any is not.
#     scripts/patch-juce.sh [--check] JUCE_DIR
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

check_only=
if [ "${1:-}" = "--check" ]; then
    check_only=1
    shift
fi
juce_dir=${1:?usage: patch-juce.sh [--check] JUCE_DIR}

# The patches are kept with LF line ends; a JUCE tree may have CRLF ones (Debian's has), and GNU
# patch only matches a hunk whose line ends are the file's.
patch_for_tree() {
    local patch_file=$1 target
    target=$(awk '/^\+\+\+ / { sub(/^\+\+\+ b\//, ""); print; exit }' "$patch_file")

    if grep -q $'\r$' "$juce_dir/$target" 2>/dev/null; then
        awk '/^(---|\+\+\+|@@) / { print; next } { printf "%s\r\n", $0 }' "$patch_file"
    else
        cat "$patch_file"
    fi
}

try_patch() {
    patch_for_tree "$1" | patch --directory="$juce_dir" --strip=1 --force --silent "${@:2}" > /dev/null 2>&1
}

all_applied=1
for patch_file in "$repo_root"/patches/*.patch; do
    name=$(basename "$patch_file")

    if try_patch "$patch_file" --reverse --dry-run; then
        echo "patch-juce: $name is in $juce_dir"
    elif ! try_patch "$patch_file" --dry-run; then
        echo "patch-juce: $name does not fit the JUCE tree at $juce_dir" >&2
        [ -n "$check_only" ] || exit 1
        all_applied=
    elif [ -n "$check_only" ]; then
        echo "patch-juce: $name is NOT in $juce_dir"
        all_applied=
    else
        try_patch "$patch_file"
        echo "patch-juce: applied $name to $juce_dir"
    fi
done

[ -n "$all_applied" ]
