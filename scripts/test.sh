#!/usr/bin/env bash
# Installs what is missing, builds the debug configuration and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
# The TypeScript compiler that checks the page API's types, at the version js/typed-example pins.
(cd js/typed-example && npm ci --no-audit --no-fund --loglevel=error)
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
ctest --preset debug -j "$(nproc)"
