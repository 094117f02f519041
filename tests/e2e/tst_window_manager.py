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
import program_on_desktop  # noqa: E402
from program_on_desktop import WAIT_SECONDS, ProgramTestCase, act, run_tests, stop, wait_for  # noqa: E402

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
                # --sync waits for the unmapping; the window manager marks the state a moment later.
                wait_for(lambda: self.minimised(window), f"{name} minimised", seconds=5)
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


class TitlesWhateverTheLocale(OnOpenbox):
    """The program started with an empty environment but for its display, its folders and a locale
    that names no UTF-8 character type, or none at all. Window managers and xdotool read the older
    title property, others the newer one: both carry the Czech titles."""

    LOCALES = [
        ("none", {}),
        ("LANG=C", {"LANG": "C"}),
        ("LC_ALL=C over a UTF-8 LANG", {"LANG": "C.UTF-8", "LC_ALL": "C"}),
        ("LC_CTYPE=POSIX", {"LC_CTYPE": "POSIX"}),
        ("a locale that is not installed", {"LANG": "xx_YY.UTF-8"}),
    ]

    def setUp(self):
        # Nothing on the accessibility bus: the windows are looked at from the X server only.
        self.folder = tempfile.mkdtemp(prefix="tolem-bare-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.saved = os.path.join(self.folder, "postava.tolem")
        subprocess.run([program_on_desktop.program_path, "generuj", "--rasa", "elf", "--povolani", "valecnik",
                        "--uroven", "1", "--semeno", "1", "--vystup", self.saved],
                       env=self.session.environment, check=True, timeout=WAIT_SECONDS)

    def tearDown(self):
        pass  # each start is ended where it is made

    def start_with_only(self, locale, errors):
        """Starts the program on the saved character, its standard error into `errors`. No run-time
        folder either: Qt makes one in TMPDIR, a folder of this test."""
        kept = {k: v for k, v in self.session.environment.items()
                if k in ("DISPLAY", "HOME") or k.endswith("SAN_OPTIONS")}
        settings = [f"{k}={v}" for k, v in {**kept, "TMPDIR": self.folder, **locale}.items()]
        with open(errors, "wb") as file:
            return subprocess.Popen(["env", "-i", *settings, program_on_desktop.program_path, self.saved],
                                    stdin=subprocess.DEVNULL, stderr=file, start_new_session=True)

    def title(self, window, name):
        """A title property as text; xprop decodes it into its own UTF-8 locale."""
        said = subprocess.run(["xprop", "-id", window, "-notype", name], capture_output=True, text=True,
                              env=dict(self.session.environment, LC_ALL="C.UTF-8"), check=True,
                              timeout=WAIT_SECONDS).stdout
        found = re.fullmatch(rf'{name} = "(.*)"\n', said)
        return found.group(1) if found else said

    def titles(self, name):
        """One title property of each managed window of the program, sorted."""
        listed = re.findall(r"0x[0-9a-f]+", self.x("xprop", "-root", "_NET_CLIENT_LIST"))
        ours = [w for w in listed if self.x("xdotool", "getwindowpid", w).strip() == str(self.program.pid)]
        return sorted(self.title(w, name) for w in ours)

    def test_both_title_properties_are_czech_and_nothing_is_said(self):
        for name, locale in self.LOCALES:
            with self.subTest(locale=name):
                errors = os.path.join(self.folder, "errors")
                self.program = self.start_with_only(locale, errors)
                try:
                    wait_for(lambda: len(self.titles("_NET_WM_NAME")) == 2, "the main window and the sheet")
                    for property_name in ("_NET_WM_NAME", "WM_NAME"):
                        self.assertEqual(self.titles(property_name), ["Tolem 1.0", "Vaše postava"], property_name)
                finally:
                    stop(self.program)
                # Not even Qt's note on the run-time folder it made up.
                with open(errors, encoding="utf-8", errors="replace") as file:
                    self.assertEqual(file.read(), "")


if __name__ == "__main__":
    run_tests(__doc__)
