#!/usr/bin/env bash
# A service written with `veyra plugin new`, from the installed kit alone (the install.kit
# fixture; the source and build folders out of sight): the skeleton builds with its own host,
# its test on the simulated platform passes, its page reaches the service in that host, and the
# app's package ships that host. A
# second skeleton whose class takes a built-in service's name builds too, and its host refuses
# to start, naming the class.
set -euo pipefail
source_dir=$1 build_dir=$2 prefix=$3
scratch=$(mktemp -d /tmp/veyra-plugin-XXXXXX)
trap 'rm -rf "$scratch"' EXIT

cat > "$scratch/story.sh" <<STORY
set -euo pipefail
cd "$scratch"
build() {
  cmake -S "\$1" -B "\$1/build" -DCMAKE_PREFIX_PATH="$prefix" > "\$1.log" 2>&1 &&
    cmake --build "\$1/build" -j 4 >> "\$1.log" 2>&1 || { cat "\$1.log"; exit 1; }
}
"$prefix/bin/veyra" plugin new Greeter >/dev/null
build Greeter
ctest --test-dir Greeter/build --output-on-failure > tests.log 2>&1 || { cat tests.log; exit 1; }
grep -q "100% tests passed" tests.log
Greeter/build/bin/greeter-host run Greeter/app --exit-after-load --screenshot shot.png > run.log 2>&1 || { cat run.log; exit 1; }
grep -q "Greeter answered: Hello from the page" run.log || { echo "the page got no answer from the service"; cat run.log; exit 1; }
# Its help speaks of the command the user typed.
Greeter/build/bin/greeter-host --help | grep -q "^usage: greeter-host COMMAND" || { echo "the host's help names another program"; exit 1; }
# The app's package ships the app's own host, with its extension.
Greeter/build/bin/greeter-host package Greeter/app --format deb --out dist > package.log 2>&1 || { cat package.log; exit 1; }
dpkg-deb -x dist/*.deb unpacked
shipped=\$(echo unpacked/usr/lib/*/)
"\$shipped/bin/veyra" run "\$shipped/app" --exit-after-load --screenshot shipped.png > shipped.log 2>&1 || { cat shipped.log; exit 1; }
grep -q "Greeter answered: Hello from the page" shipped.log || { echo "the packaged host lacks the service"; cat shipped.log; exit 1; }

"$prefix/bin/veyra" plugin new Sharing >/dev/null
build Sharing
status=0
Sharing/build/bin/sharing-host --version > taken.log 2>&1 || status=\$?
test "\$status" = 1 || { echo "a host with a taken class name started (status \$status)"; cat taken.log; exit 1; }
grep -q "The service class name 'Sharing' is registered twice" taken.log || { cat taken.log; exit 1; }
echo "the skeleton built against the kit, its tests passed, its page reached it and its package holds its host; a taken class name was refused"
STORY

bash "$source_dir/tests/install/out_of_sight.sh" "$source_dir" "$build_dir" "$scratch/story.sh"
