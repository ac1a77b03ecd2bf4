#!/usr/bin/env bash
# Lists the functions of the production libraries that no shipped program reaches: the game
# (zqdemo), the content builder, the script compiler (zqsc) and the archive tool (zqarchive).
#
# It builds those four programs in build/unreached, without optimisation (so that no inlining
# hides a function) and with the project's warnings as errors, every function and datum in a
# section of its own, and links them with --gc-sections --print-gc-sections. A function that no
# link keeps is unreached. The linker keeps every virtual function of a kept vtable, so each
# compile also leaves the virtual calls of its unit, from the compiler's call graph (each call's
# class and vtable slot, and the function making it; see --compile below): a virtual function
# that no call of a kept function can reach, through its class or one it derives from, and that
# no kept function names directly, is unreached as well. tools/unreached_functions.py sorts them
# and checks them against tools/unreached_exceptions.txt; the script exits 1 when any is left
# unexplained, or when an exception explains nothing any more. Constructors, destructors, templates, the standard library and lambdas are
# counted apart and listed with --all, but for the classes that no program constructs.
#
#   tools/unreached_functions.sh [--all] [--explained]
#   JOBS=3 tools/unreached_functions.sh     (parallel compile jobs; default: every core)
set -euo pipefail

# The build's compiler launcher: `unreached_functions.sh --compile COMPILER ARGS...` compiles
# with the call graph and the class layouts dumped, and keeps of the dumps only what the
# analysis reads, beside the object (OBJECT.vcalls): each virtual call of the unit with the
# function making it and its class and vtable slot ("C"), where in which vtable each class
# with virtual functions finds its own and its bases' entries ("B"), and how many entries of
# its own each class of the standard library has ("S": the entries the library can call when
# one of our classes is built on it).
if [[ ${1:-} == --compile ]]; then
  shift
  out= prev=
  for arg in "$@"; do
    [[ $prev == -o ]] && out=$arg
    prev=$arg
  done
  [[ -n $out ]] || exec "$@"
  "$@" "-fdump-ipa-cgraph=$out.cgraph" "-fdump-lang-class=$out.class" || exit
  touch "$out.cgraph" "$out.class"  # a unit without functions or classes dumps nothing
  {
    echo "F	3"
    awk '/^[^ ]/ { h = $1; sub(/\/[0-9]+$/, "", h); next }
         /^   Polymorphic indirect call of type / { print "C\t" h "\t" $0 }' "$out.cgraph"
    # A class's block lists its subobjects (itself first, then its bases), each either with
    # its vptr's place in a vtable or sharing the vptr of the subobject it is primary for. A
    # vtable's block (before its class's) lists its entries by offset; of a standard class's,
    # those from its own place on are its own until a base's part begins (a bare offset, or
    # the offset to the top the part starts with; the vcall offsets of 0 just before that are
    # the part's too). A function entry may show as a bare 0 (a destructor the unit lacks).
    awk 'function resolve(id, k) {
           for (k = 0; !(id in vptr) && (id in prim) && k < 64; k++) id = prim[id]
           return (id in vptr) ? vptr[id] : ""
         }
         function own_entries(table, at, k, e) {
           for (k = 0; (e = kind[table, at + 8 * k]) == "F" || e == "0"; k++) {}
           if (e != "")
             while (k > 0 && kind[table, at + 8 * (k - 1)] == "0") k--
           return k
         }
         function flush(i, v, at) {
           for (i = 1; i <= n; i++) {
             v = resolve(ids[i])
             if (v != "") print "B\t" v "\t" names[ids[i]]
           }
           v = n > 0 ? resolve(ids[1]) : ""
           if (names[ids[1]] ~ /^(std|__gnu_cxx|__cxxabiv1)::/ && split(v, at, "\t") == 2 &&
               ((at[1] SUBSEP at[2]) in kind))
             print "S\t" names[ids[1]] "\t" own_entries(at[1], at[2])
           n = 0; split("", ids); split("", names); split("", vptr); split("", prim)
         }
         /^Vtable for (std|__gnu_cxx|__cxxabiv1)::/ { table = ""; intable = 1; next }
         intable && table == "" && match($0, /_ZTV[^: ]*: [0-9]+ entries$/) {
           table = substr($0, RSTART, RLENGTH); sub(/:.*/, "", table); next
         }
         intable && /^[0-9]+ +[^ ]/ {
           entry = $0; sub(/^[0-9]+ +/, "", entry)
           if (sub(/^\(int \(\*\)\(\.\.\.\)\)/, "", entry))
             kind[table, $1] = entry ~ /^(\(&|-?[0-9])/ ? "O" : "F"
           else
             kind[table, $1] = entry == "0" ? "0" : "N"
           next
         }
         /^Class / { flush(); inside = 1; intable = 0; next }
         /^$/ { flush(); inside = 0; intable = 0; next }
         inside && /^[^ ]/ && match($0, / \(0x[0-9a-fx]+\) -?[0-9]+/) {
           id = substr($0, RSTART + 2, RLENGTH - 2); sub(/\).*/, "", id)
           ids[++n] = id; names[id] = substr($0, 1, RSTART - 1); cur = id; next
         }
         inside && /^ +([a-z]+=-?[0-9]+ )*vptr=/ && match($0, /_ZTV[^)]*\) \+ [0-9]+/) {
           v = substr($0, RSTART, RLENGTH); sub(/\) \+ /, "\t", v); vptr[cur] = v; next
         }
         inside && /^ +primary-for / && match($0, /\(0x[0-9a-fx]+\)$/) {
           prim[cur] = substr($0, RSTART + 1, RLENGTH - 2); next
         }
         END { flush() }' "$out.class"
  } | sort -u >"$out.vcalls"
  rm -f "$out.cgraph" "$out.class"
  exit 0
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${UNREACHED_BUILD_DIR:-$root/build/unreached}
jobs=${JOBS:-$(nproc)}
programs=(zqdemo content_builder zqsc zqarchive)
sections="-ffunction-sections -fdata-sections"

cmake -S "$root" -B "$build" -G Ninja \
  "-DCMAKE_CXX_COMPILER_LAUNCHER=$root/tools/unreached_functions.sh;--compile" \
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
