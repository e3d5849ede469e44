#!/usr/bin/env bash
# package_prefix.sh start|stop: the Wine prefix WINEPREFIX of the package tests, made anew with
# its own persistent server on start, and its server stopped and the prefix removed on stop.
set -u
here=$(cd "$(dirname "$0")/../.." && pwd)
: "${WINEPREFIX:?must name the prefix of the package tests}"
case "${1:-}" in
  start)
    "$here/scripts/wine-session.sh" stop
    rm -rf "$WINEPREFIX"
    exec "$here/scripts/wine-session.sh" start
    ;;
  stop)
    "$here/scripts/wine-session.sh" stop
    rm -rf "$WINEPREFIX"
    ;;
  *) echo "usage: $0 start|stop" >&2; exit 2 ;;
esac
