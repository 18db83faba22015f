#!/usr/bin/env bash
# The example service from outside the tree (examples/clipboard-plugin), from the installed kit
# alone (the install.kit fixture; the source and build folders out of sight): it builds with
# its host, its tests pass, and under a virtual display of the story's own its page reads the
# text that the story put on the X clipboard, and writes one that the story reads back.
set -euo pipefail
source_dir=$1 build_dir=$2 prefix=$3
scratch=$(mktemp -d /tmp/veyra-clipboard-XXXXXX)
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid"; rm -rf "$scratch"' EXIT
cp -r "$source_dir/examples/clipboard-plugin" "$scratch/clipboard-plugin"

# The display is started here, outside the hidden view, and lives until the story ends.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3> "$scratch/display" 2> "$scratch/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
export DISPLAY=:$(cat "$scratch/display")

cat > "$scratch/story.sh" <<STORY
set -euo pipefail
cd "$scratch/clipboard-plugin"
{ cmake -S . -B build -DCMAKE_PREFIX_PATH="$prefix" && cmake --build build -j 4; } > build.log 2>&1 || { cat build.log; exit 1; }
ctest --test-dir build --output-on-failure > tests.log 2>&1 || { cat tests.log; exit 1; }
grep -q "100% tests passed" tests.log
# xclip keeps serving the text from the background until another client takes the clipboard.
printf 'put there by the story' | xclip -selection clipboard -i >/dev/null 2>&1
build/bin/clipboard-host run build/app --exit-after-load --screenshot shot.png > run.log 2>&1 || { cat run.log; exit 1; }
grep -qx "clipboard read: put there by the story" run.log || { echo "the page did not read the clipboard's text"; cat run.log; exit 1; }
# A URL handed to the app has its page write the clipboard; the text is read while the app,
# the clipboard's owner now, still runs.
build/bin/clipboard-host run build/app 'clipboard:copy?text=written%20by%20the%20page' --exit-after 20 > write.log 2>&1 &
host=\$!
for _ in \$(seq 150); do grep -q "clipboard written:" write.log && break; sleep 0.1; done
grep -qx "clipboard written: written by the page" write.log || { echo "the page did not write the clipboard"; cat write.log; exit 1; }
copied=\$(xclip -selection clipboard -o)
kill \$host; wait \$host || true
test "\$copied" = "written by the page" || { echo "the clipboard holds '\$copied'"; exit 1; }
echo "the example built against the kit, its tests passed and its page read and wrote the X clipboard"
STORY

bash "$source_dir/tests/install/out_of_sight.sh" "$source_dir" "$build_dir" "$scratch/story.sh"
