#!/usr/bin/env bash
# Installs what is missing, builds, and opens the showcase app in a window (WebKitGTK). On a
# machine without a display, veyra starts a virtual display of its own; nobody could see that
# window, so the script then takes a screenshot of the settled page and ends.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target veyra veyrawebextension
veyra=./build/debug/bin/veyra
# Staged as an app is installed: the link to the bridge script becomes the file (the pages'
# file URLs reach only the app's own folders, so a link out of them is refused).
app=build/debug/showcase-app
rm -rf "$app"
cp -rL examples/showcase "$app"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$veyra" run "$app" "$@"
fi
shot=build/debug/showcase.png
"$veyra" run "$app" --screenshot "$shot" --exit-after-load "$@"
echo "No display here: the showcase ran on a virtual display; its screenshot is $shot"
