#!/usr/bin/env bash
# Compares the settings and grab-loop benchmarks of two builds on one machine in one run: the
# builds take turns (before, after, after, before, before, ...), so that a spell of load from
# other work falls on both alike. Prints, per benchmark, the median and the fastest real time of each build
# over all its repetitions and their ratios after / before (below 1: the later build is faster),
# and the geometric mean of the rounds' own ratios. The fastest run is the one least disturbed
# by other work; the round ratio is the least moved by load that changes between rounds.
#
#   bench/compare_builds.sh BEFORE_BIN AFTER_BIN [ROUNDS] [REPETITIONS]
#
# BEFORE_BIN and AFTER_BIN are the bin folders of two linux-release builds (each with
# settings_bench and grab_loop_bench built); ROUNDS turns each (default 4), REPETITIONS of each
# benchmark per turn (default 5).
set -euo pipefail

if [ $# -lt 2 ]; then
    sed -n '2,13p' "$0" | sed 's/^# \{0,1\}//'
    exit 2
fi
before=$1
after=$2
rounds=${3:-4}
repetitions=${4:-5}
for bin in "$before" "$after"; do
    for program in settings_bench grab_loop_bench; do
        [ -x "$bin/$program" ] || { echo "no $bin/$program" >&2; exit 2; }
    done
done

results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT

# Odd rounds run the earlier build first, even rounds the later one, so that neither always
# follows the other (a drift of the load over a round then falls on both alike too).
for round in $(seq "$rounds"); do
    sides="before after"
    [ $((round % 2)) -eq 0 ] && sides="after before"
    for side in $sides; do
        bin=$before
        [ "$side" = after ] && bin=$after
        echo "round $round: $side" >&2
        "$bin/settings_bench" --benchmark_repetitions="$repetitions" \
            --benchmark_format=json >"$results/$side.settings.$round.json"
        "$bin/grab_loop_bench" --benchmark_filter='BM_GrabberLoop/minimal_fill:1' \
            --benchmark_repetitions="$repetitions" --benchmark_min_time=0.5 \
            --benchmark_format=json >"$results/$side.grab.$round.json"
    done
done

python3 - "$results" <<'EOF'
import glob, json, math, statistics, sys

folder = sys.argv[1]
times = {}  # (benchmark, side) -> real times in microseconds
rounds = {}  # (benchmark, side) -> round -> its real times
order = []
for side in ("before", "after"):
    # settings_bench's reports first, then grab_loop_bench's.
    for path in sorted(glob.glob(f"{folder}/{side}.*.json"), reverse=True):
        turn = path.rsplit(".", 2)[1]
        with open(path) as report:
            for run in json.load(report)["benchmarks"]:
                if run.get("run_type") != "iteration":
                    continue
                scale = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}[run["time_unit"]]
                name = run["run_name"]
                if name not in order:
                    order.append(name)
                time = run["real_time"] * scale
                times.setdefault((name, side), []).append(time)
                rounds.setdefault((name, side), {}).setdefault(turn, []).append(time)

# The round ratio: each round's median after / before, summed up as their geometric mean.
print(f"{'benchmark, real time in us':<31} {'median: before':>14} {'after':>9} {'ratio':>6}"
      f" {'fastest: before':>16} {'after':>9} {'ratio':>6} {'round ratio':>12}  runs")
for name in order:
    before = times.get((name, "before"), [])
    after = times.get((name, "after"), [])
    if not before or not after:
        continue
    b, a = statistics.median(before), statistics.median(after)
    fb, fa = min(before), min(after)
    after_rounds = rounds[(name, "after")]
    logs = [
        math.log(statistics.median(after_rounds[turn]) / statistics.median(runs))
        for turn, runs in rounds[(name, "before")].items() if turn in after_rounds
    ]
    by_round = math.exp(statistics.mean(logs))
    print(f"{name.removesuffix('/real_time'):<31} {b:>14.3f} {a:>9.3f} {a / b:>6.3f}"
          f" {fb:>16.3f} {fa:>9.3f} {fa / fb:>6.3f} {by_round:>12.3f}  {len(before)}, {len(after)}")
EOF
