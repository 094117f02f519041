#!/usr/bin/python3
"""The real program's windows under a real window manager (openbox): where
their frames land, that a minimised window comes back when asked for, and
that the focus goes back to its window after a dialog.
Windows are driven through AT-SPI and looked at from the X server's side.

Usage: tst_window_manager.py PATH-TO-TOLEM"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from program_on_desktop import ProgramTestCase, act, run_tests, wait_for  # noqa: E402

# How the user opens each window, and the title it carries.
WINDOWS = [
    ("main", "Tolem 1.0"),
    ("sub-profession", "Subpovolání"),
    ("confirmation", "Tolem"),
    ("sheet", "Vaše postava"),
    ("dice", "Kostka"),
    ("monster", "Generator životů"),
    ("experience table", "Tabulka"),
    ("help", "Help"),
    ("about", "O Programu"),
]
MENU_ITEMS = {"dice": "Kostka", "monster": "Výpočet životů nestvůr", "experience table": "Tabulka zkušeností",
              "help": "Help"}


class Frame:
    """A top-level window as the X server and the window manager see it."""

    def __init__(self, info, extents):
        number = lambda label: int(re.search(label + r":\s*(-?\d+)", info).group(1))  # noqa: E731
        self.viewable = "IsViewable" in info
        left, right, top, bottom = extents
        self.x = number("Absolute upper-left X") - left
        self.y = number("Absolute upper-left Y") - top
        self.width = number("Width") + left + right
        self.height = number("Height") + top + bottom
        self.framed = top > 0

    def centre(self):
        return (self.x + self.width / 2, self.y + self.height / 2)

    def __repr__(self):
        return f"frame {self.width}x{self.height} at {self.x},{self.y}"


class OnOpenbox(ProgramTestCase):
    """The program and the X server's view of its windows."""

    def x(self, *command):
        """Runs an X client on the private display and gives its output."""
        return subprocess.run(command, env=self.session.environment, capture_output=True, text=True,
                              check=True, timeout=30).stdout

    def x_window(self, title):
        """The X window id of the program's managed top-level window with this title."""
        def find():
            listed = re.findall(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_CLIENT_LIST"))
            found = [w for w in listed if self.x("xdotool", "getwindowpid", w).strip() == str(self.program.pid)
                     and self.x("xdotool", "getwindowname", w).rstrip("\n") == title]
            return found[0] if len(found) == 1 else None
        return wait_for(find, f"the X window {title!r}")

    def frame(self, window):
        extents = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", self.x("xprop", "-id", window,
                                                                          "_NET_FRAME_EXTENTS"))
        return Frame(self.x("xwininfo", "-id", window), [int(e) for e in extents.groups()] if extents else [0] * 4)

    def minimised(self, window):
        return "_NET_WM_STATE_HIDDEN" in self.x("xprop", "-id", window, "_NET_WM_STATE")

    def active_window(self):
        return int(self.x("xdotool", "getactivewindow"))

    def work_area(self):
        values = re.search(r"=\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+)", self.x("xprop", "-root", "_NET_WORKAREA"))
        return [int(v) for v in values.groups()]

    def generate(self, level):
        self.type_into(self.main, "Rasa", "Elf")
        self.type_into(self.main, "Povolání", "Válečník")
        self.type_into(self.main, "Úroveň", level)
        self.press(self.main, "Generuj")

    def open(self, name):
        """Opens a window the way the user does; the main window is there from the start."""
        if name == "sub-profession":
            self.generate("6.úroveň")
        elif name == "confirmation":
            self.generate("1.úroveň")
        elif name == "sheet":
            self.generate("1.úroveň")
            self.press(self.window("Tolem"), "Podívat")
        elif name == "about":
            self.press(self.main, "O Programu")
        elif name in MENU_ITEMS:
            act(self.menu_item(MENU_ITEMS[name]))

    def settled_frame(self, window, placed):
        """The window's frame once it is on screen with its frame and `placed` holds,
        or the last one seen."""
        last = []

        def check():
            frame = self.frame(window)
            last[:] = [frame]
            return frame.viewable and frame.framed and placed(frame)
        try:
            wait_for(check, "placed", seconds=5)
        except AssertionError:
            pass
        return last[0]


class WindowsUnderOpenbox(OnOpenbox):
    def test_every_window_opens_centred_with_its_frame(self):
        area_x, area_y, area_width, area_height = self.work_area()
        centre = (area_x + area_width / 2, area_y + area_height / 2)

        def centred(frame):
            return all(abs(a - b) <= 1 for a, b in zip(frame.centre(), centre))
        for name, title in WINDOWS:
            with self.subTest(window=name):
                self.open(name)
                frame = self.settled_frame(self.x_window(title), centred)
                self.assertTrue(frame.framed, f"{name}: no frame from the window manager")
                self.assertTrue(centred(frame), f"{name}: {frame}, centre {frame.centre()} against {centre}")

    def test_a_minimised_window_comes_back_when_asked_for(self):
        for name, title in WINDOWS[1:]:
            with self.subTest(window=name):
                self.open(name)
                window = self.x_window(title)
                wait_for(lambda: self.frame(window).viewable, f"{name} on screen")
                self.x("xdotool", "windowminimize", "--sync", window)
                self.assertTrue(self.minimised(window), f"{name} did not minimise")
                self.open(name)
                wait_for(lambda: self.frame(window).viewable and not self.minimised(window), f"{name} back", seconds=5)
                wait_for(lambda: self.active_window() == int(window, 16), f"{name} active", seconds=5)
                # The way back leaves one window of that title.
                self.assertEqual(self.x_window(title), window)


class FocusAfterDialogs(OnOpenbox):
    def key(self, *keys):
        self.x("xdotool", "key", "--clearmodifiers", *keys)

    def test_the_sheet_has_the_focus_after_replacing_a_file(self):
        """The window manager would put it anywhere; the next Enter must not reach "Generuj"."""
        folder = tempfile.mkdtemp(prefix="tolem-focus-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        existing = os.path.join(folder, "jan.tolem")
        self.open("sheet")
        sheet = self.x_window("Vaše postava")
        for attempt in range(6):
            with self.subTest(attempt=attempt):
                with open(existing, "w", encoding="utf-8") as file:
                    file.write("stará")
                self.x("xdotool", "windowactivate", "--sync", sheet)
                self.key("ctrl+s")
                self.window("Uložit postavu")
                wait_for(lambda: self.active_window() != int(sheet, 16), "the dialog active")
                # Typed as a user types, into the focused name box.
                self.key("ctrl+a")
                self.x("xdotool", "type", "--delay", "20", os.path.join(folder, "jan"))
                self.key("Return")
                wait_for(lambda: len(self.x("xdotool", "search", "--name", "^Uložit postavu$").split()) > 1,
                         "the question whether to replace the file")
                self.key("alt+a")
                wait_for(lambda: open(existing, "rb").read(1) == b"{", "saved")
                wait_for(lambda: self.active_window() == int(sheet, 16), "the sheet active", seconds=5)


class WindowsLargerThanTheScreen(OnOpenbox):
    # The sheet and the help window then exceed 1280 x 1024 both ways.
    program_environment = {"QT_SCALE_FACTOR": "3"}

    def test_their_top_left_corner_is_on_screen(self):
        area_x, area_y, area_width, area_height = self.work_area()
        for name, title in [("sheet", "Vaše postava"), ("help", "Help")]:
            with self.subTest(window=name):
                self.open(name)
                frame = self.settled_frame(self.x_window(title), lambda f: (f.x, f.y) == (area_x, area_y))
                self.assertGreater(frame.width, area_width, name)
                self.assertGreater(frame.height, area_height, name)
                self.assertEqual((frame.x, frame.y), (area_x, area_y), f"{name}: {frame}")


if __name__ == "__main__":
    run_tests(__doc__)
