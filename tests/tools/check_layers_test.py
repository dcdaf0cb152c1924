#!/usr/bin/env python3
"""The layering check on small trees: a clean one passes, a wrong include and a cycle fail."""
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")


def make_tree(root, areas, files):
    for area, uses in areas.items():
        os.makedirs(os.path.join(root, "library", area), exist_ok=True)
        with open(os.path.join(root, "library", area, "CMakeLists.txt"), "w") as f:
            # A comment naming USES must not count.
            f.write(f"# not a USES line\nsirelo_area_library(Y{area}\n  USES {' '.join(uses)}\n  DEPS ZLIB::ZLIB)\n")
    for path, text in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w") as f:
            f.write(text)


def run(root):
    return subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)


AREAS = {"platform": [], "core": ["platform"], "io": ["core"], "runtime": ["io"]}


class CheckLayers(unittest.TestCase):
    def test_includes_within_the_declared_uses_pass(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, AREAS, {
                "library/runtime/YModule.cpp": '#include "runtime/YModule.h"\n#include "io/YFile.h"\n'
                                               '#include "platform/win32/Win32Thread.h"\n#include <zlib.h>\n',
                "tests/io/YFileTest.cpp": '#include "support/TempFolder.h"\n#include "core/YString.h"\n',
            })
            result = run(root)
            self.assertEqual(result.returncode, 0, result.stderr)

    def test_an_include_of_a_higher_area_fails_with_its_place(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, AREAS, {
                "library/core/YVariant.cpp": '#include "core/YVariant.h"\n\n#include "io/YFile.h"\n',
            })
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("library/core/YVariant.cpp:3: area 'core' includes 'io/'", result.stderr)

    def test_a_test_folder_follows_its_area(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, AREAS, {"tests/io/YFileTest.cpp": '#include "runtime/YModule.h"\n'})
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("tests/io/YFileTest.cpp:1: area 'io' includes 'runtime/'", result.stderr)

    def test_a_cycle_between_areas_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"core": ["io"], "io": ["core"]}, {})
            result = run(root)
            self.assertEqual(result.returncode, 1)
            self.assertIn("cycle", result.stderr)

    def test_a_used_area_that_does_not_exist_fails(self):
        with tempfile.TemporaryDirectory() as root:
            make_tree(root, {"core": ["nowhere"]}, {})
            self.assertEqual(run(root).returncode, 1)


if __name__ == "__main__":
    unittest.main()
