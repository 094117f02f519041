#!/usr/bin/python3
"""A phone at the game master's table, end to end: the real desktop opens a
party file and its table window; the QR code is read off a screenshot by a
real decoder; a phone-sized Chromium (web/tests/table-phone.test.ts) opens that
link, makes a character and sends it; the game master accepts it through
AT-SPI, the phone hears so, and the party saved with Ctrl+S holds the very
character the phone sent. Served on an address other than loopback where the
machine has one (or, as root, a dummy interface), as phones see it.

It needs the site and the page's data (TOLEM_SITE and TOLEM_SITE_DATA, as CTest
sets them) and the page's test tools (web/node_modules, Chromium): without them it is skipped, unless
TOLEM_TABLE_PHONE_REQUIRED=1 (scripts/test-web) makes that a failure.

Usage: tst_table_phone.py PATH-TO-TOLEM"""

import os
import socket
import subprocess
import sys
import tempfile
import unittest
from urllib.parse import urlsplit

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_on_desktop  # noqa: E402
from program_on_desktop import ProgramTestCase, act, descendants, run_tests, text_of, wait_for  # noqa: E402

REPOSITORY = os.path.abspath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
WEB = os.path.join(REPOSITORY, "web")
SITE = os.environ.get("TOLEM_SITE", "")
SITE_DATA = os.environ.get("TOLEM_SITE_DATA", "")
PLAYWRIGHT = os.path.join(WEB, "node_modules", ".bin", "playwright")
CHROMIUM = os.environ.get("TOLEM_CHROMIUM", "/usr/bin/chromium")
FIRST_MEMBER = os.path.join(REPOSITORY, "tests", "corpus", "character-files", "accepted", "whole-character.tolem")
NAME = "Vendelín"
DUMMY = ("tolem1", "10.77.1.1/24")
# Chromium's start, the page's load and a character made by hand on a busy machine.
PHONE_SECONDS = 120

FOLDER = tempfile.TemporaryDirectory(prefix="tolem-table-phone-")
PARTY = os.path.join(FOLDER.name, "druzina.tolem")


def missing():
    """Why the phone cannot run here, or None."""
    needed = ((os.path.join(SITE, "index.html"), "the site (scripts/web --build-only)"),
              (SITE_DATA, "data for the page's tests"),
              (PLAYWRIGHT, "the page's test tools (npm ci in web/)"), (CHROMIUM, "Chromium"))
    for path, what in needed:
        if not os.path.exists(path):
            return f"no {what}: {path}"
    return None


def tolem(*arguments):
    return subprocess.run([program_on_desktop.program_path, *arguments], check=True, capture_output=True, timeout=60,
                          env=dict(os.environ, QT_QPA_PLATFORM="offscreen",
                                   XDG_CONFIG_HOME=os.path.join(FOLDER.name, "config"))).stdout.decode()


def machine_has_an_address():
    listed = subprocess.run(["ip", "-4", "-o", "addr", "show", "scope", "global"], capture_output=True, timeout=30)
    return listed.returncode == 0 and listed.stdout.strip() != b""


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class PhoneAtTheTable(ProgramTestCase):
    program_environment = {"TOLEM_SITE": SITE}
    program_arguments = (PARTY,)
    dummy_made = False

    @classmethod
    def setUpClass(cls):
        why = missing()
        if why:
            if os.environ.get("TOLEM_TABLE_PHONE_REQUIRED") == "1":
                raise AssertionError(why)
            raise unittest.SkipTest(why)
        # A party with a member already: the one the phone sends is added beside it.
        tolem("druzina", "pridej", PARTY, FIRST_MEMBER)
        # Made before the program starts, which picks its address then.
        if not machine_has_an_address() and os.geteuid() == 0:
            name, address = DUMMY
            made = subprocess.run(["ip", "link", "add", name, "type", "dummy"], capture_output=True, timeout=30)
            if made.returncode == 0:
                cls.dummy_made = True
                subprocess.run(["ip", "addr", "add", address, "dev", name], check=True, timeout=30)
                subprocess.run(["ip", "link", "set", name, "up"], check=True, timeout=30)
        super().setUpClass()

    @classmethod
    def tearDownClass(cls):
        if cls.dummy_made:
            subprocess.run(["ip", "link", "del", DUMMY[0]], timeout=30)
        super().tearDownClass()

    def test_a_phone_sends_a_character_the_game_master_accepts(self):
        party = self.window("Družina")  # opened by the file on the command line
        act(self.control(party, "menu item", "Hrát u stolu…"))
        table = self.window("Stůl")
        address = wait_for(lambda: text_of(self.control(table, "text", "Adresa pro telefony")), "the address")
        self.assertEqual(wait_for(self.screenshot_code, "a QR code on the screen"), address)
        print(f"The table serves {address}", file=sys.stderr)
        if urlsplit(address).hostname == "127.0.0.1":
            print("Served on loopback (no other address, and no dummy interface could be made: it needs root and "
                  "the kernel's dummy module): the page is a secure context there, unlike on a phone.",
                  file=sys.stderr)

        sent = os.path.join(FOLDER.name, "poslana.tolem")
        scratch = tempfile.TemporaryDirectory(prefix="tolem-phone-")  # Chromium's own temporary folder
        self.addCleanup(scratch.cleanup)
        # A file, not a pipe: a long report can never block the phone.
        said = open(os.path.join(scratch.name, "phone.log"), "w+", encoding="utf-8")
        self.addCleanup(said.close)
        phone = subprocess.Popen(
            [PLAYWRIGHT, "test", "-c", "tests/playwright.config.ts", "--project=phone", "tests/table-phone.test.ts"],
            cwd=WEB, stdout=said, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, start_new_session=True,
            env=dict(os.environ, TOLEM_TABLE_LINK=address, TOLEM_TABLE_NAME=NAME, TOLEM_TABLE_SENT=sent,
                     TMPDIR=scratch.name, TOLEM_WEB_TEST_PORT=str(free_port())))
        self.addCleanup(program_on_desktop.stop, phone)

        def report():
            said.seek(0)
            return said.read()

        listed = self.control(table, "table", "Postavy z telefonů")
        wait_for(lambda: phone.poll() is not None or any(d.name == NAME for d in descendants(listed)),
                 "the phone's character in the window", PHONE_SECONDS)
        if phone.poll() is not None:
            self.fail(f"the phone ended before its character arrived:\n{report()}")
        self.press(table, "Přijmout")
        self.assertEqual(phone.wait(PHONE_SECONDS), 0, report())
        self.assertIn("1 passed", report())

        wait_for(lambda: any(d.name == NAME for d in descendants(self.control(party, "table", "Členové družiny"))),
                 "the character in the party")
        # Saved as a game master saves it: Ctrl+S in the party window, brought to the front.
        subprocess.run(["xdotool", "search", "--name", "Družina$", "windowactivate", "--sync", "key", "ctrl+s"],
                       env=self.session.environment, check=True, timeout=30)
        expected = [tolem("export", FIRST_MEMBER), tolem("export", sent)]
        wait_for(lambda: len(tolem("export", PARTY).splitlines()) == len(expected), "the party saved", 10)
        self.assertEqual(tolem("export", PARTY).splitlines(keepends=True), expected)


if __name__ == "__main__":
    run_tests(__doc__.strip().splitlines()[-1])
