#!/usr/bin/env bash
# Instructions per call of the settings benchmark's timed operations in two builds, counted by
# callgrind, so that a difference of a few per cent shows whatever the machine's load: the
# settings rebuild, the card's construction (Load), and one change through each host
# interface. Prints each count and the ratio after / before.
#
#   bench/settings_instructions.sh BEFORE_BIN AFTER_BIN
#
# BEFORE_BIN and AFTER_BIN are the bin folders of two linux-release builds with settings_bench.
# Needs valgrind. The counted function's callgrind output is kept in a temporary folder and
# removed at the end; set TVN_KEEP_CALLGRIND=folder to keep it for callgrind_annotate.
set -euo pipefail

if [ $# -ne 2 ]; then
    sed -n '2,11p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
command -v valgrind >/dev/null || { echo "valgrind is not installed" >&2; exit 2; }
before=$1
after=$2
for bin in "$before" "$after"; do
    [ -x "$bin/settings_bench" ] || { echo "no $bin/settings_bench" >&2; exit 2; }
done

output=${TVN_KEEP_CALLGRIND:-$(mktemp -d)}
mkdir -p "$output"
[ -z "${TVN_KEEP_CALLGRIND:-}" ] && trap 'rm -rf "$output"' EXIT

# Benchmark filter, then the function whose calls are counted (callgrind's toggle pattern).
measures=(
    "BM_RebuildSettings|CJAICard::RebuildSettings()"
    "BM_Load|CJAICard::CJAICard(*"
    "BM_HostChange/advanced_page:0|CSettingInterface::SetCurrentChoice(*"
    "BM_HostChange/advanced_page:1|CAdvanceSettingsInterface::SetIntegerValue(*"
)

# Instructions per call of the function: its inclusive count over the number of its calls.
count() {
    local bin=$1 filter=$2 function=$3 file=$4
    valgrind --tool=callgrind --callgrind-out-file="$file" --toggle-collect="$function" \
        "$bin/settings_bench" --benchmark_filter="$filter" --benchmark_min_time=0.05 \
        >"$file.log" 2>&1
    callgrind_annotate --tree=caller --inclusive=yes "$file" 2>/dev/null | python3 -c '
import re, sys
name = ":" + sys.argv[1].rstrip("*")
lines = sys.stdin.read().splitlines()
total = calls = 0
for i, line in enumerate(lines):
    if re.match(r"^\s*[\d,]+ \([^)]*\)\s+\*\s", line) and name in line:
        total = int(line.split()[0].replace(",", ""))
        # The callers are the "<" lines above the function, each with its call count.
        j = i - 1
        while j >= 0 and "<" in lines[j]:
            found = re.search(r"\((\d+)x\)", lines[j])
            calls += int(found.group(1)) if found else 0
            j -= 1
        break
print(round(total / calls) if calls else 0)
' "$function"
}

printf '%-32s %14s %14s %13s\n' operation before after after/before
for measure in "${measures[@]}"; do
    filter=${measure%%|*}
    function=${measure#*|}
    name=${filter//\//_}
    b=$(count "$before" "$filter" "$function" "$output/before.$name.out")
    a=$(count "$after" "$filter" "$function" "$output/after.$name.out")
    ratio=$(python3 -c "print(f'{$a / $b:.4f}' if $b else '-')")
    printf '%-32s %14s %14s %13s\n' "$filter" "$b" "$a" "$ratio"
done
