#!/usr/bin/env bash
# Installs what is missing, builds, and runs the showcase app. Until the WebKitGTK window
# lands, the host shows what it can: the configuration it reads from the showcase folder and
# the showcase scenario played on the simulated platform.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)" --target veyra
echo "The window of the WebKitGTK platform is not built yet; showing the showcase on the simulated platform."
./build/debug/src/app/veyra config examples/showcase
./build/debug/src/app/veyra sim examples/showcase examples/showcase/showcase.scenario
