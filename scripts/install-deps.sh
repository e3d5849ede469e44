#!/usr/bin/env bash
# Installs the Debian packages the project builds and tests with, when any is missing.
#   scripts/install-deps.sh linux   # what the native Linux build needs (the main job)
#   scripts/install-deps.sh         # everything: the Linux build, the checks, the Windows build,
#                                   # GStreamer and the benchmark comparisons
set -euo pipefail

# One list per purpose.
# The native build of every Linux preset: the compiler, the libraries, the test and benchmark
# frameworks its presets configure, Python for the include-graph check the debug preset
# configures, and Aravis for the real-camera backend.
linux_build=(cmake ninja-build g++ pkg-config googletest libgtest-dev libgmock-dev
             libbenchmark-dev nlohmann-json3-dev libcli11-dev libpng-dev zlib1g-dev
             libmicrohttpd-dev python3 libaravis-dev libusb-1.0-0-dev)
# The checks of the test command: formatting, clang-tidy, the fuzz build, Aravis's own tools.
checks=(clang-format clang-tidy clang libclang-rt-14-dev aravis-tools aravis-tools-cli)
# The 32-bit Windows build, Wine, which runs its tests (needs the i386 architecture), and the
# tools that make its zip and installer.
windows=(g++-mingw-w64-i686 mingw-w64-tools wine wine32 nsis zip unzip)
# The GStreamer source element, its harness tests and the pipelines of its end-to-end tests (one
# in a network namespace of its own, whose loopback interface `ip` brings up).
gstreamer=(libgstreamer1.0-dev libgstreamer-plugins-base1.0-dev gstreamer1.0-tools
           gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav python3-gi
           iproute2)
# The comparison of two builds' benchmarks: the instructions counted by callgrind
# (bench/compare_builds.sh, bench/count_instructions.sh).
bench_tools=(valgrind)

case "${1:-all}" in
  linux) packages=("${linux_build[@]}") ;;
  all) packages=("${linux_build[@]}" "${checks[@]}" "${windows[@]}" "${gstreamer[@]}" "${bench_tools[@]}") ;;
  *)
    echo "usage: $0 [linux|all]" >&2
    exit 2
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# Only the Windows packages are 32-bit.
for package in "${missing[@]}"; do
  if [ "$package" = wine32 ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
done
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
