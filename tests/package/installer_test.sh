#!/usr/bin/env bash
# The installer under Wine, run the way a deployment tool runs it: silent installations, the
# class and its type library registered with the installed path, tvnhost.exe of the
# installation grabbing from the simulated camera, an update over an earlier version, which
# stays in that one's folder (one whose name is not ASCII), a second installation over the
# first, a silent removal that leaves no file and no key but the user's settings, an
# installation without the optional parts, and a removal asked to take the settings too after
# the camera SDK the module links has gone.
set -u
setup=$1 earlier_setup=$2 version=$3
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

# Installs silently with the installer and the options given, which ends with `expected_code`
# (default 0); sets `folder` (Windows) and `unix` to the installation's folder.
install() {
  local installer=$1
  shift
  run_wine "$(winepath -w "$installer")" /S "$@" >"$scratch/setup.txt" 2>&1
  local code=$?
  [ "$code" -eq "${expected_code:-0}" ] ||
    fail "$(basename "$installer") $* ended with $code: $(cat "$scratch/setup.txt")"
  folder=$(registry_value "$PRODUCT_KEY" InstallDir)
  unix=$(unix_path "$folder")
}

# The installation of `expected_version` in `expected_folder` (a pattern, whose backslashes are
# the folders' own), after `when`.
expect_installed() {
  local expected_folder=$1 expected_version=$2 when=$3
  local pattern=${expected_folder//\\/\\\\}
  # shellcheck disable=SC2053
  [[ "$folder" == $pattern ]] || { fail "installed into '$folder' ($when)"; return; }
  local files
  files=$(cd "$unix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
  [ "$files" = "$INSTALLED_FILES" ] || fail "the installed files ($when) are:"$'\n'"$files"
  expect_registered "$folder\\TvnJAI.dll"
  [ "$(registry_value "$UNINSTALL_KEY" DisplayVersion)" = "$expected_version" ] ||
    fail "Add/Remove Programs shows another version than $expected_version ($when)"
  [ "$(registry_value "$UNINSTALL_KEY" UninstallString)" = "\"$folder\\uninstall.exe\"" ] ||
    fail "Add/Remove Programs has no uninstaller of $folder ($when)"
  [ "$(registry_value "$UNINSTALL_KEY" QuietUninstallString)" = "\"$folder\\uninstall.exe\" /S" ] ||
    fail "Add/Remove Programs has no silent uninstaller ($when)"
}

# The uninstaller copies itself away and returns at once: its work is done when the folder and
# the last key it removes are gone.
uninstall() {
  local last_key=$1
  shift
  run_wine "$folder\\uninstall.exe" /S "$@" >/dev/null 2>&1 || fail "the uninstaller failed"
  wait_for gone "$unix" "$last_key" || fail "the uninstaller left $unix or $last_key"
}

# /D= is read unquoted, and Wine quotes an argument with spaces: a name without one.
chosen='C:\Kamerasätze\TvnJAI'
install "$earlier_setup" "/D=$chosen"
expect_installed "$chosen" 0.9.0 "the earlier version"
[ -n "$(registry_mentions)" ] || fail "the registry check sees nothing of an installation"
expect_grab "$folder" 'C:\frames-earlier'
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "tvnhost saved no settings"

install "$setup"
expect_installed "$chosen" "$version" "the update"
expect_grab "$folder" 'C:\frames-update'
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "the settings did not outlast the update"

install "$setup"
expect_installed "$chosen" "$version" "the second installation"

uninstall 'HKLM\Software\Tavrin'
expect_nothing_registered "$SETTINGS_KEY"
registry_key_exists "HKCU\\$SETTINGS_KEY\\JAI" || fail "the uninstaller removed the settings"

# Without its optional parts, and so with no camera SDK at all, the module cannot be registered:
# the installation says so by its exit code, and can be removed all the same.
expected_code=2 install "$setup" /NOSIMULATEDCAMERA /NOGPS
files=$(cd "$unix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort)
[ "$files" = "$(grep -v -e TvnGpsTime.dll -e simulated-camera/ <<<"$INSTALLED_FILES")" ] ||
  fail "the installation without its optional parts holds:"$'\n'"$files"
! registry_key_exists "$CLASS_KEY" || fail "the class was registered with no camera SDK"
uninstall 'HKLM\Software\Tavrin'
expect_nothing_registered "$SETTINGS_KEY"

# Without the camera SDK the module cannot be loaded to unregister itself: its registration
# goes all the same.
install "$setup"
expect_installed 'C:\Program Files*\Tavrin\TvnJAI' "$version" "into Program Files"
rm -f "$unix/simulated-camera/Jai_Factory.dll"
uninstall 'HKCU\Software\Tavrin' /REMOVESETTINGS
[ ! -e "$(dirname "$unix")" ] || fail "the uninstaller left $(dirname "$unix")"
expect_nothing_registered

finish
