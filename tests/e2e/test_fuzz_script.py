"""fuzz/run.sh as a user first meets it: --help prints the usage and does nothing else."""

import os
import subprocess
import tempfile
import unittest

from harness import SOURCE_DIR

SCRIPT = os.path.join(SOURCE_DIR, "fuzz", "run.sh")


class FuzzScriptTest(unittest.TestCase):
    def test_help_prints_the_usage_only(self):
        with tempfile.TemporaryDirectory() as folder:
            build = os.path.join(folder, "build")
            for flag in ("--help", "-h"):
                with self.subTest(flag):
                    done = subprocess.run([SCRIPT, "--build", build, flag], capture_output=True,
                                          text=True, timeout=30)
                    self.assertEqual((done.returncode, done.stderr), (0, ""))
                    lines = done.stdout.splitlines()
                    self.assertTrue(lines[0].startswith("Builds the fuzz targets"), lines)
                    self.assertIn("  fuzz/run.sh [--seconds N] [--build DIR] [TARGET ...]", lines)
                    # Neither the script's own code nor its comment marks are shown.
                    self.assertEqual([l for l in lines if l.startswith(("#", "set "))], [])
                    self.assertFalse(os.path.exists(build), "--help built the targets")


if __name__ == "__main__":
    unittest.main()
