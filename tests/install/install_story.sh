#!/usr/bin/env bash
# The installed host, with the source and build folders out of sight: from the prefix the kit
# was installed into (the install.kit fixture) an app is created and run (its page reaches a
# service over the request path, which needs the web-process extension), and a program is built
# against the kit with find_package(Veyra) and with pkg-config. The installed guides are where the
# help says, and the program names no folder of the build machine.
set -euo pipefail
source_dir=$1 build_dir=$2 prefix=$3
scratch=$(mktemp -d /tmp/veyra-install-XXXXXX)
trap 'rm -rf "$scratch"' EXIT
cp -r "$source_dir/tests/install/kit-user" "$scratch/kit-user"

cat > "$scratch/story.sh" <<STORY
set -euo pipefail
cd "$scratch"
"$prefix/bin/veyra" create app >/dev/null
cat > app/www/index.html <<'PAGE'
<!DOCTYPE html><html><head><script src="veyra.js"></script></head><body><script>
document.addEventListener('deviceready', function () {
  veyra.setBridgeMode('exec');
  veyra.appVersion.getPackageName().then(function (name) { console.log('answered over the exec path: ' + name); });
});
</script></body></html>
PAGE
"$prefix/bin/veyra" run app --exit-after-load --screenshot shot.png > run.log 2>&1 || { cat run.log; exit 1; }
grep -q "answered over the exec path: org.example.app" run.log || { echo "the page got no answer"; cat run.log; exit 1; }
if grep -q "extension did not answer" run.log; then cat run.log; exit 1; fi
test -s shot.png

# The guides the help points at are installed, and the help names them and the real prefix.
"$prefix/bin/veyra" help plugin | grep -qF "See $prefix/share/doc/veyra/docs/plugins.md." || { echo "help plugin points elsewhere"; exit 1; }
test -s "$prefix/share/doc/veyra/docs/plugins.md" && test -s "$prefix/share/doc/veyra/examples/clipboard-plugin/CMakeLists.txt"
"$prefix/bin/veyra" plugin new Greeter > plugin.log
grep -qF -- "-DCMAKE_PREFIX_PATH=$prefix " plugin.log || { echo "plugin new names no real prefix"; cat plugin.log; exit 1; }

cmake -S kit-user -B kit-cmake -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
cmake --build kit-cmake >/dev/null
test "\$(kit-cmake/kit_user)" = '"from the kit" example.org'
c++ -o kit-pc kit-user/main.cpp \$(PKG_CONFIG_PATH="$prefix/lib/pkgconfig" pkg-config --cflags --libs veyra)
test "\$(./kit-pc)" = '"from the kit" example.org'
echo "the installed host ran an app, and the kit built with CMake and with pkg-config"
STORY

# The installed program's texts name no folder of the machine that built it.
if readelf -p .rodata "$prefix/bin/veyra" | grep -qF "$source_dir/"; then
  echo "the installed program's texts name the source folder:"; readelf -p .rodata "$prefix/bin/veyra" | grep -F "$source_dir/" | head; exit 1
fi

bash "$source_dir/tests/install/out_of_sight.sh" "$source_dir" "$build_dir" "$scratch/story.sh"
