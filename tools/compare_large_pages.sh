#!/usr/bin/env bash
# What large pages cost or save the game: the same release build run with the system free to back
# the memory that asks for them with large pages, and with every large page refused to the
# process (the kernel's per-process switch, which its children inherit), in turns, so that a
# machine whose speed drifts over the run weighs on both alike. Each round runs both, the first
# of the pair taking turns. The figures, each printed with the machine's load average when its
# run began:
#   - the demo town's tick: the mean and the worst server tick with two players in the square,
#     no flood (bench_request_flood's resync run: its "no flood" figures);
#   - headless idle: the whole game's share of one core standing in the town (bench_idle_cpu;
#     its windowed figure too, when Xvfb is installed);
#   - the save and the load of 660,000 items, objects a second of processor time
#     (bench_world_save_load).
# At the end, each figure's median in each mode and the median of the pairwise ratios
# (large pages on / refused): above 1 the figure is larger with large pages, which for the ticks
# and the idle share is dearer and for the save and the load is faster.
# Usage: tools/compare_large_pages.sh [ROUNDS] [BENCH_DIR]   (default 4, build/release/bench)
set -u
rounds=${1:-4}
dir=${2:-build/release/bench}
for b in bench_request_flood bench_idle_cpu bench_world_save_load; do
  if [ ! -x "$dir/$b" ]; then
    echo "compare_large_pages: no $dir/$b (build the release preset)" >&2
    exit 1
  fi
done
if ! command -v python3 >/dev/null; then
  echo "compare_large_pages: python3 is needed to refuse large pages to a process" >&2
  exit 1
fi
if ! grep -q '\[madvise\]\|\[always\]' /sys/kernel/mm/transparent_hugepage/enabled 2>/dev/null; then
  echo "compare_large_pages: the system gives no large pages at all: both modes would be alike" >&2
  exit 1
fi

# Runs the command with large pages refused to it and to every process it starts.
refused() {
  python3 -c '
import ctypes, os, sys
PR_SET_THP_DISABLE = 41
if ctypes.CDLL(None, use_errno=True).prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0:
    sys.exit("compare_large_pages: the system would not refuse large pages to the process")
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
}

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
results=$out/results  # lines: figure mode round value

load() { cut -d' ' -f1-3 /proc/loadavg; }

# Runs a benchmark (`$@` after `--`) in the mode `on` or `off`, its output kept in `log`, and
# reads two figures from it, each named and found by a sed expression that prints it; prints them
# under `label` with the load average of the run's start and adds each found to the results. A
# figure not found means the run failed: what it said last is shown.
measure() {
  local mode=$1 round=$2 log=$3 label=$4 name1=$5 find1=$6 name2=$7 find2=$8 wrap=()
  shift 9
  [ "$mode" = off ] && wrap=(refused)
  local at first second
  at=$(load)
  "${wrap[@]}" "$@" >"$log" 2>&1
  first=$(sed -n "$find1" "$log")
  second=$(sed -n "$find2" "$log")
  printf 'round %s, large pages %-3s  %s: %s %s, %s %s   (load %s)\n' "$round" "$mode" "$label" \
    "$name1" "${first:-?}" "$name2" "${second:-?}" "$at"
  [ -n "$first" ] && echo "${label// /_}_$name1 $mode $round $first" >>"$results"
  [ -n "$second" ] && echo "${label// /_}_$name2 $mode $round $second" >>"$results"
  if [ -z "$first" ] || [ -z "$second" ]; then
    echo "  round $round, large pages $mode: the $label run gave no figure; it ended with" >&2
    tail -5 "$log" | sed 's/^/    /' >&2
  fi
}

# One run of the three benchmarks in the mode `on` or `off`.
run_mode() {
  local mode=$1 round=$2
  local log=$out/$mode.$round
  measure "$mode" "$round" "$log.tick" "town tick ms" mean \
    's/^resync: .*(no flood \([0-9.]*\) ms), worst.*/\1/p' worst \
    's/^resync: .*worst [0-9.]* ms (no flood \([0-9.]*\) ms).*/\1/p' \
    -- "$dir/bench_request_flood" --benchmark_filter=BM_FloodOfResyncs
  # Windowed is measured only where Xvfb is installed.
  measure "$mode" "$round" "$log.idle" "idle percent of a core" headless \
    's/^headless, in the world: \([0-9.]*\) % of one core.*/\1/p' windowed \
    's/^windowed, in the world: \([0-9.]*\) % of one core.*/\1/p' \
    -- "$dir/bench_idle_cpu"
  measure "$mode" "$round" "$log.save" "660,000 items objects per s" save \
    's/^.*, many_items_save_objects_per_s: \([0-9]*\) objects.*/\1/p' load \
    's/^.*, many_items_load_objects_per_s: \([0-9]*\) objects.*/\1/p' \
    -- "$dir/bench_world_save_load" --benchmark_filter=ManyItemsThroughFile
}

for ((r = 1; r <= rounds; ++r)); do
  if ((r % 2)); then
    run_mode on "$r"
    run_mode off "$r"
  else
    run_mode off "$r"
    run_mode on "$r"
  fi
done

echo
echo "medians over $rounds rounds (ratio: large pages on / refused, median of the rounds' pairs)"
python3 - "$results" <<'EOF'
import statistics, sys
rows = {}
for line in open(sys.argv[1]):
    figure, mode, round_, value = line.split()
    rows.setdefault(figure, {}).setdefault(mode, {})[round_] = float(value)
for figure, modes in rows.items():
    on, off = modes.get("on", {}), modes.get("off", {})
    pairs = [on[r] / off[r] for r in on if r in off and off[r] != 0]
    med = lambda d: statistics.median(d.values()) if d else float("nan")
    ratio = f"{statistics.median(pairs):.3f} ({min(pairs):.3f}-{max(pairs):.3f})" if pairs else "?"
    print(f"  {figure:40} on {med(on):12.3f}   refused {med(off):12.3f}   ratio {ratio}")
EOF
