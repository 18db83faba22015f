#!/usr/bin/env bash
# `veyra package --format deb`: a new app packaged, the package checked with dpkg-deb (and
# lintian where installed), unpacked into a scratch root with dpkg -x and run from there; and
# packages refused, naming the field, with nothing written, for an identity a package or a
# .desktop entry cannot carry.
set -euo pipefail
veyra=$1
scratch=$(mktemp -d /tmp/veyra-package-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
failed() { echo "FAILED: $*"; exit 1; }

"$veyra" create app >/dev/null
# A file the app links to from outside its folder (as the showcase does its veyra.js) goes in as a file.
echo 'window.shared = true;' > shared.js
ln -s "$scratch/shared.js" app/www/shared.js
touch app/www/.app.js.swp
"$veyra" package app --format deb --out out > package.log
deb=out/org.example.app_1.0.0_$(dpkg --print-architecture).deb
[ -f "$deb" ] || failed "no $deb: $(cat package.log)"
[ "$(ls -A out)" = "$(basename "$deb")" ] || failed "more than the package in out/: $(ls -A out)"

[ "$(dpkg-deb --field "$deb" Package)" = org.example.app ] || failed "package name"
[ "$(dpkg-deb --field "$deb" Version)" = 1.0.0 ] || failed "version"
[ "$(dpkg-deb --field "$deb" Maintainer)" = "App Developer <developer@example.org>" ] || failed "maintainer: $(dpkg-deb --field "$deb" Maintainer)"
dpkg-deb --field "$deb" Depends | grep -q 'libwebkit2gtk-4.1-0' || failed "no dependency on WebKitGTK: $(dpkg-deb --field "$deb" Depends)"
# The libraries the host opens on first use are no less its dependencies.
for package in libcurl4 libheif1 libnm0 libgeoclue-2-0; do
  dpkg-deb --field "$deb" Depends | grep -qw "$package" || failed "no dependency on $package: $(dpkg-deb --field "$deb" Depends)"
done
contents=$(dpkg-deb --contents "$deb")
for path in ./usr/bin/org.example.app ./usr/share/applications/org.example.app.desktop ./usr/share/pixmaps/org.example.app.png \
            ./usr/lib/org.example.app/bin/veyra ./usr/lib/org.example.app/lib/veyra/libveyrawebextension.so \
            ./usr/lib/org.example.app/app/www/index.html ./usr/lib/org.example.app/app/www/veyra.js \
            ./usr/share/doc/org.example.app/copyright ./usr/share/doc/org.example.app/changelog.gz; do
  grep -q " $path\$" <<<"$contents" || failed "the package lacks $path"
done
grep -q '^-.* ./usr/lib/org.example.app/app/www/shared.js$' <<<"$contents" || failed "the linked file is not in the package as a file"
# Development files stay behind: the editors' type checking and an editor's swap file.
for path in ./usr/lib/org.example.app/app/jsconfig.json ./usr/lib/org.example.app/app/types/ ./usr/lib/org.example.app/app/www/.app.js.swp; do
  if grep -q " $path\$" <<<"$contents"; then failed "the package carries the development file $path"; fi
done
grep -q " ./usr/lib/org.example.app/app/www/veyra.mjs\$" <<<"$contents" || failed "the package lacks the page's module"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/org.example.app/copyright | grep -q "^License: All rights reserved$" ||
  failed "the copyright does not carry the new app's licence"
# config.xml chooses what stays behind instead.
rm -rf chosen && cp -r app chosen
sed -i 's|</widget>|  <preference name="PackageExclude" value="/www/app.js" />\n</widget>|' chosen/config.xml
"$veyra" package chosen --format deb --out chosen-out > chosen.log || failed "$(cat chosen.log)"
chosen_contents=$(dpkg-deb --contents chosen-out/*.deb)
grep -q " ./usr/lib/org.example.app/app/jsconfig.json\$" <<<"$chosen_contents" || failed "a chosen list still leaves the defaults out"
if grep -q " ./usr/lib/org.example.app/app/www/app.js\$" <<<"$chosen_contents"; then failed "the chosen file went in"; fi
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" > lintian.log 2>&1 || true
  if grep -q '^E:' lintian.log; then cat lintian.log; failed "lintian reports errors"; fi
fi

dpkg -x "$deb" root
grep -qx 'Name=app' root/usr/share/applications/org.example.app.desktop || failed "desktop entry name"
grep -qx 'Exec=org.example.app' root/usr/share/applications/org.example.app.desktop || failed "desktop entry command"
root/usr/bin/org.example.app --exit-after-load --screenshot shot.png > run.log 2>&1 || { cat run.log; failed "the unpacked app did not run"; }
grep -q "Finished load of: file://$scratch/root/usr/lib/org.example.app/app/www/index.html" run.log || { cat run.log; failed "the unpacked app's page did not load"; }
[ -s shot.png ] || failed "no screenshot"

# Refusals: each names its field and leaves the output folder empty.
# In the copy bad/ of the app, FILE's text matching PATTERN becomes REPLACEMENT.
edited() {
  python3 - "$@" <<'PY'
import sys, re
path, pattern, replacement = sys.argv[1:4]
text = open(path).read()
open(path, 'w').write(re.sub(pattern, lambda m: m.group(1) + replacement + m.group(2), text))
PY
}
refused_naming() {
  local what=$1 field=$2
  if "$veyra" package bad --format deb --out refused > refused.log 2>&1; then failed "packaged with $what"; fi
  grep -q "$field" refused.log || failed "the refusal of $what does not name $field: $(cat refused.log)"
  [ -z "$(ls -A refused 2>/dev/null)" ] || failed "something written for $what: $(ls -A refused)"
}
refuse() {
  local key=$1 value=$2 field=$3
  rm -rf bad refused && cp -r app bad
  edited bad/Info.plist "(<key>$key</key><string>)[^<]*(</string>)" "$value"
  refused_naming "$key=$value" "$field"
}
refuse_author() {
  local email=$1 name=$2
  rm -rf bad refused && cp -r app bad
  edited bad/config.xml '(<author email=")[^"]*(")' "$email"
  edited bad/config.xml '(<author email="[^"]*">)[^<]*(</author>)' "$name"
  refused_naming "author $name <$email>" "config.xml's <author>"
}
refuse CFBundleIdentifier 'org example app' CFBundleIdentifier
refuse CFBundleIdentifier 'x' CFBundleIdentifier
refuse CFBundleShortVersionString 'one' CFBundleShortVersionString
refuse CFBundleShortVersionString '' CFBundleShortVersionString
refuse CFBundleDisplayName '' CFBundleDisplayName
refuse CFBundleDisplayName 'two&#10;lines' CFBundleDisplayName
refuse CFBundleIconFile 'missing.png' CFBundleIconFile
refuse CFBundleIconFile 'config.xml' CFBundleIconFile
refuse_author '' 'App Developer'
refuse_author 'developer@localhost' 'App Developer'
refuse_author 'developer@example.org' ''
refuse_author 'developer@example.org' 'Dev &lt;x&gt;'
echo "packaged, checked (lintian: $(command -v lintian >/dev/null && echo yes || echo not installed)), unpacked and run; twelve refusals named their fields"
