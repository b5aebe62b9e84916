#!/usr/bin/env bash
# Installs everything VANTRO needs to build and test on a Debian 12 machine (run as root). Configure
# gets the pinned upstream JUCE (cmake/JucePin.cmake) itself; for a machine that has neither a
# JUCE release archive (VANTRO_JUCE_ARCHIVE) nor JUCE's repository, this also unpacks Debian 13's
# JUCE 8.0.6 source package into .cache/juce, the fallback, and applies VANTRO's patches in
# patches/ to it. Safe to run again: it only does what is missing.
set -euo pipefail

repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
juce_cache=${VANTRO_JUCE_CACHE:-$repo_root/.cache/juce}
juce_version=8.0.6
pinned_version=$(sed -n 's/^set (VANTRO_JUCE_VERSION \([0-9.]*\))$/\1/p' "$repo_root/cmake/JucePin.cmake")

# The fallback is needed only when configure has nothing better: no tree or archive named, no
# pinned tree unpacked or cloned by an earlier configure.
needs_fallback=1
if [ -n "${VANTRO_JUCE_DIR:-}" ] || [ -n "${VANTRO_JUCE_ARCHIVE:-}" ] \
    || [ -f "$repo_root/.cache/juce-$pinned_version/VANTRO_ORIGIN.txt" ] || [ -f "$juce_cache/CMakeLists.txt" ]; then
    needs_fallback=
fi

packages=(
    build-essential cmake ninja-build pkg-config ccache git dpkg-dev patch
    clang libclang-rt-14-dev clang-format
    libasound2-dev libjack-jackd2-dev
    libx11-dev libxext-dev libxinerama-dev libxrandr-dev libxcursor-dev libxcomposite-dev libxrender-dev
    libfreetype-dev libfontconfig1-dev libpng-dev libjpeg-dev zlib1g-dev libgl-dev libglu1-mesa-dev
    libcurl4-openssl-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xdotool x11-apps imagemagick fonts-dejavu-core python3
    lilv-utils lv2-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

# Debian 13's source index, at the same mirror this machine already uses for Debian.
trixie_list=/etc/apt/sources.list.d/vantro-trixie-src.list
if [ -n "$needs_fallback" ] && [ ! -f "$trixie_list" ]; then
    mirror=$(grep -hE '^(URIs:|deb )' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null \
        | grep -v security | sed -E 's/^URIs:[[:space:]]*//; s/^deb[[:space:]]+(\[[^]]*\][[:space:]]+)?//' \
        | awk '{print $1}' | grep -E '/debian/?$' | head -n 1 || true)
    [ -n "$mirror" ] || { echo "setup: no Debian mirror found in this machine's apt sources" >&2; exit 1; }
    echo "deb-src ${mirror%/} trixie main" > "$trixie_list"
    need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
fi
if [ ${#missing[@]} -gt 0 ]; then
    apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ -n "$needs_fallback" ]; then
    work=$(mktemp -d)
    # Debian 13's 8.0.6; failing that, whichever JUCE 8 the source index offers.
    version=$(apt-cache showsrc juce | awk '/^Version:/ {print $2}' | grep -E "^$juce_version" | head -n 1 || true)
    [ -n "$version" ] || version=$(apt-cache showsrc juce | awk '/^Version:/ {print $2}' | grep -E '^8\.' | head -n 1 || true)
    [ -n "$version" ] || { echo "setup: no JUCE 8 source package found" >&2; exit 1; }
    (cd "$work" && apt-get source -q "juce=$version")
    src=$(find "$work" -maxdepth 1 -mindepth 1 -type d -name 'juce-*' | head -n 1)
    mkdir -p "$(dirname "$juce_cache")"
    rm -rf "$juce_cache"
    mv "$src" "$juce_cache"
    rm -rf "$work"
    "$repo_root/scripts/patch-juce.sh" "$juce_cache"
fi
echo "setup: ready"
