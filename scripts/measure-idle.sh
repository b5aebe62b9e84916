#!/usr/bin/env bash
# Opens the built Standalone on its own virtual display, leaves it idle and prints the share of
# one core its process used meanwhile, from the CPU time the kernel counts for it. A measurement,
# not a test: run it on a quiet machine (e.g. under `taskset -c 6`) and compare figures taken in
# the same session. Usage: scripts/measure-idle.sh [path to the Standalone] [seconds, default 20]
set -euo pipefail
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
app=${1:-$repo_root/build/Vantro_artefacts/Release/Standalone/VANTRO}
seconds=${2:-20}

[ -x "$app" ] || { echo "measure-idle: no Standalone at $app (build Vantro_Standalone first)" >&2; exit 1; }

# The first display number with neither a lock file nor a socket.
display=99
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done

# A home of its own, so the Standalone's saved settings on this machine play no part.
home=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [ -z "$app_pid" ] || kill "$app_pid" 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    }
trap cleanup EXIT

Xvfb ":$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X$display" ] && break
    sleep 0.1
done

HOME=$home DISPLAY=":$display" "$app" >/dev/null 2>&1 &
app_pid=$!

window=
for _ in $(seq 100); do
    window=$(DISPLAY=":$display" xdotool search --onlyvisible --pid "$app_pid" 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
done
[ -n "$window" ] || { echo "measure-idle: the Standalone opened no window" >&2; exit 1; }
sleep 1 # let the first paints and the audio device settle

# Fields 14 and 15 of /proc/<pid>/stat: user and system time in clock ticks. The name in field 2
# holds no spaces here, so plain splitting is safe.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$app_pid/stat"; }

ticks_per_second=$(getconf CLK_TCK)
start_ticks=$(cpu_ticks)
start_ns=$(date +%s%N)
sleep "$seconds"
end_ticks=$(cpu_ticks)
end_ns=$(date +%s%N)

awk -v ticks=$((end_ticks - start_ticks)) -v hz="$ticks_per_second" -v ns=$((end_ns - start_ns)) \
    'BEGIN { printf "idle CPU: %.1f %% of one core over %.1f s\n", 100 * ticks / hz / (ns / 1e9), ns / 1e9 }'
