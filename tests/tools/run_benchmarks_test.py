#!/usr/bin/env python3
"""tools/run_benchmarks.sh on programs that print what benchmark programs printed in a run
(tests/tools/run_benchmarks/, their standard output and error as the script sees them): its
list of the goals not met, read from the verdict lines, and its list of the programs that failed.

    run_benchmarks_test.py SOURCE_ROOT
"""
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

ROOT = None


def recorded(name):
    with open(os.path.join(ROOT, "tests", "tools", "run_benchmarks", name + ".txt")) as f:
        return f.read()


def run_list(programs):
    """The script's exit status and the lines after its programs' output, for programs
    {name: (output, exit status)} that print their output and end."""
    with tempfile.TemporaryDirectory() as tmp:
        bench = os.path.join(tmp, "bench")
        os.mkdir(bench)
        for name, (output, status) in programs.items():
            with open(os.path.join(tmp, name + ".out"), "w") as f:
                f.write(output)
            path = os.path.join(bench, name)
            with open(path, "w") as f:
                f.write("#!/bin/sh\ncat '%s.out'\nexit %d\n" % (os.path.join(tmp, name), status))
            os.chmod(path, 0o755)
        done = subprocess.run([os.path.join(ROOT, "tools", "run_benchmarks.sh"), bench],
                              capture_output=True, text=True)
    tail = done.stdout[done.stdout.rindex("\n\n") + 2:]
    return done.returncode, tail


class RunBenchmarksList(unittest.TestCase):
    def test_a_goal_is_listed_once_with_its_worst_round(self):
        code, tail = run_list({
            name: (recorded(name.replace("bench_", "")), 0)
            for name in ("bench_client_idle_cpu", "bench_editor_protocol", "bench_hint_table",
                         "bench_render_world_view", "bench_world_tick")})
        self.assertEqual(code, 0, tail)
        # Met in every round: not listed. Missed: once, with the worst of the rounds (the
        # largest time, the smallest rate, wherever it stands among them) and, when there were
        # several, how many missed it; a goal is named whole (the benchmark and the figure),
        # so one benchmark's miss is not counted as a round of the others'. The unfit mark, a
        # goal NOT MET inside its line, is no verdict; the aggregates of repeated runs (mean,
        # median, spread) carry none.
        self.assertEqual(tail, textwrap.dedent("""\
            goals not met (5):
              bench_client_idle_cpu: BM_ClientIdleCpuWithMusicAndAmbience/5000/iterations:1, cpu_percent_of_one_core: 9.677 % (goal: at most 1.000 %) NOT MET
              bench_editor_protocol: BM_TemplateCountsInABox/manual_time, template_box_100k_objects_ms: 12.288 ms (goal: at most 5.000 ms) NOT MET (missed in 3 of 3 rounds; the worst shown)
              bench_hint_table: BM_GetHintFromAFullTable, get_hint_per_s: 54968 asks/s (goal: at least 200000 asks/s, ratio 0.27) NOT MET (missed in 3 of 3 rounds; the worst shown)
              bench_render_world_view: BM_PreviewFollowingThePointer, preview_refresh_ms: 1.819 ms (goal: at most 0.500 ms) NOT MET
              bench_world_tick: largest / smallest per object beyond the empty world's pulse: 4.44 (goal: at most 1.50) NOT MET
            failed programs: none
            """))

    def test_goals_of_one_figure_or_one_first_word_are_apart(self):
        # Three benchmarks judge a figure of one name, and a program judges two goals whose
        # lines begin alike: each goal missed is listed by its whole name, once, and a goal
        # met beside them is not.
        idle = recorded("client_idle_cpu").replace(") met", ") NOT MET")
        tick = recorded("world_tick")
        crime = "worst pulse's processor time with a crime every pulse"
        tick = "\n".join(line.replace(") met", ") NOT MET") if line.startswith(crime) else line
                         for line in tick.split("\n"))
        code, tail = run_list({"bench_client_idle_cpu": (idle, 0), "bench_world_tick": (tick, 0)})
        self.assertEqual(code, 0, tail)
        listed = tail.split("\n")[1:-2]
        self.assertEqual([line.split(": ")[0] + ": " + line.split(": ")[1] for line in listed], [
            "  bench_client_idle_cpu: BM_ClientIdleCpuHeadless/3000/iterations:1, cpu_percent_of_one_core",
            "  bench_client_idle_cpu: BM_ClientIdleCpuWindowedUnderXvfb/5000/iterations:1, cpu_percent_of_one_core",
            "  bench_client_idle_cpu: BM_ClientIdleCpuWithMusicAndAmbience/5000/iterations:1, cpu_percent_of_one_core",
            "  bench_world_tick: largest / smallest per object beyond the empty world's pulse",
            "  bench_world_tick: " + crime + " (least of 3 runs)",
        ], tail)
        self.assertTrue(all("missed in" not in line for line in listed), tail)

    def test_a_failed_program_fails_the_run_after_the_others_ran(self):
        failed = ("1 benchmark run(s) reported an error and timed nothing:\n"
                  "  BM_TerrainRectangleInOneBatch: no island\n")
        code, tail = run_list({"bench_live_edits": (failed, 1),
                               "bench_render_world_view": (recorded("render_world_view"), 0)})
        self.assertEqual(code, 1, tail)
        self.assertIn("bench_render_world_view: BM_PreviewFollowingThePointer, preview_refresh_ms", tail)
        self.assertTrue(tail.endswith("failed programs (1):\n  bench_live_edits (exit 1)\n"), tail)

    def test_every_goal_met_lists_none(self):
        self.assertEqual(run_list({"bench_client_idle_cpu": (
            recorded("client_idle_cpu").replace("NOT MET", "met"), 0)}),
                         (0, "goals not met: none\nfailed programs: none\n"))


if __name__ == "__main__":
    ROOT = os.path.abspath(sys.argv.pop(1))
    unittest.main()
