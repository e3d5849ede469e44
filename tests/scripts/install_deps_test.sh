#!/usr/bin/env bash
# scripts/install-deps.sh on a machine that has nothing installed, with the package tools
# replaced by recorders: `linux` asks for the Linux build's packages only (no Windows tools, no
# i386 architecture), no argument for everything.
set -euo pipefail
script="$(cd "$(dirname "$0")/../.." && pwd)/scripts/install-deps.sh"
fake="$(mktemp -d)"
trap 'rm -rf "$fake"' EXIT

for tool in apt-get dpkg sudo; do
  cat >"$fake/$tool" <<TOOL
#!/usr/bin/env bash
echo "$tool \$*" >>"$fake/calls"
[ "$tool" = sudo ] && exec "\$@"
exit 0
TOOL
done
printf '#!/usr/bin/env bash\nexit 1\n' >"$fake/dpkg-query"  # nothing is installed
chmod +x "$fake"/*

failures=0
check() {  # check ARGUMENT WANTED UNWANTED...: the calls name WANTED and none of UNWANTED
  local argument=$1 wanted=$2
  shift 2
  rm -f "$fake/calls"
  PATH="$fake:$PATH" "$script" $argument >/dev/null
  if ! grep -qw -- "$wanted" "$fake/calls"; then
    echo "install-deps.sh $argument: no $wanted in: $(cat "$fake/calls")"
    failures=$((failures + 1))
  fi
  for unwanted in "$@"; do
    if grep -qw -- "$unwanted" "$fake/calls"; then
      echo "install-deps.sh $argument: asked for $unwanted"
      failures=$((failures + 1))
    fi
  done
}

check linux libcli11-dev wine wine32 g++-mingw-w64-i686 clang-tidy --add-architecture
check linux python3 wine
check "" wine32 nothing-unwanted
check "" --add-architecture nothing-unwanted
check "" clang-format nothing-unwanted

if PATH="$fake:$PATH" "$script" bogus 2>/dev/null; then
  echo "install-deps.sh bogus: succeeded"
  failures=$((failures + 1))
fi
[ "$failures" -eq 0 ] && echo "install-deps.sh: every case passed"
[ "$failures" -eq 0 ]
