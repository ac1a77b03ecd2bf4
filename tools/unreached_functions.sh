#!/usr/bin/env bash
# Lists the functions of the production libraries that no shipped program reaches: the game
# (zqdemo), the content builder, the script compiler (zqsc) and the archive tool (zqarchive).
#
# It builds those four programs in build/unreached, without optimisation (so that no inlining
# hides a function) and with the project's warnings as errors, every function and datum in a
# section of its own, and links them with --gc-sections --print-gc-sections. A function that no
# link keeps, and that tools/unreached_exceptions.txt does not explain, is reported; the script
# exits 1 when any is left. Constructors, destructors, templates, the standard library and
# lambdas are counted apart and listed with --all.
#
#   tools/unreached_functions.sh [--all] [--explained]
#   JOBS=3 tools/unreached_functions.sh     (parallel compile jobs; default: every core)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${UNREACHED_BUILD_DIR:-$root/build/unreached}
jobs=${JOBS:-$(nproc)}
programs=(zqdemo content_builder zqsc zqarchive)
sections="-ffunction-sections -fdata-sections"

cmake -S "$root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_C_FLAGS_DEBUG=-O0 -DCMAKE_CXX_FLAGS_DEBUG=-O0 \
  "-DCMAKE_C_FLAGS=$sections" "-DCMAKE_CXX_FLAGS=$sections" \
  "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--gc-sections -Wl,--print-gc-sections" \
  -DZQ_SANITIZE=OFF -DZQ_BUILD_TESTS=OFF -DZQ_BUILD_BENCH=OFF -DZQ_FUZZ=OFF >/dev/null
# The linker's lines go to the build log only; each program is linked again below, alone.
cmake --build "$build" -j "$jobs" --target "${programs[@]}" >"$build/build.log" 2>&1 || {
  grep -E "error|FAILED" "$build/build.log" | head -40 >&2
  echo "unreached_functions: the build failed (whole log: $build/build.log)" >&2
  exit 2
}

# Each program's link once more, with its map (which library members it loaded) and the
# linker's list of the sections it removed.
mkdir -p "$build/gc"
for program in "${programs[@]}"; do
  link=$(cd "$build" && ninja -t commands "$program" | tail -n 1)
  link=${link% && :}
  (cd "$build" && bash -c "$link -Wl,-Map=gc/$program.map" 2>"gc/$program.gc.txt") || {
    echo "unreached_functions: linking $program again failed (see $build/gc/$program.gc.txt)" >&2
    exit 2
  }
done

exec python3 "$root/tools/unreached_functions.py" "$build" "$root" \
  "$root/tools/unreached_exceptions.txt" "$@"
