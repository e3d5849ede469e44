# Helpers of the package tests, sourced by them: running Windows programs in the package tests'
# Wine prefix, reading its registry, and the checks the installer's and the zip's tests share.
# A failed check prints why and counts; the test ends with `finish`.
set -u
export WINEDEBUG=-all
# Wine reads the command line's and the file names' characters in the locale's character set.
export LC_ALL=C.UTF-8
export WINEDLLOVERRIDES=mscoree,mshtml=
: "${WINEPREFIX:?must name the prefix of the package tests}"

readonly CLASS_KEY='HKCR\CLSID\{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}'
readonly TYPELIB_KEY='HKCR\TypeLib\{A10B361F-262C-4F74-AA59-30BB33CA1B4E}'
# Whatever mentions the product, its class, its type library or its interface.
readonly PRODUCT_PATTERN='tavrin|tvnjai|7C620B64-AE2C-4AD4-A687-DD6C64D3B097|A10B361F-262C-4F74-AA59-30BB33CA1B4E|E7ACA19C-53CA-4CE4-81A2-FF7959627469'

failures=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

finish() {
  [ "$failures" -eq 0 ] && echo "all checks passed" && exit 0
  echo "$failures checks failed" >&2
  exit 1
}

# A Windows program, its output on ours; standard input closed so that nothing waits on it.
run_wine() {
  wine "$@" </dev/null
}

# The Unix path of a Windows path of the prefix.
unix_path() {
  winepath -u "$1" 2>/dev/null
}

# The data of a string value of `key` (the default value without a name), or nothing. Read from
# an export, which is UTF-16: what reg query prints is in a code page that loses characters.
registry_value() {
  local key=$1 name=${2:-}
  local file="$scratch/value.reg"
  rm -f "$file"
  run_wine reg export "$key" "$(winepath -w "$file")" /y >/dev/null 2>&1 || return 0
  local wanted=@
  [ -n "$name" ] && wanted="\"$name\""
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | WANTED="$wanted=\"" awk '
    /^\[/ { sections++ }
    sections == 1 && index($0, ENVIRON["WANTED"]) == 1 {
      value = substr($0, length(ENVIRON["WANTED"]) + 1)
      sub(/"$/, "", value)
      gsub(/\\\\/, "\001", value); gsub(/\\"/, "\"", value); gsub(/\001/, "\\", value)
      print value
      exit
    }'
}

registry_key_exists() {
  run_wine reg query "$1" >/dev/null 2>&1
}

# Every line of the machine's registry (the classes root included) and of the user's that
# mentions the product, except the user's settings in and below `kept_user_key` (and the keys
# that hold it), when given.
registry_mentions() {
  local kept_user_key=${1:-}
  run_wine reg export HKLM "$(winepath -w "$scratch/machine.reg")" /y >/dev/null 2>&1 ||
    fail "the machine's registry cannot be exported"
  run_wine reg export HKCU "$(winepath -w "$scratch/user.reg")" /y >/dev/null 2>&1 ||
    fail "the user's registry cannot be exported"
  iconv -f UTF-16 -t UTF-8 "$scratch/machine.reg" | tr -d '\r' | grep -i -E "$PRODUCT_PATTERN"
  if [ -n "$kept_user_key" ]; then
    iconv -f UTF-16 -t UTF-8 "$scratch/user.reg" | tr -d '\r' |
      KEPT="[HKEY_CURRENT_USER\\$kept_user_key" awk '
        /^\[/ {
          key = tolower(substr($0, 1, length($0) - 1)); kept = tolower(ENVIRON["KEPT"])
          inside = index(key, kept) == 1 || index(kept, key "\\") == 1
        }
        !inside' | grep -i -E "$PRODUCT_PATTERN"
  else
    iconv -f UTF-16 -t UTF-8 "$scratch/user.reg" | tr -d '\r' | grep -i -E "$PRODUCT_PATTERN"
  fi
}

# The class, both ProgIDs and the type library name the module at `module` (a Windows path).
expect_registered() {
  local module=$1
  local server
  server=$(registry_value "$CLASS_KEY\\InprocServer32")
  [ "$server" = "$module" ] || fail "the class's server is '$server', not '$module'"
  [ "$(registry_value "$CLASS_KEY\\InprocServer32" ThreadingModel)" = Apartment ] ||
    fail "the class's threading model is not Apartment"
  [ "$(registry_value "$CLASS_KEY\\ProgID")" = JAI.TavrinJAI.1 ] ||
    fail "the class names no ProgID JAI.TavrinJAI.1"
  [ "$(registry_value 'HKCR\JAI.TavrinJAI.1\CLSID')" = '{7C620B64-AE2C-4AD4-A687-DD6C64D3B097}' ] ||
    fail "the ProgID JAI.TavrinJAI.1 names another class"
  [ "$(registry_value 'HKCR\JAI.TavrinJAI\CurVer')" = JAI.TavrinJAI.1 ] ||
    fail "the ProgID JAI.TavrinJAI names another current version"
  local library
  library=$(registry_value "$TYPELIB_KEY\\1.0\\409\\win32")
  [ "$library" = "$module" ] || fail "the type library is '$library', not '$module'"
}

# No key or value of the class, its type library or the product, in the machine's registry
# or the user's (but for the user's settings below `kept_user_key`, when given).
expect_nothing_registered() {
  local left
  left=$(registry_mentions "${1:-}")
  [ -z "$left" ] || fail "the registry still holds:"$'\n'"$left"
}

# tvnhost.exe of `folder` (a Windows path) creates the grabber through the registered class and
# grabs 25 frames from the simulated camera SDK, which it finds on PATH, into the new folder
# `out` (a Windows path).
expect_grab() {
  local folder=$1 out=$2
  local path="$folder\\simulated-camera"
  WINEPATH=$path run_wine "$folder\\tvnhost.exe" info >"$scratch/info.txt" 2>&1
  grep -q "the registered class JAI.TavrinJAI.1" "$scratch/info.txt" ||
    fail "tvnhost.exe of $folder did not use the registered class: $(cat "$scratch/info.txt")"
  WINEPATH=$path run_wine "$folder\\tvnhost.exe" grab --frames 25 --out "$out" \
    --progress none >"$scratch/grab.txt" 2>&1 ||
    fail "tvnhost.exe of $folder did not grab: $(cat "$scratch/grab.txt")"
  local images
  images=$(find "$(unix_path "$out")" -name 'frame_*.png' 2>/dev/null | wc -l)
  [ "$images" -eq 25 ] || fail "tvnhost.exe of $folder wrote $images images, not 25"
}

# Waits a bounded time (a minute) until the command given succeeds; an uninstaller that runs
# from a copy of itself returns before its work is done.
wait_for() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.2
  done
  "$@"
}

# Whether `path` (a Unix path) is gone, and `key` too when given.
gone() {
  local path=$1 key=${2:-}
  [ ! -e "$path" ] || return 1
  [ -z "$key" ] || ! registry_key_exists "$key"
}
