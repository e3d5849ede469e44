#!/usr/bin/env bash
# The zip under Wine, used as its README tells: unpacked into a folder of the user's (here one
# whose name is not ASCII), registered with regsvr32 with the simulated camera SDK's folder on
# PATH, tvnhost.exe of the folder grabbing from the simulated camera, and unregistered with
# regsvr32 /u, which leaves no key of the class or its type library.
set -u
zip=$1
source "$(dirname "$0")/wine_package.sh"

parent='C:\Grabbers für Tests'
unix_parent=$(unix_path "$parent")
mkdir -p "$unix_parent"
unzip -q "$zip" -d "$unix_parent" || fail "the zip cannot be unpacked"
folder="$parent\\$(basename "$zip" .zip)"
module="$folder\\TvnJAI.dll"

regsvr32() {
  WINEPATH="$folder\\simulated-camera" run_wine regsvr32 /s "$@" >/dev/null 2>&1
}

[ -z "$(registry_mentions)" ] || fail "the prefix knows the product before the registration"
regsvr32 "$module" || fail "regsvr32 did not register $module"
expect_registered "$module"
expect_grab "$folder" 'C:\frames-zip'

regsvr32 /u "$module" || fail "regsvr32 /u did not unregister $module"
expect_nothing_registered 'Software\Tavrin\tvnhost'
rm -rf "$unix_parent"

finish
