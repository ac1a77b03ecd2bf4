#!/usr/bin/env python3
"""The production functions that no shipped program reaches (see unreached_functions.sh).

Reads, from the build directory that unreached_functions.sh builds:
  gc/<program>.gc.txt   the linker's --print-gc-sections lines of each program's link;
  gc/<program>.map      the link map, for the library members each program loaded;
  the programs themselves and the libraries' objects (nm).
A function counts as reached when one program keeps it. A global or inline function is kept
when the program's symbol table has it; a file-local one (static, anonymous namespace) when a
program loaded its object and the linker did not remove its section.

The functions left are sorted into kinds: constructors and destructors, templates, the standard
library, lambdas and compiler-made thunks are counted apart; the rest are the named functions,
which must each be explained by an entry of the exceptions list or are reported.
"""
import argparse
import fnmatch
import os
import re
import subprocess
import sys
from collections import defaultdict

LIBRARIES = ["zq_platform", "zq_core", "zq_script", "zq_server", "zq_frame", "zq_client",
             "zq_movie"]
PROGRAMS = ["zqdemo", "content_builder", "zqsc", "zqarchive"]
TEXT_TYPES = set("TtWi")

GC_LINE = re.compile(r"removing unused section '([^']+)' in file '([^']+)'")
MEMBER = re.compile(r"^(?:.*/)?(lib\w+\.a)\(([^)]+)\)")


def run(args, cwd=None):
    return subprocess.run(args, cwd=cwd, check=True, capture_output=True, text=True).stdout


def nm_defined(path):
    """{symbol: type} of the text symbols an object or program defines."""
    symbols = {}
    for line in run(["nm", "--defined-only", path]).splitlines():
        parts = line.split()
        if len(parts) == 3 and parts[1] in TEXT_TYPES:
            symbols.setdefault(parts[2], parts[1])
    return symbols


def demangle(names):
    names = list(names)
    if not names:
        return {}
    out = subprocess.run(["c++filt"], input="\n".join(names) + "\n", capture_output=True,
                         text=True, check=True).stdout.splitlines()
    return dict(zip(names, out))


def program_paths(build):
    return {
        "zqdemo": os.path.join(build, "run", "zqdemo"),
        "content_builder": os.path.join(build, "tools", "content_builder"),
        "zqsc": os.path.join(build, "tools", "zqsc"),
        "zqarchive": os.path.join(build, "tools", "zqarchive"),
    }


def library_objects(build, source):
    """[(library archive, member name, object path, source path)] of our libraries. An object
    whose source is gone (a file removed since the build directory was made) is left behind by
    the build and is no part of the libraries any more: it is skipped."""
    objects = []
    for lib in LIBRARIES:
        top = os.path.join(build, "CMakeFiles", lib + ".dir")
        for root, _, files in os.walk(top):
            for f in files:
                if f.endswith(".cpp.o"):
                    path = os.path.join(root, f)
                    rel = os.path.relpath(path, top)[: -len(".o")]
                    if not (os.path.exists(os.path.join(source, rel))
                            or os.path.exists(os.path.join(build, rel))):
                        continue
                    objects.append(("lib%s.a" % lib, f, path, rel))
    return sorted(objects, key=lambda o: o[3])


def parse_link(build, program):
    """(members loaded, sections removed) of one program's link, keyed by (archive, member)."""
    loaded = set()
    with open(os.path.join(build, "gc", program + ".map")) as f:
        for line in f:
            if line.startswith("Allocating common symbols") or line.startswith("Discarded"):
                break
            m = MEMBER.match(line)
            if m:
                loaded.add((m.group(1), m.group(2)))
    removed = set()
    with open(os.path.join(build, "gc", program + ".gc.txt")) as f:
        for line in f:
            m = GC_LINE.search(line)
            if not m:
                continue
            mm = MEMBER.match(m.group(2))
            if mm:
                removed.add((mm.group(1), mm.group(2), m.group(1)))
    return loaded, removed


def unreached_functions(objects, defined, links, kept_names):
    """{demangled name: source} of the functions that none of the links keeps."""
    unreached = []  # (mangled, source)
    for archive, member, path, source in objects:
        key = (archive, member)
        for symbol, kind in defined[path].items():
            if kind != "t":
                if symbol not in kept_names:
                    unreached.append((symbol, source))
                continue
            section = ".text." + symbol
            kept = any(key in loaded and (archive, member, section) not in removed
                       and symbol in kept_names for loaded, removed in links.values())
            if not kept:
                unreached.append((symbol, source))
    names = demangle(sorted({m for m, _ in unreached}))
    by_name = {}
    for mangled, source in unreached:
        # A function is one entry however many objects carry a copy (inline functions). The
        # ABI tag of functions that return a string says nothing to a reader: left out.
        by_name.setdefault(names[mangled].replace("[abi:cxx11]", ""), source)
    return by_name


# --- kinds -------------------------------------------------------------------------------------

def strip_parameters(name):
    """The demangled name without its parameter list and qualifiers (the part before the
    outermost '(' that closes at the end)."""
    depth = 0
    for i in range(len(name) - 1, -1, -1):
        c = name[i]
        if c == ")":
            depth += 1
        elif c == "(":
            depth -= 1
            if depth == 0:
                return name[:i]
    return name


def split_scope(qualified):
    """['A', 'B<int>', 'f'] of 'A::B<int>::f', ignoring '::' inside template arguments."""
    parts, depth, start, i = [], 0, 0, 0
    while i < len(qualified):
        c = qualified[i]
        if c in "<(":
            depth += 1
        elif c in ">)":
            depth -= 1
        elif c == ":" and depth == 0 and qualified.startswith("::", i):
            parts.append(qualified[start:i])
            i += 2
            start = i
            continue
        i += 1
    parts.append(qualified[start:])
    return parts


def kind_of(name):
    name = name.replace("(anonymous namespace)", "{anonymous}").replace("[abi:cxx11]", "")
    if name.startswith("__gthread_"):
        return "std"  # the thread library's inline wrappers, from the standard headers
    if name.startswith(("non-virtual thunk", "virtual thunk", "covariant return thunk")):
        return "thunk"
    if "{lambda(" in name or "{unnamed type" in name:
        return "lambda"
    head = strip_parameters(name)
    # A return type in front (templates only) is separated by a space at depth 0.
    scope = split_scope(head.split(" ")[-1] if " " in head and "operator" not in head else head)
    if scope[0] in ("std", "__gnu_cxx", "__cxxabiv1") or head.startswith(("std::", "__gnu_cxx::")):
        return "std"
    last = scope[-1]
    if len(scope) >= 2:
        owner = re.sub(r"<.*", "", scope[-2])
        if last == owner or last == "~" + owner:
            return "ctor/dtor"
        # A copy or move assignment of the class itself (mostly compiler-made).
        if last == "operator=" and re.match(r"\(%s( const)?&+\)$" % re.escape(
                "::".join(scope[:-1])), name[len(head):].strip()):
            return "ctor/dtor"
    # Template arguments in the name itself (not in an operator's symbol, nor in the parameters).
    bare = re.sub(r"operator\s*(<<=|>>=|<=>|<<|>>|<=|>=|<|>|->\*|->)", "operator", head)
    if "<" in bare:
        return "template"
    return "named"


# --- exceptions --------------------------------------------------------------------------------

class Exceptions:
    """The accepted exceptions: groups headed '## kind: reason', each line under a group a
    pattern (fnmatch) over the demangled name, or 'file:' and a pattern over the source path.
    A pattern may be followed by '  # ' and a reason of its own."""

    def __init__(self, path):
        self.entries = []  # (group, pattern, is_file, reason, hits)
        group = None
        with open(path) as f:
            for raw in f:
                line = raw.rstrip("\n")
                if not line.strip() or line.startswith("# ") or line == "#":
                    continue
                if line.startswith("## "):
                    group = line[3:].strip()
                    continue
                if group is None:
                    sys.exit("%s: an entry before the first '## kind: reason' group: %s"
                             % (path, line))
                pattern, _, reason = line.partition("  # ")
                pattern = pattern.strip()
                is_file = pattern.startswith("file:")
                if is_file:
                    pattern = pattern[len("file:"):]
                self.entries.append([group, pattern, is_file, reason.strip(), 0])

    def match(self, name, source):
        for entry in self.entries:
            group, pattern, is_file, _, _ = entry
            subject = source if is_file else name
            if fnmatch.fnmatchcase(subject, pattern):
                entry[4] += 1
                return group
        return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("source")
    ap.add_argument("exceptions")
    ap.add_argument("--all", action="store_true",
                    help="also list the constructors, templates, standard library and lambdas")
    ap.add_argument("--explained", action="store_true",
                    help="also list the named functions the exceptions explain, by group")
    args = ap.parse_args()

    programs = program_paths(args.build)
    kept_names = set()
    links = {}
    for program in PROGRAMS:
        kept_names.update(nm_defined(programs[program]))
        links[program] = parse_link(args.build, program)

    objects = library_objects(args.build, args.source)
    defined = {path: nm_defined(path) for _, _, path, _ in objects}
    unloaded_objects = [source for archive, member, _, source in objects
                        if not any((archive, member) in loaded for loaded, _ in links.values())]
    by_name = unreached_functions(objects, defined, links, kept_names)
    game_kept = nm_defined(programs["zqdemo"])
    game_alone = unreached_functions(objects, defined, {"zqdemo": links["zqdemo"]}, game_kept)

    kinds = defaultdict(list)
    for name, source in by_name.items():
        kinds[kind_of(name)].append((name, source))

    exceptions = Exceptions(args.exceptions)
    explained = defaultdict(list)
    unexplained = []
    for name, source in sorted(kinds["named"], key=lambda e: (e[1], e[0])):
        group = exceptions.match(name, source)
        if group:
            explained[group].append((name, source))
        else:
            unexplained.append((name, source))

    print("Functions of the production libraries (%s) that none of %s keeps: %d"
          % (", ".join(LIBRARIES), ", ".join(PROGRAMS), len(by_name)))
    for kind in ("ctor/dtor", "template", "std", "lambda", "thunk"):
        print("  %-10s %5d  (counted apart)" % (kind, len(kinds[kind])))
    print("  %-10s %5d" % ("named", len(kinds["named"])))
    game_named = sum(1 for name in game_alone if kind_of(name) == "named")
    print("  (the game alone leaves out %d, of them %d named)" % (len(game_alone), game_named))
    if unloaded_objects:
        print("  objects that no program loads at all: %d" % len(unloaded_objects))
        for source in unloaded_objects:
            print("    " + source)
    if args.all:
        for kind in ("ctor/dtor", "template", "std", "lambda", "thunk"):
            print("\n== %s" % kind)
            for name, source in sorted(kinds[kind], key=lambda e: (e[1], e[0])):
                print("  %s   [%s]" % (name, source))

    print("\nExplained by %s:" % os.path.relpath(args.exceptions, args.source))
    seen = []
    for entry in exceptions.entries:
        if entry[0] not in seen:
            seen.append(entry[0])
    for group in seen:
        print("  %4d  %s" % (len(explained[group]), group))
        if args.explained:
            for name, source in explained[group]:
                print("          %s   [%s]" % (name, source))
    stale = [e for e in exceptions.entries if e[4] == 0]
    if stale:
        print("\nExceptions that no unreached function matches any more (remove them):")
        for group, pattern, is_file, _, _ in stale:
            print("  %s%s   (%s)" % ("file:" if is_file else "", pattern, group))

    print("\nUnexplained named functions: %d" % len(unexplained))
    for name, source in unexplained:
        print("  %s   [%s]" % (name, source))
    return 1 if unexplained else 0


if __name__ == "__main__":
    sys.exit(main())
