#!/usr/bin/env python3
"""tools/unreached_functions.py on a small build of its own: a library and the four programs,
compiled through the script's own compile launcher and linked as the script links them, then
read against an exceptions list. Each case of the report is one function of the fixture.

    unreached_functions_test.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = None

LIBRARY = {
    # Calls through an interface land on the implementation's entry; one virtual of it is never
    # called, and the helper only it calls is unreached with it.
    "core/speaker.h": """
        #include <exception>
        #include <sstream>
        struct Speaker {
            virtual ~Speaker();
            virtual int Say(int) = 0;
            virtual int Hush() = 0;
        };
        struct Listener {
            virtual ~Listener();
            virtual int Hear(int) = 0;
        };
        // Listener is a second base: its calls land through the thunk of its own vtable.
        struct Loud : Speaker, Listener {
            int Say(int) override;
            int Hush() override;
            int Hear(int) override;
            virtual int Whisper();
            virtual int Echo();
            // Two virtual functions that only call each other: nothing else does.
            virtual int Ping(int);
            virtual int Pong(int);
            // A caller could take it as &Loud::Murmur, but none does: this comment is no use.
            virtual int Murmur();
        };
        // Built on standard classes: the library calls their own entries (what, the
        // destructors); Code and Lines are this program's own, and only Lines is called.
        struct Fault : std::exception {
            const char* what() const noexcept override;
            virtual int Code() const;
        };
        struct Log : std::ostringstream {  // a virtual base: its vtable has two parts
            virtual int Lines();
        };
        struct Unmade {
            Unmade();
            int Count() const;
            int n;
        };
        Speaker* MakeLoud();
        int SayThrough(Speaker* s);
        int HearThrough(Listener* l);
        int ByTable(int which);
        int ForTheToolOnly();
        int NeverCalled();
        int CallsWhisper(Loud* l);
        int UnmadeCount();
        std::exception* MakeFault();
        int LogLines();
    """,
    "core/speaker.cpp": """
        #include "core/speaker.h"
        Speaker::~Speaker() {}
        Listener::~Listener() {}
        static int QuietHelper() { return 7; }
        int Loud::Say(int n) { return n + 1; }
        int Loud::Hush() { return QuietHelper(); }
        int Loud::Hear(int n) { return n * 2; }
        int Loud::Whisper() { return 3; }
        int Loud::Echo() { return 4; }
        int Loud::Ping(int n) { return n > 0 ? Pong(n - 1) : 0; }
        int Loud::Pong(int n) { return Ping(n); }
        int Loud::Murmur() { return 8; }
        const char* Fault::what() const noexcept { return "fault"; }
        int Fault::Code() const { return 9; }
        std::exception* MakeFault() { return new Fault; }
        int Log::Lines() { return 10; }
        int LogLines() {
            Log log;
            Log* through = &log;
            return through->Lines();
        }
        Speaker* MakeLoud() { return new Loud; }
        int SayThrough(Speaker* s) { return s->Say(1); }
        int HearThrough(Listener* l) { return l->Hear(2); }
        int ForTheToolOnly() { return 5; }
        // Never called: the linker drops it, and with it its call of Whisper.
        int CallsWhisper(Loud* l) { return l->Whisper(); }
        int NeverCalled() { return 6; }
        Unmade::Unmade() : n(0) {}
        int Unmade::Count() const { return n; }
        int UnmadeCount() { static const Unmade* none = nullptr; return none ? none->Count() : 0; }
    """,
    # A handler reached only through a table of function pointers.
    "core/table.cpp": """
        #include "core/speaker.h"
        static int First() { return 1; }
        static int Second() { return 2; }
        static int (*const kTable[])() = {First, Second};
        int ByTable(int which) { return kTable[which & 1](); }
    """,
}

PROGRAMS = {
    "zqdemo": ("app/main.cpp", """
        #include "core/speaker.h"
        int main(int argc, char**) {
            Speaker* s = MakeLoud();
            int n = SayThrough(s) + HearThrough(dynamic_cast<Listener*>(s)) + ByTable(argc);
            // A call no vtable slot of the graph shows, after a string that is no comment.
            const char* slash = "/*"; int (Loud::*echo)() = &Loud::Echo;
            n += (static_cast<Loud*>(s)->*echo)() + slash[0];
            delete s;
            delete MakeFault();
            n += LogLines();
            return n + UnmadeCount() > 100;
        }
    """),
    "content_builder": ("tools/content_builder/main.cpp", """
        #include "core/speaker.h"
        int main() { return ForTheToolOnly() == 0; }
    """),
    "zqsc": ("tools/zqsc/main.cpp", "int main() { return 0; }\n"),
    "zqarchive": ("tools/zqarchive/main.cpp", "int main() { return 0; }\n"),
}

OUTPUTS = {"zqdemo": "run/zqdemo", "content_builder": "tools/content_builder",
           "zqsc": "tools/zqsc", "zqarchive": "tools/zqarchive"}


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(textwrap.dedent(text))


class Fixture:
    """The fixture's build directory, made once."""

    def __init__(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.src = os.path.join(self.tmp.name, "src")
        self.build = os.path.join(self.tmp.name, "build")
        for rel, text in LIBRARY.items():
            write(os.path.join(self.src, rel), text)
        for program, (rel, text) in PROGRAMS.items():
            write(os.path.join(self.src, rel), text)
        launcher = [os.path.join(ROOT, "tools", "unreached_functions.sh"), "--compile", "g++",
                    "-std=c++20", "-O0", "-ffunction-sections", "-fdata-sections",
                    "-I", self.src]
        members = []
        for rel in LIBRARY:
            if rel.endswith(".cpp"):
                obj = os.path.join("CMakeFiles", "zq_core.dir", rel + ".o")
                self.compile(launcher, rel, obj)
                members.append(obj)
        self.run(["ar", "qc", "libzq_core.a"] + members)
        os.makedirs(os.path.join(self.build, "gc"))
        for program, (rel, _) in PROGRAMS.items():
            obj = os.path.join("CMakeFiles", program + ".dir", rel + ".o")
            self.compile(launcher, rel, obj)
            out = OUTPUTS[program]
            os.makedirs(os.path.join(self.build, os.path.dirname(out)), exist_ok=True)
            link = subprocess.run(
                ["g++", "-o", out, obj, "libzq_core.a", "-Wl,--gc-sections",
                 "-Wl,--print-gc-sections", "-Wl,-Map=gc/%s.map" % program],
                cwd=self.build, capture_output=True, text=True, check=True)
            write(os.path.join(self.build, "gc", program + ".gc.txt"), link.stderr)

    def compile(self, launcher, rel, obj):
        os.makedirs(os.path.join(self.build, os.path.dirname(obj)), exist_ok=True)
        self.run(launcher + ["-o", obj, "-c", os.path.join(self.src, rel)])

    def run(self, args):
        subprocess.run(args, cwd=self.build, check=True, capture_output=True, text=True)

    def report(self, exceptions):
        path = os.path.join(self.tmp.name, "exceptions.txt")
        write(path, exceptions)
        done = subprocess.run(
            [sys.executable, os.path.join(ROOT, "tools", "unreached_functions.py"), self.build,
             self.src, path], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class UnreachedFunctions(unittest.TestCase):
    fixture = None

    @classmethod
    def setUpClass(cls):
        cls.fixture = Fixture()

    @staticmethod
    def section(report, heading):
        """The lines listed under one heading of the unexplained part."""
        lines = report.split("\nUnexplained:")[1].splitlines()
        out, inside = [], False
        for line in lines:
            if line.startswith("  ") and not line.startswith("    "):
                inside = line.strip().startswith(heading + ":")
            elif inside and line.startswith("    "):
                out.append(line.strip().split("   [")[0])
        return out

    def test_each_unreached_function_is_reported_under_why(self):
        code, report = self.fixture.report("")
        self.assertEqual(code, 1, report)
        expected = {
            # gc-sections drops them.
            "functions that no program keeps": ["CallsWhisper(Loud*)", "NeverCalled()"],
            # Kept for the vtable, but no call can land on them: Hush and Whisper are called
            # by nothing the programs keep (CallsWhisper went), the dynamic_cast is no call.
            # Ping and Pong call each other and nothing else calls them; Murmur is named in a
            # comment only; Code is Fault's own, not std::exception's, whose entries the
            # library calls.
            "virtual functions that no call reaches": [
                "Fault::Code() const", "Loud::Hush()", "Loud::Murmur()", "Loud::Ping(int)",
                "Loud::Pong(int)", "Loud::Whisper()"],
            "functions that only unreached code calls": ["QuietHelper()"],
            "functions that only a tool reaches": ["ForTheToolOnly()  (content_builder)"],
            "classes that no program constructs": ["class Unmade"],
        }
        for heading, names in expected.items():
            self.assertEqual(sorted(self.section(report, heading)), names,
                             heading + "\n" + report)
        # Reached: through the interface (Say), through the second base's thunk (Hear), through
        # a pointer to member (Echo), through a table of pointers (First, Second), by the
        # standard library (what), through a class with a virtual base (Lines), and the count
        # of a class never made.
        for name in ("Loud::Say(int)", "Loud::Hear(int)", "Loud::Echo()", "First()", "Second()",
                     "Fault::what() const", "Log::Lines()", "Unmade::Count() const"):
            self.assertNotIn(name, report.split("\nUnexplained:")[1])
        self.assertNotIn("classes of virtual calls with no vtable", report)
        self.assertNotIn("standard classes ours are built on", report)

    EVERY_ONE_EXPLAINED = """
        ## never called: the fixture's spare parts
        Loud::Hush(*
        Loud::Whisper(*
        Loud::Ping(*
        Loud::Pong(*
        Loud::Murmur(*
        Fault::Code(*
        QuietHelper(*
        NeverCalled(*
        CallsWhisper(*
        class:Unmade
        ## reached by a tool only: the content builder's part
        ForTheToolOnly(*
        """

    def test_explained_functions_are_counted_under_their_group(self):
        code, report = self.fixture.report(self.EVERY_ONE_EXPLAINED)
        self.assertEqual(code, 0, report)
        self.assertIn("Unexplained: 0", report)
        self.assertIn("  10  never called: the fixture's spare parts", report)
        self.assertIn("   1  reached by a tool only: the content builder's part", report)

    def test_an_exception_that_explains_nothing_fails_the_check(self):
        code, report = self.fixture.report(self.EVERY_ONE_EXPLAINED + """
        ## never called: a function removed since
        RunCallbacks(*
        """)
        self.assertEqual(code, 1, report)
        self.assertIn("Unexplained: 0", report)
        stale = report.split("Exceptions that no unreached function matches")[1]
        self.assertIn("RunCallbacks(*   (never called: a function removed since)", stale)
        self.assertNotIn("Loud::Hush", stale)

    def test_a_tool_only_function_is_explained_by_a_tool_group_alone(self):
        code, report = self.fixture.report("""
            ## never called: a wrong reason
            ForTheToolOnly(*
            """)
        self.assertEqual(code, 1)
        self.assertEqual(self.section(report, "functions that only a tool reaches"),
                         ["ForTheToolOnly()  (content_builder)"])
        self.assertIn("ForTheToolOnly(*   (never called: a wrong reason)", report)

    def test_a_file_pattern_over_a_reached_function_is_refused(self):
        code, report = self.fixture.report("""
            ## never called: the whole file
            file:core/speaker.cpp
            ## reached by a tool only: the content builder's part
            ForTheToolOnly(*
            """)
        self.assertEqual(code, 1)
        refused = report.split("file: patterns over files")[1]
        self.assertRegex(refused, r"file:core/speaker.cpp   \(\d+ reached, among them ")
        self.assertIn("ForTheToolOnly()", refused)


if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
