#!/usr/bin/env bash
# Runs every libFuzzer target of the fuzz build for SECONDS each, starting from its seeds, and
# ends with the list of the targets that failed (a crash, a sanitizer report, a leak, a timeout,
# or a target whose seeds could not be written). Every target runs, whatever the ones before it
# did; JOBS targets run at a time (default 1). The corpus grows in build/fuzz/corpus/NAME, a
# failing input goes to build/fuzz/artifacts/NAME-*, and each target's output is kept in
# build/fuzz/logs/NAME.log. Paths given to libFuzzer are absolute, so a target that changes its
# working directory still finds them.
# One input may take at most INPUT_SECONDS (default 30): an input that takes longer fails
# its target as a timeout, where libFuzzer's own default would hold the target for 20 minutes
# before counting it. The slowest inputs measured were far under it (see
# docs/tests-and-benchmarks.md); each target's line gives its slowest input of the run.
# Usage: [JOBS=N] [INPUT_SECONDS=N] tools/run_fuzzers.sh [SECONDS] [FUZZ_BUILD_DIR]
#        (defaults 60 and build/fuzz)
set -u
seconds=${1:-60}
build=$(realpath -m "${2:-build/fuzz}")
jobs=${JOBS:-1}
input_seconds=${INPUT_SECONDS:-30}
shopt -s nullglob
targets=()
for t in "$build"/fuzz/fuzz_*; do
  case $t in *_seeds) continue ;; esac
  [ -x "$t" ] && targets+=("$t")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "run_fuzzers: no fuzz targets in $build/fuzz" >&2
  exit 1
fi
mkdir -p "$build/artifacts" "$build/logs"

report() {
  local name=$1
  echo "== $name: $(grep -h -E '^stat::number_of_executed_units' "$build/logs/$name.log" | tr -s ' ' | cut -d' ' -f2) runs," \
       "$(grep -h -E '^stat::new_units_added' "$build/logs/$name.log" | tr -s ' ' | cut -d' ' -f2) new inputs," \
       "slowest input $(grep -h -E '^stat::slowest_unit_time_sec' "$build/logs/$name.log" | tr -s ' ' | cut -d' ' -f2) s," \
       "$(cat "$build/logs/$name.result")"
}

# Runs one target; its verdict goes to logs/NAME.result ("ok" or what failed).
run_one() {
  local t=$1 name corpus log result rc
  name=$(basename "$t")
  corpus=$build/corpus/$name
  log=$build/logs/$name.log
  result=$build/logs/$name.result
  mkdir -p "$corpus"
  if ! "${t}_seeds" --write-seeds "$corpus" > "$log" 2>&1; then
    echo "$name: its seeds could not be written (see $log)" > "$result"
    report "$name"
    return
  fi
  "$t" -max_total_time="$seconds" -timeout="$input_seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$name-" "$corpus" >> "$log" 2>&1
  rc=$?
  if [ "$rc" -eq 0 ]; then
    echo ok > "$result"
  else
    echo "$name (exit $rc): $(grep -m1 -E 'ERROR: |runtime error: |SUMMARY: ' "$log" | cut -c1-200)" > "$result"
  fi
  report "$name"
}

echo "fuzzing ${#targets[@]} targets for $seconds s each, $jobs at a time"
for t in "${targets[@]}"; do
  rm -f "$build/logs/$(basename "$t").result"
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$t" &
done
wait

failed=()
for t in "${targets[@]}"; do
  name=$(basename "$t")
  [ "$(cat "$build/logs/$name.result" 2>/dev/null)" = ok ] || failed+=("$(cat "$build/logs/$name.result" 2>/dev/null || echo "$name: no result")")
done
echo
if [ ${#failed[@]} -eq 0 ]; then
  echo "fuzz targets failed: none of ${#targets[@]}"
  exit 0
fi
echo "fuzz targets failed (${#failed[@]} of ${#targets[@]}):"
printf '  %s\n' "${failed[@]}"
exit 1
