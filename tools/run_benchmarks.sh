#!/usr/bin/env bash
# Runs every benchmark program of a release build, one after the other, and ends with two lists:
# the programs that failed (a benchmark that reported an error fails its program) and every goal
# a benchmark printed as not met ("... NOT MET" at the end of its line), so that nobody has to read
# the whole output to find them. A goal is named whole by its line up to the first ": " (the
# common run's "BM_Name/arg, figure_name", or the whole name a program gives a goal it judges
# itself); a goal missed in several rounds is one line (a round is a run the benchmark library
# measured, the only runs the programs' common run judges). Exits 1 when a
# program failed; a goal not met is reported but is not a failure (it may be the machine's: see
# the marks printed beside the figures).
# Usage: tools/run_benchmarks.sh [BENCH_DIR]   (default build/release/bench)
set -u
dir=${1:-build/release/bench}
shopt -s nullglob
programs=("$dir"/bench_*)
if [ ${#programs[@]} -eq 0 ]; then
  echo "run_benchmarks: no benchmark programs in $dir" >&2
  exit 1
fi
out=$(mktemp)
trap 'rm -f "$out"' EXIT
failed=()
missed=()
for b in "${programs[@]}"; do
  name=$(basename "$b")
  echo "== $b"
  # Both streams are shown as they come and kept to find the goals' lines.
  "$b" 2>&1 | tee "$out"
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || failed+=("$name (exit $rc)")
  # A goal missed by several of a program's rounds is one entry: how many rounds of how many
  # missed it, and the worst of them (the first of equal ones) as printed, judged by the figure
  # right after the goal's name.
  while IFS= read -r line; do
    missed+=("$name: $line")
  done < <(awk '
    / (met|NOT MET)[[:space:]]*$/ {
      split_at = index($0, ": ")
      if (split_at == 0) next
      goal = substr($0, 1, split_at - 1)
      value = substr($0, split_at + 2) + 0
      if (!(goal in rounds)) order[++n] = goal
      rounds[goal]++
      if ($0 ~ /NOT MET[[:space:]]*$/) {
        misses[goal]++
        if (!(goal in worst) || Worse(value, worstValue[goal], $0)) {
          worst[goal] = $0
          worstValue[goal] = value
        }
      }
    }
    function Worse(v, w, line) { return line ~ /at least/ ? v < w : v > w }
    END {
      for (i = 1; i <= n; i++) {
        g = order[i]
        if (!(g in misses)) continue
        if (rounds[g] == 1) print worst[g]
        else printf "%s (missed in %d of %d rounds; the worst shown)\n", worst[g], misses[g], rounds[g]
      }
    }' "$out")
done
echo
if [ ${#missed[@]} -eq 0 ]; then
  echo "goals not met: none"
else
  echo "goals not met (${#missed[@]}):"
  printf '  %s\n' "${missed[@]}"
fi
if [ ${#failed[@]} -eq 0 ]; then
  echo "failed programs: none"
  exit 0
fi
echo "failed programs (${#failed[@]}):"
printf '  %s\n' "${failed[@]}"
exit 1
