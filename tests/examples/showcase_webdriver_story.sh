#!/usr/bin/env bash
# The WebDriver example (examples/showcase-test) as its docs run it, against the built veyra:
# skipped, saying why, where its client (Python's Selenium) or WebKit's WebDriver server is not
# installed. It runs on a virtual display of veyra's own, in a scratch home, without the
# machine's session bus.
set -uo pipefail
veyra=$1
source_dir=$2

python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import selenium' 2>/dev/null; then
    python=$candidate
    break
  fi
done
if [ -z "$python" ]; then
  echo "SKIPPED: the WebDriver example needs Python's selenium package (Debian: python3-selenium), which is not installed here"
  exit 77
fi
if ! command -v WebKitWebDriver >/dev/null; then
  echo "SKIPPED: the WebDriver example needs WebKitWebDriver (Debian: webkit2gtk-driver), which is not installed here"
  exit 77
fi

scratch=$(mktemp -d /tmp/veyra-webdriver-example-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/data" \
  XDG_CONFIG_HOME="$scratch/home/config" XDG_CACHE_HOME="$scratch/home/cache" XDG_RUNTIME_DIR="$scratch/run" \
  TMPDIR="$scratch" VEYRA="$veyra" "$python" "$source_dir/examples/showcase-test/test_showcase.py" -v
