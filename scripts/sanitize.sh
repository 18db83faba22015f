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
  seeds=()
  if [ -d "fuzz/corpus/$name" ]; then
    cp -r "fuzz/corpus/$name/." "$corpus/"
    seeds=("fuzz/corpus/$name"/*)
  fi
  # Each seed once by itself first, so that the log says what each costs (libFuzzer's
  # "Executed ... in N ms"), under the same bounds as the run that follows.
  limits=(-rss_limit_mb=2048 -timeout=10)
  { if [ ${#seeds[@]} -gt 0 ]; then "$f" "${limits[@]}" "${seeds[@]}"; fi &&
      "$f" "$corpus" -max_total_time="$fuzz_seconds" "${limits[@]}"; } >"build/fuzz/$name.log" 2>&1 &
  pids+=("$!:$name")
done
for entry in "${pids[@]}"; do
  pid=${entry%%:*}; name=${entry#*:}
  found=0
  wait "$pid" || found=1
  slowest=$(sed -n 's/^Executed \(.*\) in \([0-9]*\) ms$/\2 ms (\1)/p' "build/fuzz/$name.log" | sort -n | tail -1)
  if [ "$found" = 0 ]; then echo "fuzz $name: no finding${slowest:+, slowest seed $slowest}"
  else echo "fuzz $name: FINDING"; tail -40 "build/fuzz/$name.log"; status=1; fi
done
exit $status
