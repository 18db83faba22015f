#!/usr/bin/env bash
# Regenerates tests/fixtures/photos with the project's own JPEG/PNG encoders and Exif writer;
# with --library, writes COUNT camera-sized (12 MP) JPEG photos into FOLDER instead, for the
# benchmarks (a scratch folder: a thousand take some 3 GB). The tool is one of the tests' programs.
# Usage: scripts/make-photo-fixtures.sh [BUILD_FOLDER]
#        scripts/make-photo-fixtures.sh --library FOLDER COUNT [BUILD_FOLDER]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
if [ "${1:-}" = "--library" ]; then
  mode=(--library "$2" "$3")
  build="${4:-$root/build/fixtures}"
else
  mode=("$root/tests/fixtures/photos")
  build="${1:-$root/build/fixtures}"
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVYR_GTK=OFF -DVYR_BENCH=OFF -DBUILD_TESTING=ON >/dev/null
cmake --build "$build" --target make_photo_fixtures -j4 >/dev/null
"$build/tests/make_photo_fixtures" "${mode[@]}"
