#!/usr/bin/env bash
# tvnjaisrc on the Aravis backend (the sdk property), against Aravis's fake GigE Vision camera,
# in a private network namespace: its loopback interface is this test's alone, so no other fake
# camera answers there and the test needs no turn. Without the right to make one: skipped (77).
# Usage: aravis_namespace_test.sh BIN_FOLDER
set -euo pipefail
bin=$1
if ! unshare -n true 2>/dev/null || ! command -v ip >/dev/null; then
  echo "no private network namespace here (it needs root and ip): skipped"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
export bin out
unshare -n bash -euo pipefail -c '
  ip link set lo up
  arv-fake-gv-camera-0.8 -i lo -s GV01 >"$out/fake.log" 2>&1 &
  fake=$!
  trap "kill $fake" EXIT
  # The camera answers discovery once it runs.
  for _ in $(seq 1 200); do
    arv-tool-0.8 2>/dev/null | grep -q GV01 && break
  done
  GST_PLUGIN_PATH="$bin/gstreamer-1.0" TVN_REGISTRY="$out/registry" \
    gst-launch-1.0 -q tvnjaisrc sdk="$bin/aravis/libJai_Factory.so" num-buffers=20 ! pngenc ! \
    multifilesink location="$out/frame_%04d.png"
'
count=$(find "$out" -name "frame_*.png" | wc -l)
# Width and height from the PNG's header chunk.
size=$(od -An -tu4 --endian=big -j16 -N8 "$out/frame_0000.png" | xargs)
echo "$count PNG files of $size"
# The fake camera's sensor, not the simulated camera's 1024 x 768.
[[ $count -eq 20 && $size == "2048 2048" ]]
