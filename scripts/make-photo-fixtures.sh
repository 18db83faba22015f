#!/usr/bin/env bash
# Regenerates tests/fixtures/photos with the project's own JPEG/PNG encoders and Exif writer.
# Usage: scripts/make-photo-fixtures.sh [BUILD_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build/fixtures}"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_GTK=OFF -DVYR_BENCH=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$build" --target make_photo_fixtures -j4
"$build/tests/make_photo_fixtures" "$root/tests/fixtures/photos"
