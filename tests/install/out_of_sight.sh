#!/usr/bin/env bash
# Runs STORY (a bash script) with the source and build folders out of sight, so that all it uses
# comes from the installed kit: each folder is covered by an empty one (the build first: it may
# lie inside the sources) in a mount namespace of this run's own.
set -euo pipefail
source_dir=$1 build_dir=$2 story=$3
if ! unshare -rm true 2>/dev/null; then
  echo "no user namespaces here: the folders cannot be hidden" >&2
  exit 1
fi
exec unshare -rm bash -c '
  mount -t tmpfs none "$2" && mount -t tmpfs none "$1"
  for hidden in "$1" "$2"; do
    if [ -e "$hidden/CMakeLists.txt" ] || [ -e "$hidden/CMakeCache.txt" ]; then echo "still in sight: $hidden"; exit 1; fi
  done
  exec bash "$3"' sight "$source_dir" "$build_dir" "$story"
