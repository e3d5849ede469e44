#!/usr/bin/env bash
# The project's test command: installs what is missing, configures and builds every preset,
# runs every test natively, under the sanitizers and under Wine, and ends with one summary line.
# A second run rebuilds only what changed.
set -uo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh || { echo "installing the build dependencies failed"; exit 1; }

presets=(${TVN_PRESETS:-linux linux-asan linux-tsan linux-release linux-fuzz windows})
jobs=$(nproc)
passed=0
failed=0
broken=()
logs=build/logs
mkdir -p "$logs"

# The linux-asan test preset adds intercept_tls_get_addr=0: the runtime of GCC 13 and older
# mistakes a dynamic TLS block that malloc happens to place 16 bytes past a page boundary for
# one with an old glibc header, and the leak checker then dies reading it at exit (the test
# modules load the grabber module with dlopen, which gives it dynamic TLS).
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}

for preset in "${presets[@]}"; do
  echo "=== $preset: configure and build"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; } \
      > "$logs/build-$preset.log" 2>&1; then
    tail -n 60 "$logs/build-$preset.log"
    echo "=== $preset: build FAILED"
    broken+=("$preset")
    continue
  fi

  echo "=== $preset: test"
  ctest --preset "$preset" -j "$([ "$preset" = windows ] && echo 2 || echo "$jobs")" \
      2>&1 | tee "$logs/test-$preset.log" | grep -E '\*\*\*|tests passed, |^\s+[0-9]+ - '

  summary=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$logs/test-$preset.log" | tail -n 1)
  if [ -z "$summary" ]; then
    echo "=== $preset: no test summary"
    broken+=("$preset")
    continue
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
  bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$summary")
  passed=$((passed + total - bad))
  failed=$((failed + bad))
done

[ ${#broken[@]} -eq 0 ] || echo "presets that did not build or test: ${broken[*]}"
echo "total: $passed passed, $failed failed"
[ "$failed" -eq 0 ] && [ ${#broken[@]} -eq 0 ]
