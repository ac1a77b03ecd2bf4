#!/usr/bin/env python3
"""The production functions that no shipped program reaches (see unreached_functions.sh).

Reads, from the build directory that unreached_functions.sh builds:
  gc/<program>.gc.txt   the linker's --print-gc-sections lines of each program's link;
  gc/<program>.map      the link map, for the library members each program loaded;
  the programs themselves and every compiled object (nm, and readelf for its relocations);
  <object>.vcalls       what the compile launcher kept of the compiler's call graph and class
                        layouts: each virtual call's class and vtable slot and the function
                        making it, where each class's vtable entries lie, and how many entries
                        of its own each standard class has.

A program keeps a function when its link keeps it: a global or inline function when the
program's symbol table has it; a file-local one (static, anonymous namespace) when the program
loaded its object and the linker did not remove its section. The linker keeps every entry of a
kept vtable, so a kept function is then asked how it is reached, from the relocations of every
object and the virtual calls: a function counts as reached in a program when a kept data
section names it (a table of handlers, a static constructor), when nothing of ours names it at
all (main, what the libraries call back), when a function reached in that program names it
(a call, its address), or, for a virtual function, when a virtual call made by a reached
function can land on it (the call's class, or a class built on it, has the function in that
slot). A function is reached only through a chain of such steps from one of the first kinds,
so a ring of functions that only call each other is unreached with whatever only it calls. The
entries a class has of a standard class it is built on count as reached (the standard library
calls through them); the virtual functions it adds count only when our calls reach them. A
pointer to a member ("&Class::name", read from the sources without their comments and
strings, since a call through one shows no slot) names every virtual function of that name in
the vtables built on the class.

The functions left are sorted into kinds: constructors and destructors, templates, the standard
library, lambdas and compiler-made thunks are counted apart; the rest are the named functions,
which must each be explained by an entry of the exceptions list or are reported. Of the
counted-apart constructors, the classes that no program constructs are reported too (when a
constructor is the class's own code, or the class has other functions and none is reached: the
compiler may build an object of an implicit constructor without calling it), and explained by
"class:" entries. Named functions that the game does not reach but a tool
does (the content builder, zqsc, zqarchive) are reported as a group of their own, explained
only by the groups whose kind says "reached by a tool only".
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
GAME = "zqdemo"
TEXT_TYPES = set("TtWi")
VCALLS_FORMAT = "3"
TOOL_GROUP = "reached by a tool only"

GC_LINE = re.compile(r"removing unused section '([^']+)' in file '([^']+)'")
MEMBER = re.compile(r"^(?:.*/)?(lib\w+\.a)\(([^)]+)\)")
CALL_LINE = re.compile(r"Polymorphic indirect call of type (.+?) token:(\d+)")
MEMBER_POINTER = re.compile(r"&\s*((?:[A-Za-z_]\w*::)+?)(~?[A-Za-z_]\w*)\b(?!::)")
STD_SCOPES = ("std::", "__gnu_cxx::", "__cxxabiv1::")
# Sections whose references are no calls: unwinding and debugging tables.
NO_CALL_SECTIONS = (".eh_frame", ".debug", ".gcc_except_table", ".note", ".comment")
TEXT_PREFIXES = (".text.unlikely.", ".text.startup.", ".text.hot.", ".text.exit.", ".text.")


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


class Obj:
    """One compiled object: a library's member (archive "lib<name>.a", member its file name)
    or a program's own (archive None, member its path in the build directory, as the link
    map names it)."""

    def __init__(self, archive, member, path, source, production):
        self.archive, self.member, self.path = archive, member, path
        self.source, self.production = source, production
        self.key = (archive, member)


def compiled_objects(build, source):
    """[Obj] of every object compiled for the programs: the production libraries' (whose
    functions are reported), the content builder's library and the programs' own (whose calls
    count). An object whose source is gone (a file removed since the build directory was made)
    is left behind by the build and is no part of anything any more: it is skipped."""
    objects = []
    top = os.path.join(build, "CMakeFiles")
    for target in sorted(os.listdir(top)):
        if not target.endswith(".dir"):
            continue
        name = target[: -len(".dir")]
        for root, _, files in os.walk(os.path.join(top, target)):
            for f in files:
                if not f.endswith(".cpp.o"):
                    continue
                path = os.path.join(root, f)
                rel = os.path.relpath(path, os.path.join(top, target))[: -len(".o")]
                if not (os.path.exists(os.path.join(source, rel))
                        or os.path.exists(os.path.join(build, rel))):
                    continue
                if name.startswith("zq_"):
                    objects.append(Obj("lib%s.a" % name, f, path, rel, name in LIBRARIES))
                else:
                    objects.append(Obj(None, os.path.relpath(path, build), path, rel, False))
    return sorted(objects, key=lambda o: (not o.production, o.source, o.path))


def parse_link(build, program):
    """(objects loaded, sections removed) of one program's link, by Obj.key."""
    loaded = set()
    with open(os.path.join(build, "gc", program + ".map")) as f:
        members = True
        for line in f:
            if line.startswith("Allocating common symbols") or line.startswith("Discarded"):
                members = False
            if members:
                m = MEMBER.match(line)
                if m:
                    loaded.add((m.group(1), m.group(2)))
            elif line.startswith("LOAD ") and line.rstrip().endswith(".o"):
                loaded.add((None, line[len("LOAD "):].strip()))
    removed = set()
    with open(os.path.join(build, "gc", program + ".gc.txt")) as f:
        for line in f:
            m = GC_LINE.search(line)
            if not m:
                continue
            mm = MEMBER.match(m.group(2))
            key = (mm.group(1), mm.group(2)) if mm else (None, m.group(2))
            removed.add((key, m.group(1)))
    return loaded, removed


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


def scope_of(name):
    """(name, the name without its parameters, its scopes) of a demangled function name; a
    return type in front (templates only) is left out of the scopes."""
    name = name.replace("(anonymous namespace)", "{anonymous}").replace("[abi:cxx11]", "")
    head = strip_parameters(name)
    # A return type in front is separated by a space at depth 0.
    scoped = head.split(" ")[-1] if " " in head and "operator" not in head else head
    return name, head, split_scope(scoped)


def kind_of(name):
    if name.startswith("__gthread_") or re.match(r"[^(]*\(&+(std|__gnu_cxx)::", name):
        # The thread library's inline wrappers, and a standard function returning a reference
        # to an array (std::forward of a string literal), from the standard headers.
        return "std"
    if name.startswith(("non-virtual thunk", "virtual thunk", "covariant return thunk")):
        return "thunk"
    if "{lambda(" in name or "{unnamed type" in name:
        return "lambda"
    name, head, scope = scope_of(name)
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


def constructed_class(name):
    """The class a constructor makes ('A::B' of 'A::B::B(int)'); None for any other function."""
    name, _, scope = scope_of(name)
    if len(scope) >= 2 and scope[-1] == re.sub(r"<.*", "", scope[-2]):
        return "::".join(scope[:-1]).replace("{anonymous}", "(anonymous namespace)")
    return None


# --- what the objects say ----------------------------------------------------------------------

def section_function(section):
    """The function whose own section this is (.text.<symbol>), else None."""
    for prefix in TEXT_PREFIXES:
        if section.startswith(prefix):
            return section[len(prefix):]
    return None


def relocations(path):
    """{section: [(offset, symbol)]} of an object's relocations, but for the unwinding and
    debugging tables; a reference to a function's own section (how the assembler names a
    file-local function) is given as that function's symbol."""
    out = defaultdict(list)
    section = None
    for line in run(["readelf", "-rW", path]).splitlines():
        if line.startswith("Relocation section '"):
            name = line.split("'")[1]
            section = name[len(".rela"):] if name.startswith(".rela") else name[len(".rel"):]
            if section.startswith(NO_CALL_SECTIONS):
                section = None
            continue
        parts = line.split()
        if section is None or len(parts) < 5 or parts[4] in ("+", "-"):
            continue
        if not re.fullmatch(r"[0-9a-f]+", parts[0]):
            continue
        symbol = parts[4]
        if symbol.startswith(".text"):
            symbol = section_function(symbol) or symbol
        out[section].append((int(parts[0], 16), symbol))
    return out


def class_key(gcc_type):
    """A class as the compiler prints it, without qualifiers, keyword and spaces."""
    t = gcc_type.strip()
    while True:
        for word in ("const ", "volatile ", "struct ", "class ", "union "):
            if t.startswith(word):
                t = t[len(word):]
                break
        else:
            break
    return t.replace(" ", "")


def bare_class(gcc_type):
    """The class's own name, without its scopes and template arguments: how the compiler's
    call graph names the class of a virtual call (the layouts name it in full)."""
    return re.sub(r"<.*", "", split_scope(class_key(gcc_type))[-1])


def read_vcalls(path):
    """([(caller, class, slot)], [(vtable, offset, class)], {standard class: entries of its
    own}) of an object's .vcalls file."""
    vcalls = path + ".vcalls"
    if not os.path.exists(vcalls) or os.path.getmtime(vcalls) < os.path.getmtime(path):
        sys.exit("unreached_functions: %s has no call graph beside it; remove the build "
                 "directory and run tools/unreached_functions.sh again" % path)
    calls, places, own_entries, fmt = [], [], {}, None
    with open(vcalls) as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if parts[0] == "F":
                fmt = parts[1]
            elif parts[0] == "C" and len(parts) == 3:
                m = CALL_LINE.search(parts[2])
                if m:
                    calls.append((parts[1], bare_class(m.group(1)), int(m.group(2))))
            elif parts[0] == "B" and len(parts) == 4:
                places.append((parts[1], int(parts[2]), class_key(parts[3])))
            elif parts[0] == "S" and len(parts) == 3:
                own_entries[class_key(parts[1])] = int(parts[2])
    if fmt != VCALLS_FORMAT:
        sys.exit("unreached_functions: %s was made by another version of the script; remove "
                 "the build directory and run tools/unreached_functions.sh again" % vcalls)
    return calls, places, own_entries


# A string or character literal, a raw string, or a comment: a member pointer named in one is no
# use. A quote after a digit (or a hex digit) separates digits (1'000) and starts no literal.
LITERAL_OR_COMMENT = re.compile(
    r'R"([^()\\\s]{0,16})\([\s\S]*?\)\1"'  # a raw string
    r'|"(?:\\.|[^"\\\n])*"'
    r"|(?<![0-9A-Fa-f])'(?:\\.|[^'\\\n])*'"
    r"|//[^\n]*|/\*[\s\S]*?\*/")


def code_only(text):
    """The source without its comments and literals (each left as a space)."""
    return LITERAL_OR_COMMENT.sub(" ", text)


def is_std_class(key):
    return key.startswith(STD_SCOPES)


class Program:
    """What one program's link kept."""

    def __init__(self, build, name, binary):
        self.name = name
        self.kept_names = nm_defined(binary)
        self.loaded, self.removed = parse_link(build, name)

    def keeps(self, obj, symbol, kind):
        if symbol not in self.kept_names:
            return False
        if kind != "t":
            return True
        return obj.key in self.loaded and (obj.key, ".text." + symbol) not in self.removed

    def keeps_section(self, obj, section):
        return obj.key in self.loaded and (obj.key, section) not in self.removed


class CallGraph:
    """The functions of every compiled object as keys ("", symbol) for a global or inline
    function, (object path, symbol) for a file-local one; who names whom (calls, addresses),
    which data names functions, the vtables' entries and where each virtual call can land."""

    def __init__(self, objects, source_root):
        self.objects = objects
        self.defined = {o.path: nm_defined(o.path) for o in objects}
        self.names = demangle(sorted({s for d in self.defined.values() for s in d}))
        self.global_functions = {s for d in self.defined.values() for s, k in d.items() if k != "t"}
        self.refs_out = defaultdict(set)     # function -> functions it names
        self.calls_out = defaultdict(set)    # function -> functions its virtual calls reach
        self.data_refs = defaultdict(set)    # function -> (object, section) of data naming it
        self.in_vtables = set()              # functions some vtable holds
        self.std_called = set()              # our entries of standard classes' vtable parts
        self.unresolved = set()              # classes of virtual calls with no vtable in sight
        self.std_unknown = set()             # standard classes whose own entries no layout gave
        vtables = {}                         # vtable -> {offset: function}
        places = defaultdict(set)            # class -> {(vtable, offset of its entries, class)}
        calls = []                           # (caller, class, slot)
        own_entries = {}                     # standard class -> entries of its own
        for o in objects:
            for section, entries in relocations(o.path).items():
                if "._ZTV" in section:
                    vt = section[section.index("._ZTV") + 1:]
                    slots = {off: self.key(o, s) for off, s in entries if self.is_function(o, s)}
                    vtables.setdefault(vt, slots)
                    self.in_vtables.update(slots.values())
                    continue
                caller = section_function(section)
                from_key = self.key(o, caller) if caller and self.is_function(o, caller) else None
                for _, symbol in entries:
                    if not self.is_function(o, symbol):
                        continue
                    to = self.key(o, symbol)
                    if from_key is None:
                        self.data_refs[to].add((o, section))
                    elif to != from_key and not self.is_thunk(from_key):
                        self.refs_out[from_key].add(to)
            o_calls, o_places, o_own = read_vcalls(o.path)
            own_entries.update(o_own)
            for caller, cls, slot in o_calls:
                if self.is_function(o, caller):
                    calls.append((self.key(o, caller), cls, slot))
            for vt, offset, cls in o_places:
                places[bare_class(cls)].add((vt, offset, cls))
        self.thunk_targets = self.find_thunk_targets()
        # The standard library calls a class built on one of its classes through that class's
        # entries alone; without their count the whole vtable is taken, and the class is named.
        for entries in places.values():
            for vt, offset, cls in entries:
                if not is_std_class(cls):
                    continue
                table = vtables.get(vt, {})
                if cls in own_entries:
                    slots = [table.get(offset + 8 * k) for k in range(own_entries[cls])]
                else:
                    self.std_unknown.add(cls)
                    slots = list(table.values())
                for target in filter(None, slots):
                    self.std_called.update(self.thunk_targets.get(target, [target]))
        # A call's class is known by its own name only: it may land in the entries of every
        # class of that name.
        for caller, cls, slot in calls:
            if not places.get(cls):
                self.unresolved.add(cls)
                continue
            for vt, offset, _ in places[cls]:
                target = vtables.get(vt, {}).get(offset + 8 * slot)
                if target is None:
                    continue
                for t in self.thunk_targets.get(target, [target]):
                    if t != caller:
                        self.calls_out[caller].add(t)
        if self.std_unknown:
            self.std_unknown = {c for c in self.std_unknown
                                if any(vtables.get(vt) for vt, _, k in places[bare_class(c)]
                                       if k == c)}
        self.member_pointers = self.find_member_pointers(source_root, places, vtables)
        self.refs_in = defaultdict(set)
        for f, targets in list(self.refs_out.items()) + list(self.calls_out.items()):
            for t in targets:
                self.refs_in[t].add(f)

    def is_function(self, obj, symbol):
        return symbol in self.defined[obj.path] or symbol in self.global_functions

    def key(self, obj, symbol):
        return (obj.path, symbol) if self.defined[obj.path].get(symbol) == "t" else ("", symbol)

    @staticmethod
    def is_thunk(key):
        return key[1].startswith(("_ZTh", "_ZTv", "_ZTc"))

    def find_thunk_targets(self):
        """{thunk: [the functions it passes to]}, by their demangled names."""
        thunks = {(o.path if k == "t" else "", s) for o in self.objects
                  for s, k in self.defined[o.path].items() if s.startswith(("_ZTh", "_ZTv", "_ZTc"))}
        wanted = {}
        for key in thunks:
            target = self.names[key[1]].split(" to ", 1)[-1]
            wanted.setdefault(target, []).append(key)
        found = defaultdict(list)
        for o in self.objects:
            for s in self.defined[o.path]:
                name = self.names.get(s)
                if name in wanted and not self.is_thunk(("", s)):
                    for thunk in wanted[name]:
                        target = self.key(o, s)
                        if target not in found[thunk]:
                            found[thunk].append(target)
        return found

    def find_member_pointers(self, source_root, places, vtables):
        """{virtual function: sources} of the pointers to members that name it: a call through
        one is no virtual call the compiler's graph shows (the pointer holds a vtable offset).
        Read from the sources without their comments and string literals: "&Class::name" of a
        class with virtual functions names every virtual function of that name in the vtables
        built on the class."""
        sources = {o.source for o in self.objects}
        folders = {s.split("/")[0] for s in sources}
        for folder in folders:
            for root, _, files in os.walk(os.path.join(source_root, folder)):
                for f in files:
                    if f.endswith(".h"):
                        sources.add(os.path.relpath(os.path.join(root, f), source_root))
        found = defaultdict(set)
        for source in sorted(sources):
            path = os.path.join(source_root, source)
            if not os.path.exists(path):
                continue
            with open(path, errors="replace") as f:
                text = code_only(f.read())
            for m in MEMBER_POINTER.finditer(text):
                cls, member = bare_class(m.group(1)[:-2]), m.group(2)
                for vt, offset, _ in places.get(cls, ()):
                    for slot, target in vtables.get(vt, {}).items():
                        if slot < offset:
                            continue
                        name = self.names.get(target[1], "")
                        _, _, scope = scope_of(name)
                        if scope[-1] == member:
                            for t in self.thunk_targets.get(target, [target]):
                                found[t].add(source)
        return found

    def reached(self, program):
        """The functions the program reaches: those it keeps, less those that nothing reached
        names or calls (see the module's comment)."""
        kept = set()
        for o in self.objects:
            for symbol, kind in self.defined[o.path].items():
                if program.keeps(o, symbol, kind):
                    kept.add(self.key(o, symbol))

        loaded_sources = {o.source for o in self.objects if o.key in program.loaded}

        def is_root(f):
            if self.is_thunk(f) or f in self.std_called:
                return True
            # Named by a pointer to member in a header, or in a file the program has.
            if any(s.endswith(".h") or s in loaded_sources for s in self.member_pointers.get(f, ())):
                return True
            if any(program.keeps_section(o, section) for o, section in self.data_refs.get(f, ())):
                return True
            # Named by nothing of ours at all: called from outside (main, a library's call back).
            return not self.refs_in.get(f) and not self.data_refs.get(f) and f not in self.in_vtables

        # Outward from the roots: a function counts once a reached one names or calls it, so
        # functions that only name each other (two virtual functions calling each other) stay
        # out unless something reached leads into them.
        reached = {f for f in kept if is_root(f)}
        queue = list(reached)
        while queue:
            f = queue.pop()
            for g in self.refs_out.get(f, set()) | self.calls_out.get(f, set()):
                if g in kept and g not in reached:
                    reached.add(g)
                    queue.append(g)
        return kept, reached


# --- exceptions --------------------------------------------------------------------------------

class Exceptions:
    """The accepted exceptions: groups headed '## kind: reason', each line under a group a
    pattern (fnmatch) over the demangled name, 'file:' and a pattern over the source path, or
    'class:' and a pattern over a class that no program constructs. A pattern may be followed
    by '  # ' and a reason of its own. The groups whose kind begins with "reached by a tool
    only" explain the functions that only a tool reaches, and only those."""

    def __init__(self, path):
        self.entries = []  # [group, pattern, form, reason, hits]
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
                form = "name"
                for prefix in ("file:", "class:"):
                    if pattern.startswith(prefix):
                        form, pattern = prefix[:-1], pattern[len(prefix):]
                self.entries.append([group, pattern, form, reason.strip(), 0])

    @staticmethod
    def is_tool_group(group):
        return group.startswith(TOOL_GROUP)

    def match(self, name, source, tool_only=False, is_class=False):
        for entry in self.entries:
            group, pattern, form, _, _ = entry
            if self.is_tool_group(group) != tool_only or (form == "class") != is_class:
                continue
            subject = source if form == "file" else name
            if fnmatch.fnmatchcase(subject, pattern):
                entry[4] += 1
                return group
        return None


# --- the report --------------------------------------------------------------------------------

class FunctionName(str):
    """A function's demangled name, told apart from another file's local function of the same
    name by the file it is local to."""

    def __new__(cls, name, local_to):
        self = super().__new__(cls, name)
        self.local_to = local_to
        return self

    def __eq__(self, other):
        return str(self) == str(other) and self.local_to == getattr(other, "local_to", "")

    def __hash__(self):
        return hash((str(self), self.local_to))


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

    binaries = program_paths(args.build)
    programs = [Program(args.build, p, binaries[p]) for p in PROGRAMS]
    objects = compiled_objects(args.build, args.source)
    graph = CallGraph(objects, args.source)
    kept, reached = {}, {}
    for program in programs:
        kept[program.name], reached[program.name] = graph.reached(program)

    # Every function of the production libraries, by its demangled name (a function is one
    # entry however many objects carry a copy; the ABI tag of functions that return a string
    # says nothing to a reader).
    production = [o for o in objects if o.production]
    names = demangle(sorted({s for o in production for s in graph.defined[o.path]}))
    # A file-local function is one of its file: two of one name in two files are two entries.
    functions = {}  # entry -> [source, programs reaching, programs keeping, held in a vtable]
    own = defaultdict(list)  # source -> entries of the functions its own code defines (not inline)
    for o in production:
        for symbol, kind in graph.defined[o.path].items():
            key = graph.key(o, symbol)
            name = names[symbol].replace("[abi:cxx11]", "")
            entry = functions.setdefault(FunctionName(name, o.source if kind == "t" else ""),
                                         [o.source, set(), set(), False, False])
            entry[1].update(p for p in PROGRAMS if key in reached[p])
            entry[2].update(p for p in PROGRAMS if key in kept[p])
            entry[3] = entry[3] or key in graph.in_vtables
            entry[4] = entry[4] or kind in "Tt"
            if kind in "Tt":
                own[o.source].append(FunctionName(name, o.source if kind == "t" else ""))
    unloaded_objects = [o.source for o in production
                        if not any(o.key in p.loaded for p in programs)]

    unreached = {n: e for n, e in functions.items() if not e[1]}
    kinds = defaultdict(list)
    for name, entry in unreached.items():
        kinds[kind_of(name)].append((name, entry[0]))
    tools = [p for p in PROGRAMS if p != GAME]
    tool_only = sorted(((n, e[0], sorted(e[1])) for n, e in functions.items()
                        if e[1] and GAME not in e[1] and kind_of(n) == "named"),
                       key=lambda e: (e[1], e[0]))
    # A class whose constructors no program reaches. The compiler may build an object of an
    # implicit constructor in place, without calling it (a static's constant initialisation,
    # a local's members set where it is declared), so a class counts only when one of its
    # constructors is its own code (not inline), or it has other functions and none of them is
    # reached.
    constructors = defaultdict(lambda: [set(), False])  # class -> [programs reaching, own code]
    class_source = {}
    for name, entry in functions.items():
        cls = constructed_class(name)
        if cls and kind_of(name) == "ctor/dtor":
            constructors[cls][0].update(entry[1])
            constructors[cls][1] = constructors[cls][1] or entry[4]
            class_source.setdefault(cls, entry[0])
    members = defaultdict(set)  # class -> programs reaching its other functions (None: none)
    for name, entry in functions.items():
        _, _, scope = scope_of(name)
        cls = "::".join(scope[:-1]).replace("{anonymous}", "(anonymous namespace)")
        if cls in constructors and kind_of(name) != "ctor/dtor":
            members[cls].add(None)
            members[cls].update(entry[1])
    unconstructed = sorted(
        (c, class_source[c]) for c, (reaching, own_code) in constructors.items()
        if not reaching and (own_code or (None in members[c] and not members[c] - {None})))

    exceptions = Exceptions(args.exceptions)
    explained = defaultdict(list)
    unexplained = defaultdict(list)  # heading -> [(name, source)]
    for name, source in sorted(kinds["named"], key=lambda e: (e[1], e[0])):
        entry = unreached[name]
        group = exceptions.match(name, source)
        if group:
            explained[group].append((name, source))
        elif entry[2] and entry[3]:
            unexplained["virtual functions that no call reaches"].append((name, source))
        elif entry[2]:
            unexplained["functions that only unreached code calls"].append((name, source))
        else:
            unexplained["functions that no program keeps"].append((name, source))
    for name, source, reaching in tool_only:
        group = exceptions.match(name, source, tool_only=True)
        if group:
            explained[group].append((name, source))
        else:
            unexplained["functions that only a tool reaches"].append(
                ("%s  (%s)" % (name, ", ".join(reaching)), source))
    for cls, source in unconstructed:
        group = exceptions.match(cls, source, is_class=True)
        if group:
            explained[group].append(("class " + cls, source))
        else:
            unexplained["classes that no program constructs"].append(("class " + cls, source))

    # A file: pattern names every function of its files as unreached; one that covers a
    # function some program reaches would let a later change unhook the rest in silence.
    refused = []
    for group, pattern, form, _, _ in exceptions.entries:
        if form != "file":
            continue
        live = sorted(n for source, ns in own.items() if fnmatch.fnmatchcase(source, pattern)
                      for n in ns if functions[n][1] and kind_of(n) != "std"
                      and not n.startswith("_GLOBAL__"))
        if live:
            refused.append((pattern, live))

    print("Functions of the production libraries (%s) that none of %s reaches: %d"
          % (", ".join(LIBRARIES), ", ".join(PROGRAMS), len(unreached)))
    for kind in ("ctor/dtor", "template", "std", "lambda", "thunk"):
        print("  %-10s %5d  (counted apart)" % (kind, len(kinds[kind])))
    named_virtual = sum(1 for n, _ in kinds["named"] if unreached[n][2] and unreached[n][3])
    named_kept = sum(1 for n, _ in kinds["named"] if unreached[n][2])
    print("  %-10s %5d  (of them %d kept by a link: %d virtual functions that no call reaches, "
          "%d functions that only unreached code calls)"
          % ("named", len(kinds["named"]), named_kept, named_virtual, named_kept - named_virtual))
    game_alone = [n for n, e in functions.items() if GAME not in e[1]]
    print("  (the game alone leaves out %d, of them %d named)"
          % (len(game_alone), sum(1 for n in game_alone if kind_of(n) == "named")))
    print("  named functions that only a tool reaches: %d  (%s)" % (len(tool_only), ", ".join(
        "%s %d" % (t, sum(1 for _, _, r in tool_only if t in r)) for t in tools)))
    print("  classes that no program constructs: %d" % len(unconstructed))
    if graph.unresolved:
        print("  classes of virtual calls with no vtable in any object (their calls land "
              "nowhere): %d" % len(graph.unresolved))
        for cls in sorted(graph.unresolved):
            print("    " + cls)
    if graph.std_unknown:
        print("  standard classes ours are built on whose own entries no layout gave (every "
              "entry of the classes built on them counts as called): %d" % len(graph.std_unknown))
        for cls in sorted(graph.std_unknown):
            print("    " + cls)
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
    # An exception that explains nothing any more is an error too: the function it named was
    # removed or renamed, or a program reaches it now, and the line would hide a later one.
    stale = [e for e in exceptions.entries if e[4] == 0]
    if stale:
        print("\nExceptions that no unreached function matches any more (remove them): %d"
              % len(stale))
        for group, pattern, form, _, _ in stale:
            print("  %s%s   (%s)" % ("" if form == "name" else form + ":", pattern, group))
    if refused:
        print("\nfile: patterns over files that hold functions a program reaches (name the "
              "unreached functions instead):")
        for pattern, live in refused:
            print("  file:%s   (%d reached, among them %s)" % (pattern, len(live),
                                                              ", ".join(live[:3])))

    total = sum(len(v) for v in unexplained.values())
    print("\nUnexplained: %d" % total)
    for heading in ("functions that no program keeps", "functions that only unreached code calls",
                    "virtual functions that no call reaches", "functions that only a tool reaches",
                    "classes that no program constructs"):
        if unexplained[heading]:
            print("  %s: %d" % (heading, len(unexplained[heading])))
            for name, source in unexplained[heading]:
                print("    %s   [%s]" % (name, source))
    return 1 if total or refused or stale else 0


if __name__ == "__main__":
    sys.exit(main())
