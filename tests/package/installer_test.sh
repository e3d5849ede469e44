#!/usr/bin/env bash
# The installer under Wine, run the way a deployment tool runs it: a silent installation into
# Program Files, the class and its type library registered with the installed path, tvnhost.exe
# of the installation grabbing from the simulated camera, a second installation over the first,
# a silent removal that leaves no file and no key but the user's settings, and a removal asked
# to take the settings too after the camera SDK the module links has gone.
set -u
setup=$1
source "$(dirname "$0")/wine_package.sh"

readonly PRODUCT_KEY='HKLM\Software\Tavrin\TvnJAI'
readonly UNINSTALL_KEY='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\TvnJAI'
readonly SETTINGS_KEY='Software\Tavrin\tvnhost'
readonly INSTALLED_FILES='NOTICE.txt
README-Windows.txt
TvnGpsTime.dll
TvnJAI.dll
docs/simulated-camera.md
docs/time-source.md
docs/tvnhost.md
simulated-camera/Jai_Factory.dll
tvnhost.exe
uninstall.exe'

[ -z "$(registry_mentions)" ] || fail "the new prefix already knows the product"

# Installs silently; sets `folder` (Windows) and `unix` to the installation's folder.
install() {
  run_wine "$(winepath -w "$setup")" /S >"$scratch/setup.txt" 2>&1 ||
    fail "the installer failed ($1): $(cat "$scratch/setup.txt")"
  folder=$(registry_value "$PRODUCT_KEY" InstallDir)
  unix=$(unix_path "$folder")
}

expect_installed() {
  case "$folder" in
    'C:\Program Files'*'\Tavrin\TvnJAI') ;;
    *) fail "installed into '$folder', not below Program Files ($1)"; return ;;
  esac
  local files
  files=$(cd "$unix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$files" = "$INSTALLED_FILES" ] || fail "the installed files ($1) are:"$'\n'"$files"
  expect_registered "$folder\\TvnJAI.dll"
  [ "$(registry_value "$UNINSTALL_KEY" UninstallString)" = "\"$folder\\uninstall.exe\"" ] ||
    fail "Add/Remove Programs has no uninstaller of $folder ($1)"
  [ "$(registry_value "$UNINSTALL_KEY" QuietUninstallString)" = "\"$folder\\uninstall.exe\" /S" ] ||
    fail "Add/Remove Programs has no silent uninstaller ($1)"
}

# The uninstaller copies itself away and returns at once: its work is done when the folder and
# the last key it removes are gone.
uninstall() {
  local last_key=$1
  shift
  run_wine "$folder\\uninstall.exe" /S "$@" >/dev/null 2>&1 || fail "the uninstaller failed"
  wait_for gone "$unix" "$last_key" || fail "the uninstaller left $unix or $last_key"
  [ ! -e "$(dirname "$unix")" ] || fail "the uninstaller left $(dirname "$unix")"
}

install "the first"
expect_installed "the first"
[ -n "$(registry_mentions)" ] || fail "the registry check sees nothing of an installation"
expect_grab "$folder" 'C:\frames-first'
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "tvnhost saved no settings"

install "over the first"
expect_installed "over the first"
expect_grab "$folder" 'C:\frames-second'
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "the settings did not outlast the update"

uninstall 'HKLM\Software\Tavrin'
expect_nothing_registered "$SETTINGS_KEY"
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "the uninstaller removed the settings"

# Without the camera SDK the module cannot be loaded to unregister itself: its registration
# goes all the same.
install "again"
rm -f "$unix/simulated-camera/Jai_Factory.dll"
uninstall 'HKCU\Software\Tavrin' /REMOVESETTINGS
expect_nothing_registered

finish
