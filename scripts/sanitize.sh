#!/usr/bin/env bash
# The sanitizer builds: every test under AddressSanitizer+UndefinedBehaviorSanitizer (the
# WebKitGTK stories too, with the web-process extension checked inside the engine's web
# processes), the threaded stories and the request broker's threads under ThreadSanitizer
# (the engine's own threads are not instrumented, so its stories stay out of that build), and
# a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
jobs=$(nproc)
fuzz_seconds=${VYR_FUZZ_SECONDS:-20}

cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 LSAN_OPTIONS="suppressions=$PWD/scripts/lsan.supp" ctest --preset asan -j "$jobs"

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$jobs" --target vyr_thread_tests vyr_gtk_tests
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j "$jobs" -L threads
TSAN_OPTIONS=halt_on_error=1 ctest --preset tsan -j "$jobs" -R '^RequestBrokerTest\.'

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
status=0
pids=()
for f in build/fuzz/fuzz/fuzz_*; do
  [ -x "$f" ] || continue
  name=$(basename "$f")
  corpus=$(mktemp -d)
  [ -d "fuzz/corpus/$name" ] && cp -r "fuzz/corpus/$name/." "$corpus/"
  # The HEVC decoder under libheif allocates for the coded size a file's parameter sets declare,
  # up to its own bound (about 1.6 GB for the crafted seed heif-coded-far-larger), before the
  # host can refuse the picture for not being the size its header says; with the sanitizer's
  # own memory that passes 2 GB. Refusing it before decoding would need reading those
  # parameter sets ourselves.
  rss=2048
  [ "$name" = fuzz_picture_decode ] && rss=4096
  "$f" "$corpus" -max_total_time="$fuzz_seconds" -rss_limit_mb="$rss" -timeout=10 >"build/fuzz/$name.log" 2>&1 &
  pids+=("$!:$name")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  if wait "$pid"; then echo "fuzz $name: no finding"; else echo "fuzz $name: FINDING"; tail -40 "build/fuzz/$name.log"; status=1; fi
done
exit $status
