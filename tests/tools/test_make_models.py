#!/usr/bin/python3
"""Where make_models.sh puts its results: under build/models/ unless --install
asks it to replace the shipped models and report; MODELS and REPORT still
choose. Runs the script up to its first step only (FROM names no step), with
stand-ins for the built tools, so nothing is made or replaced.

    test_make_models.py
"""

import os
import stat
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SCRIPT = os.path.join(ROOT, "tools", "train", "make_models.sh")


class MakeModelsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.build = self.tmp.name
        for tool in ("tools/train/stemvolta-export", "tools/nn/nn-predict",
                     "tools/render/stemvolta-render"):
            path = os.path.join(self.build, tool)
            os.makedirs(os.path.dirname(path))
            with open(path, "w") as f:
                f.write("#!/bin/sh\nexit 1\n")
            os.chmod(path, stat.S_IRWXU)

    def tearDown(self):
        self.tmp.cleanup()

    def destinations(self, args, env=None):
        done = subprocess.run(["bash", SCRIPT, self.build] + args, capture_output=True,
                              text=True, env=dict(os.environ, FROM="none", **(env or {})))
        self.assertEqual(2, done.returncode, done.stderr)
        self.assertIn("FROM=none is not a step", done.stderr)
        lines = [line for line in done.stdout.splitlines() if "models to" in line]
        self.assertEqual(1, len(lines), done.stdout)
        return lines[0]

    def test_results_go_to_build_unless_asked(self):
        cases = [
            ([], {}, "models to build/models, report to build/models/separation-quality.md"),
            (["--install"], {},
             "models to plugin/resources, report to docs/separation-quality.md"),
            ([], {"MODELS": "/elsewhere", "REPORT": "/elsewhere/r.md"},
             "models to /elsewhere, report to /elsewhere/r.md"),
        ]
        for args, env, expected in cases:
            with self.subTest(args=args, env=env):
                self.assertIn(expected, self.destinations(args, env))

    def test_unknown_arguments_are_refused(self):
        for args in (["--instal"], ["--install", "more"]):
            with self.subTest(args=args):
                done = subprocess.run(["bash", SCRIPT, self.build] + args, capture_output=True,
                                      text=True, env=dict(os.environ, FROM="none"))
                self.assertEqual(2, done.returncode)
                self.assertIn("usage:", done.stderr)


if __name__ == "__main__":
    unittest.main()
