#!/usr/bin/env bash
# Regenerates tests/fixtures/photos with the project's own JPEG/PNG encoders and Exif writer,
# and tests/fixtures/photo-formats (WebP and HEIF, good and hostile) with those formats' own
# encoders (cwebp, heif-enc, libheif); with --library, writes COUNT camera-sized (12 MP) JPEG
# photos into FOLDER instead, for the benchmarks (a scratch folder: a thousand take some 3 GB).
# The tool is one of the tests' programs.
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
[ "${1:-}" = "--library" ] && exit 0

photos="$root/tests/fixtures/photos"
out="$root/tests/fixtures/photo-formats"
rm -rf "$out" && mkdir -p "$out"
"$build/tests/make_photo_fixtures" --formats "$out"
# The JPEG only feeds the WebP encoder: the photo stays a WebP and a HEIF file here.
cwebp -quiet -q 80 -metadata exif "$out/dated-portrait.jpg" -o "$out/dated-portrait.webp"
rm "$out/dated-portrait.jpg"
cwebp -quiet -lossless "$photos/wide.png" -o "$out/wide.webp"
heif-enc -q 60 "$photos/landscape-up.jpg" -o "$out/landscape.heic" >/dev/null
# An animation is no photo: refused, not shown as its first frame.
convert "$photos/wide.png" -flop "$out/frame.png"
img2webp -lossless "$photos/wide.png" "$out/frame.png" -o "$out/animated.webp" >/dev/null 2>&1
rm "$out/frame.png"

# Hostile files. Cut short:
head -c 400 "$out/dated-portrait.webp" >"$out/truncated.webp"
head -c 700 "$out/landscape.heic" >"$out/truncated.heic"
# Headers that claim a picture of gigabytes: a lossless WebP of 16383x16384 (near the largest
# its header can say), and the HEIF file with its size box saying 30000x30000.
riff() { printf 'RIFF'; printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $(($1 & 255)) $(($1 >> 8 & 255)) 0 0)"; }
{ riff 26; printf 'WEBPVP8L\x0d\x00\x00\x00\x2f\xfe\xff\xff\x0f\x00\x00\x00\x00\x00\x00\x00\x00\x00'; } >"$out/huge.webp"
python3 - "$out/landscape.heic" "$out/huge.heic" <<'PY'
import struct, sys
data = bytearray(open(sys.argv[1], 'rb').read())
at = data.index(b'ispe') + 8  # past the box type and its version and flags
data[at:at + 8] = struct.pack('>II', 30000, 30000)
open(sys.argv[2], 'wb').write(data)
PY
# Files whose decoding would cost far more than their header's picture.
python3 "$root/scripts/make-hostile-pictures.py" "$out"
# Named for one format, made of another or of nothing: told by their bytes.
cp "$photos/wide.png" "$out/png-named.webp"
printf 'RIFF\x20\x00\x00\x00WEBPthis is no picture at all!' >"$out/garbage.webp"
printf 'not a picture either, only a name\n' >"$out/garbage.heic"
ls -l "$out"
