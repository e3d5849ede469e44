#!/usr/bin/env python3
"""scripts/check-includes.py with the project's rules, run on small source trees made here."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHECK = os.path.join(ROOT, "scripts", "check-includes.py")

# A tree that keeps every rule: includes that go down the layers, a source file with its header,
# an implementation in a sub-folder, the card's header where it may be included, a quoted
# include found beside its file, and lines that are no include of the tree.
SOUND = {
    "src/platform/event.h": "",
    "src/platform/posix/event.cpp": '#include "platform/event.h"\n',
    "src/com/com.h": '#include "platform/event.h"\n',
    "src/settings/node.h": '#include "com/com.h"\n',
    "src/settings/node.cpp": '#  include "settings/node.h"\n'
    '// #include "camera/jai_card.h"\n'
    '#include "generated_text.h"\n',
    "src/camera/jai_card.h": '#include "settings/node.h"\n',
    "src/camera/card_stream.cpp": '#include "camera/jai_card.h"\n',
    "src/camera/jai_card.cpp": '#include "camera/jai_card.h"\n',
    "src/grabber/grabber.h": '#include "camera/jai_card.h"\n',
    "src/module/factory.cpp": '#include "grabber/grabber.h"\n#include "camera/jai_card.h"\n',
    "tests/camera/card_test.cpp": '#include "camera/jai_card.h"\n',
    "tools/host/tool.cpp": '#include "tool_options.h"\n',
    "tools/host/tool_options.h": '#include "platform/event.h"\n',
}

# name, files added to (or replacing those of) the sound tree, the lines the check must report
CASES = [
    ("a sound tree", {}, []),
    (
        "two headers that include each other",
        {
            "src/settings/a.h": '#include "settings/b.h"\n',
            "src/settings/b.h": '#include "a.h"\n',
        },
        [
            "include circle through src/settings/a.h, src/settings/b.h:",
            "  src/settings/a.h:1 includes src/settings/b.h",
            "  src/settings/b.h:1 includes src/settings/a.h",
        ],
    ),
    (
        "a circle through a source file, counted with its header",
        {
            "src/settings/node.cpp": '#include "settings/node.h"\n#include "settings/value.h"\n',
            "src/settings/value.h": '#include "settings/node.h"\n',
        },
        [
            "include circle through src/settings/node.cpp, src/settings/node.h, "
            "src/settings/value.h:",
            "  src/settings/node.cpp:2 includes src/settings/value.h",
            "  src/settings/value.h:1 includes src/settings/node.h",
        ],
    ),
    (
        "a circle through an implementation in a sub-folder",
        {
            "src/platform/posix/event.cpp": '#include "platform/event.h"\n'
            '#include "platform/posix/names.h"\n',
            "src/platform/posix/names.h": "",
            "src/platform/posix/names.cpp": '#include "platform/posix/names.h"\n'
            '#include "platform/event.h"\n',
        },
        [
            "include circle through src/platform/event.h, src/platform/posix/event.cpp, "
            "src/platform/posix/names.cpp, src/platform/posix/names.h:",
            "  src/platform/posix/event.cpp:2 includes src/platform/posix/names.h",
            "  src/platform/posix/names.cpp:2 includes src/platform/event.h",
        ],
    ),
    (
        "a circle among the tools",
        {"tools/host/tool_options.h": '#include "tool.h"\n', "tools/host/tool.h": ""},
        ["include circle through tools/host/tool.cpp, tools/host/tool.h, tools/host/tool_options.h:"],
    ),
    (
        "an include of a layer above",
        {"src/com/com.h": '#include "settings/node.h"\n'},
        [
            "src/com/com.h:1 includes src/settings/node.h: src/settings is on a layer above src/com",
            "include circle through src/com/com.h, src/settings/node.cpp, src/settings/node.h:",
        ],
    ),
    (
        "an include of a folder on the same layer",
        {"src/timesource/stamp.h": '#include "settings/node.h"\n'},
        [
            "src/timesource/stamp.h:1 includes src/settings/node.h: "
            "src/timesource and src/settings are on one layer"
        ],
    ),
    (
        "the card's header below the camera",
        {"src/settings/value.cpp": '#include "camera/jai_card.h"\n'},
        [
            "src/settings/value.cpp:1 includes src/camera/jai_card.h: "
            "src/camera is on a layer above src/settings",
            "src/settings/value.cpp:1 includes src/camera/jai_card.h: only src/grabber/* "
            "src/module/* src/camera/jai_card.* src/camera/card_* include it",
        ],
    ),
    (
        "the card's header in a camera file that is not the card's",
        {"src/camera/camera_directory.cpp": '#include "camera/jai_card.h"\n'},
        [
            "src/camera/camera_directory.cpp:1 includes src/camera/jai_card.h: only src/grabber/* "
            "src/module/* src/camera/jai_card.* src/camera/card_* include it"
        ],
    ),
    (
        "a folder the layers do not name",
        {"src/newpart/part.h": '#include "platform/event.h"\n'},
        [
            "src/newpart/part.h:1 includes src/platform/event.h: src/newpart is in no layer of "
            "scripts/include_rules.txt"
        ],
    ),
]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as out:
                out.write(text)
        result = subprocess.run(
            [sys.executable, CHECK, "--root", root],
            capture_output=True,
            text=True,
            check=False,
        )
    return result.returncode, result.stdout.splitlines()


class IncludeCheckTest(unittest.TestCase):
    def test_cases(self):
        for name, added, wanted in CASES:
            with self.subTest(name):
                code, lines = run_check({**SOUND, **added})
                self.assertEqual(code, 1 if wanted else 0, "\n".join(lines))
                for line in wanted:
                    self.assertIn(line, lines)
                # Nothing is reported beyond the problems wanted (the indented lines detail them).
                reported = [line for line in lines[:-1] if not line.startswith("  ")]
                self.assertCountEqual(reported, [w for w in wanted if not w.startswith("  ")])


if __name__ == "__main__":
    unittest.main()
