"""The layer check: the project's own sources pass, and small trees with an
upward include or a circle fail."""

import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "tools", "check_layers.py")


def check(tree):
    """Runs the check on a tree given as {path under src/: text}."""
    with tempfile.TemporaryDirectory() as top:
        for path, text in tree.items():
            full = os.path.join(top, "src", path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w") as f:
                f.write(text)
        done = subprocess.run([sys.executable, SCRIPT, top], capture_output=True, text=True,
                              timeout=30, stdin=subprocess.DEVNULL)
        return done.returncode, done.stdout


def inc(*headers):
    return "".join(f'#include "{h}"\n' for h in headers)


class CheckLayers(unittest.TestCase):
    def test_the_sources_point_down(self):
        done = subprocess.run([sys.executable, SCRIPT, ROOT], capture_output=True, text=True,
                              timeout=30, stdin=subprocess.DEVNULL)
        self.assertEqual(done.returncode, 0, done.stdout)

    def test_trees(self):
        cases = [
            ("downward includes pass", {
                "base/text.h": "", "files/channels.h": inc("base/text.h"),
                "run/run_sequence.cpp": inc("files/channels.h", "platform/seam/services.h"),
                "platform/seam/services.h": "", "main/posix_main.cpp": inc("process/process.h"),
                "process/process.h": ""}, 0, []),
            ("the core and the platforms include the keystroke table", {
                "run/keyboard.h": inc("platform/seam/pc_keystrokes.h"),
                "platform/posix/keys/key_decoder.cpp": inc("platform/seam/pc_keystrokes.h"),
                "platform/seam/pc_keystrokes.h": ""}, 0, []),
            ("the keystroke table includes nothing above it", {
                "platform/seam/pc_keystrokes.h": inc("platform/seam/services.h"),
                "platform/seam/services.h": ""},
             1, ["platform/seam/pc_keystrokes.h: includes platform/seam/services.h"]),
            ("the buffer layer lies under the base, over the seam", {
                "base/dos_failures.cpp": inc("buffers/file_buffers.h"),
                "buffers/file_buffers.h": inc("platform/seam/services.h", "platform/seam/held_write.h"),
                "platform/seam/services.h": "", "platform/seam/held_write.h": "",
                "platform/shared/abrupt_end/abrupt_end.cpp": inc("platform/seam/held_write.h"),
                "platform/posix/files/abrupt_end.cpp": inc("platform/shared/abrupt_end/abrupt_end.h"),
                "platform/shared/abrupt_end/abrupt_end.h": ""}, 0, []),
            ("the buffer layer includes the channels", {
                "buffers/file_buffers.cpp": inc("files/channels.h"), "files/channels.h": ""},
             1, ["buffers/file_buffers.cpp: includes files/channels.h"]),
            ("a platform includes the buffer layer", {
                "platform/posix/process/host_process.cpp": inc("buffers/file_buffers.h"),
                "buffers/file_buffers.h": ""},
             1, ["platform/posix/process/host_process.cpp: includes buffers/file_buffers.h"]),
            ("the POSIX host and the page share the descriptor file services", {
                "platform/posix/files/host_files.cpp": inc("platform/shared/fd_files/fd_files.h"),
                "platform/web/web_files.cpp": inc("platform/shared/fd_files/fd_files.h"),
                "platform/shared/fd_files/fd_files.h": inc("platform/seam/services.h"),
                "platform/seam/services.h": ""}, 0, []),
            ("the descriptor file services include a platform", {
                "platform/shared/fd_files/fd_files.cpp": inc("platform/posix/files/path_resolution.h"),
                "platform/posix/files/path_resolution.h": ""},
             1, ["platform/shared/fd_files/fd_files.cpp: includes platform/posix/files/path_resolution.h"]),
            ("DOS includes the descriptor file services", {
                "platform/dos/dos_files.cpp": inc("platform/shared/fd_files/fd_files.h"),
                "platform/shared/fd_files/fd_files.h": ""},
             1, ["platform/dos/dos_files.cpp: includes platform/shared/fd_files/fd_files.h"]),
            ("a shared helper includes a platform", {
                "platform/shared/abrupt_end/abrupt_end.cpp": inc("platform/windows/windows_handles.h"),
                "platform/windows/windows_handles.h": ""},
             1, ["platform/shared/abrupt_end/abrupt_end.cpp: includes platform/windows/windows_handles.h"]),
            ("a platform's file starts the process", {
                "platform/posix/main.cpp": inc("process/process.h"), "process/process.h": ""},
             1, ["platform/posix/main.cpp: includes process/process.h"]),
            ("a lower layer includes a higher one", {
                "base/text.h": inc("process/error_stop.h"), "process/error_stop.h": ""},
             1, ["base/text.h: includes process/error_stop.h"]),
            ("the platform includes the core", {
                "platform/dos/dos_files.cpp": inc("base/stops.h"), "base/stops.h": ""},
             1, ["platform/dos/dos_files.cpp: includes base/stops.h"]),
            ("a platform includes another", {
                "platform/dos/a.cpp": inc("platform/posix/b.h"), "platform/posix/b.h": ""},
             1, ["platform/dos/a.cpp: includes platform/posix/b.h"]),
            ("the core includes a platform's own header", {
                "files/channels.cpp": inc("platform/posix/terminal/terminal.h"),
                "platform/posix/terminal/terminal.h": ""},
             1, ["files/channels.cpp: includes platform/posix/terminal/terminal.h"]),
            ("a circle within one layer", {
                "process/a.cpp": inc("process/b.h"), "process/b.cpp": inc("process/a.h"),
                "process/a.h": "", "process/b.h": ""},
             1, ["circle: process/a -> process/b -> process/a"]),
            ("a folder in no layer", {"tools/x.cpp": ""}, 1, ["tools/x.cpp: in no known layer"]),
        ]
        for name, tree, status, lines in cases:
            with self.subTest(name):
                got, out = check(tree)
                self.assertEqual(got, status, out)
                for line in lines:
                    self.assertIn(line, out)


if __name__ == "__main__":
    unittest.main()
