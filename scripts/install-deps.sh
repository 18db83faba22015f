#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the showcase need; a no-op when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-14 libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libexpat1-dev libsimdjson-dev liburiparser-dev libpcre2-dev libicu-dev
  libcurl4-openssl-dev libsqlite3-dev libturbojpeg0-dev libpng-dev libcairo2-dev libexif-dev
  libwebp-dev libheif-dev webp libheif-examples webp-pixbuf-loader heif-gdk-pixbuf
  libwebkit2gtk-4.1-dev libgtk-3-dev
  xvfb xauth openbox nodejs imagemagick dbus
  libvips-tools
  libnm-dev libgeoclue-2-dev geoclue-2.0 python3-dbusmock
  locales lintian
  xdg-desktop-portal xdg-desktop-portal-gtk desktop-file-utils
  libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-plugins-base gstreamer1.0-plugins-good
  gstreamer1.0-gtk3
  xclip
  webkit2gtk-driver python3-selenium
)

# npm comes with some builds of nodejs; Debian's has it apart.
command -v npm >/dev/null || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
