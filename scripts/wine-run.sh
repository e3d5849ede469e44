#!/usr/bin/env bash
# wine-run.sh PROGRAM [ARGUMENTS...]: runs a Windows program of the cross build under Wine.
# CTest uses it as the cross-compiling emulator and passes the build folder's own prefix in
# WINEPREFIX. Unset, the prefix is that of the build folder whose bin/ holds the program, else
# that of the windows preset's folder.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
if [ -z "${WINEPREFIX:-}" ]; then
  build=$(cd "$(dirname "${1:-.}")/.." 2>/dev/null && pwd)
  if [ -n "$build" ] && [ -f "$build/CMakeCache.txt" ]; then
    export WINEPREFIX=$build/wine-prefix
  else
    export WINEPREFIX=$here/build/windows/wine-prefix
  fi
fi
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
exec wine "$@"
