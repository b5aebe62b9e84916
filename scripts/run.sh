#!/usr/bin/env bash
# Sets up the machine, builds VANTRO, installs the VST3 and LV2 bundles for the current user
# (~/.vst3 and ~/.lv2, replacing older copies) and starts the Standalone.
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_dir=${VANTRO_BUILD_DIR:-$repo_root/build}
artefacts=$build_dir/Vantro_artefacts/Release

"$repo_root/scripts/setup.sh"

cmake -S "$repo_root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" --target Vantro_VST3 Vantro_LV2 Vantro_Standalone --parallel "$(nproc)"

install_bundle() # bundle, destination folder
{
    local name
    name=$(basename "$1")
    mkdir -p "$2"
    rm -rf "${2:?}/$name"
    cp -R "$1" "$2/$name"
    echo "run: installed $2/$name"
}

install_bundle "$artefacts/VST3/VANTRO.vst3" "$HOME/.vst3"
install_bundle "$artefacts/LV2/VANTRO.lv2" "$HOME/.lv2"

standalone=$artefacts/Standalone/VANTRO

if [ -z "${DISPLAY:-}" ]; then
    echo "run: no display (\$DISPLAY is empty), so the Standalone was not started."
    echo "run: it needs an X display; on one, start it with: $standalone"
    exit 0
fi

echo "run: starting the Standalone"
exec "$standalone"
