#!/usr/bin/env bash
# The names and contents of the Windows zip and installer: every file a user is told of, in its
# folder, the simulated camera SDK apart from the grabber, and one version in the names, the
# texts, the module's version resource and the installer's.
set -u
zip=$1 setup=$2 version=$3 module=$4
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# The value of the version resource's string `name` in a Windows program or library.
resource_version() {
  iconv -c -f UTF-16LE -t UTF-8 "$1" 2>/dev/null | grep -a -o "$2.\{1,3\}[0-9][0-9.]*" |
    head -n 1 | grep -a -o '[0-9][0-9.]*$'
}

[ "$(basename "$zip")" = "TvnJAI-$version-win32.zip" ] || fail "the zip is named $(basename "$zip")"
[ "$(basename "$setup")" = "TvnJAI-$version-setup.exe" ] ||
  fail "the installer is named $(basename "$setup")"

root=TvnJAI-$version-win32
expected="$root/
$root/NOTICE.txt
$root/README-Windows.txt
$root/TvnGpsTime.dll
$root/TvnJAI.dll
$root/docs/
$root/docs/simulated-camera.md
$root/docs/time-source.md
$root/docs/tvnhost.md
$root/simulated-camera/
$root/simulated-camera/Jai_Factory.dll
$root/tvnhost.exe"
listing=$(unzip -Z1 "$zip" | LC_ALL=C sort)
[ "$listing" = "$expected" ] || fail "the zip holds:"$'\n'"$listing"

unzip -p "$zip" "$root/TvnJAI.dll" | cmp -s - "$module" || fail "the zip's TvnJAI.dll is not the build's"
readme=$(unzip -p "$zip" "$root/README-Windows.txt")
grep -q "version $version" <<<"$readme" || fail "README-Windows.txt names another version"
[ "$(grep -c $'\r$' <<<"$readme")" -eq "$(wc -l <<<"$readme")" ] ||
  fail "README-Windows.txt has lines without Windows line ends"
for topic in regsvr32 "regsvr32 /u\|with /u" simulated-camera PATH HKEY_CURRENT_USER; do
  grep -q -- "$topic" <<<"$readme" || fail "README-Windows.txt does not tell of $topic"
done
unzip -p "$zip" "$root/NOTICE.txt" | grep -q "TvnJAI $version" ||
  fail "NOTICE.txt names another version"

[ "$(head -c 2 "$setup")" = MZ ] || fail "the installer is no Windows program"
[ "$(resource_version "$module" FileVersion)" = "$version" ] ||
  fail "the module's file version is $(resource_version "$module" FileVersion)"
[ "$(resource_version "$setup" ProductVersion)" = "$version" ] ||
  fail "the installer's product version is $(resource_version "$setup" ProductVersion)"

[ "$failures" -eq 0 ] && echo "all checks passed" && exit 0
exit 1
