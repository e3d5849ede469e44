#!/usr/bin/env bash
# Instructions per call of the operations that the settings and grab-loop benchmarks time, in
# two builds, counted by callgrind, so that a difference of a per cent shows whatever the
# machine's load: the settings rebuild, the card's construction (Load), one change through each
# host interface, and per frame of the grab loop the stream thread's commit and the host's
# queueing (the loop's waits are left out: under load they spin for however long the other
# threads take). Prints each count, the ratio after / before, and the allocations per call.
#
#   bench/count_instructions.sh BEFORE_BIN AFTER_BIN
#
# BEFORE_BIN and AFTER_BIN are the bin folders of two linux-release builds with settings_bench
# and grab_loop_bench. Needs valgrind. The callgrind outputs go to a temporary folder, removed
# at the end; set TVN_KEEP_CALLGRIND=folder to keep them for callgrind_annotate.
set -euo pipefail

if [ $# -ne 2 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
before=$1
after=$2
for bin in "$before" "$after"; do
    for program in settings_bench grab_loop_bench; do
        [ -x "$bin/$program" ] || { echo "no $bin/$program" >&2; exit 2; }
    done
done

output=${TVN_KEEP_CALLGRIND:-$(mktemp -d)}
mkdir -p "$output"
[ -z "${TVN_KEEP_CALLGRIND:-}" ] && trap 'rm -rf "$output"' EXIT

# Program, benchmark filter, its minimum time, then the function whose calls are counted
# (callgrind's toggle pattern). A minimum time of 0 runs the benchmark for one iteration, so
# that both builds make the same calls (the first change of a setting costs more than the next);
# the grab loop's counts are averages over the frames of a longer run.
measures=(
    "settings_bench|BM_RebuildSettings|0|CJAICard::RebuildSettings()"
    "settings_bench|BM_Load|0|CJAICard::CJAICard(*"
    "settings_bench|BM_HostChange/advanced_page:0|0|CSettingInterface::SetCurrentChoice(*"
    "settings_bench|BM_HostChange/advanced_page:1|0|CAdvanceSettingsInterface::SetIntegerValue(*"
    "grab_loop_bench|BM_GrabberLoop/minimal_fill:1|0.05|CTripleList::CommitFilledBuffer()"
    "grab_loop_bench|BM_GrabberLoop/minimal_fill:1|0.05|CJAICard::QueueNextBuffer()"
)

# Instructions and allocations (calls of operator new) per call of the function: its inclusive
# counts over the number of its calls, printed as "instructions allocations".
count() {
    local program=$1 filter=$2 min_time=$3 function=$4 file=$5
    valgrind --tool=callgrind --callgrind-out-file="$file" --toggle-collect="$function" \
        "$program" --benchmark_filter="$filter" --benchmark_min_time="$min_time" \
        >"$file.log" 2>&1
    callgrind_annotate --tree=caller --inclusive=yes --threshold=100 "$file" 2>/dev/null |
        python3 -c '
import re, sys
lines = sys.stdin.read().splitlines()

# The inclusive count of the function named and the calls of it, summed over the "<" lines of
# its callers above it.
def cost_and_calls(name):
    for i, line in enumerate(lines):
        if re.match(r"^\s*[\d,]+ \([^)]*\)\s+\*\s", line) and ":" + name in line:
            calls = 0
            j = i - 1
            while j >= 0 and "<" in lines[j]:
                found = re.search(r"\(([\d,]+)x\)", lines[j])
                calls += int(found.group(1).replace(",", "")) if found else 0
                j -= 1
            return int(line.split()[0].replace(",", "")), calls
    return 0, 0

total, calls = cost_and_calls(sys.argv[1].rstrip("*"))
_, allocations = cost_and_calls("operator new(unsigned long)")
if calls:
    print(round(total / calls), f"{allocations / calls:.1f}")
else:
    print("- -")
' "$function"
}

printf '%-30s %-26s %11s %11s %7s %9s %9s\n' benchmark 'per call of' 'instr. before' after ratio \
    'allocs before' after
for measure in "${measures[@]}"; do
    IFS='|' read -r program filter min_time function <<<"$measure"
    name=$(printf '%s' "$filter.$function" | tr -c 'A-Za-z0-9_.' '_')
    read -r b b_allocations < <(count "$before/$program" "$filter" "$min_time" "$function" \
        "$output/before.$name.out")
    read -r a a_allocations < <(count "$after/$program" "$filter" "$min_time" "$function" \
        "$output/after.$name.out")
    ratio=$(python3 -c "print(f'{$a / $b:.4f}')" 2>/dev/null || echo -)
    label=${function%%(*}
    printf '%-30s %-26s %11s %11s %7s %9s %9s\n' "$filter" "${label##*::}" "$b" "$a" "$ratio" \
        "$b_allocations" "$a_allocations"
done
