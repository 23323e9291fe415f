#!/usr/bin/env bash
# Takes docs/window.png: the add-in window on a private X server (Xvfb) after the engineer typed
# the target 3 into the first box, moved on with Tab and pressed Enter on the example project;
# and docs/chart_window.png: the chart window that グラフ then opens.
#
#   tests/e2e/window_screenshot.sh [BUILD-FOLDER]     (default: build/release)
set -euo pipefail

root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
work=$(mktemp -d)
xvfb=""
addin=""
cleanup() {
    [[ -n $addin ]] && kill "$addin" 2>/dev/null || true
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

project=$work/embankment.kvp
cp "$root/examples/embankment.kvp" "$project"

# The server picks a free display and writes its number once it accepts clients.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"

"$build/apps/bermwise/bermwise" -a "$project" &
addin=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --class bermwise | head -n1)
xdotool windowfocus --sync "$window"
xdotool type --delay 30 3
xdotool key Tab Return

# The run ends with the project replaced whole.
for _ in $(seq 600); do cmp -s "$project" "$root/examples/embankment.kvp" || break; sleep 0.1; done
sleep 0.5  # the list's last paint
"$build/tests/e2e/grab_window" "$window" "$root/docs/window.png"
# グラフ lies at 2460, 2640 twips (1215 x 375), 15 twips to the pixel: its middle is 204, 188.
xdotool mousemove --sync --window "$window" 204 188 click 1
charts=$(timeout 30 xdotool search --sync --onlyvisible --name '^グラフ$' | head -n1)
sleep 0.5  # the charts' first paint
"$build/tests/e2e/grab_window" "$charts" "$root/docs/chart_window.png"
xdotool windowfocus --sync "$window"
xdotool key Escape
wait "$addin"
addin=""
echo "window_screenshot: wrote docs/window.png and docs/chart_window.png"
