#!/usr/bin/env bash
# The main job: installs what is missing, builds the release tvnhost and module when they are
# not current, and runs tvnhost with the arguments given, on the simulated camera unless told
# otherwise. Everything but tvnhost's own output goes to standard error.
#   scripts/tvnhost.sh grab --frames 100 --out frames
set -uo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/linux-release"
log="$build/tvnhost-build.log"

"$root/scripts/install-deps.sh" linux >&2 || {
  echo "tvnhost.sh: installing the build dependencies failed" >&2
  exit 1
}

mkdir -p "$build"
if [ ! -f "$build/build.ninja" ]; then
  echo "tvnhost.sh: configuring the release build in build/linux-release" >&2
  if ! (cd "$root" && cmake --preset linux-release) >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "tvnhost.sh: configuring failed (the whole log: $log)" >&2
    exit 1
  fi
fi
if ! (cd "$root" && cmake --build --preset linux-release --target tvnhost TvnJAI) >"$log" 2>&1; then
  tail -n 40 "$log" >&2
  echo "tvnhost.sh: building failed (the whole log: $log)" >&2
  exit 1
fi
grep -q "no work to do" "$log" || echo "tvnhost.sh: built tvnhost and the module in build/linux-release" >&2

exec "$build/bin/tvnhost" "$@"
