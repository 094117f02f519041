#!/usr/bin/python3
"""The game master's table on the real desktop: opened from the main window's
background menu, its QR code read from a screenshot by a real decoder, a
character posted to it as a phone posts one, accepted through AT-SPI into the
party.

Usage: tst_table.py PATH-TO-TOLEM"""

import json
import os
import subprocess
import sys
import tempfile
import time
import urllib.request

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_on_desktop  # noqa: E402
from program_on_desktop import (WAIT_SECONDS, ProgramTestCase, act, children, descendants, run_tests,  # noqa: E402
                                text_of, wait_for)

CHARACTER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "character-files", "accepted",
                         "whole-character.tolem")
# The window shows nothing of the page: a stand-in site is enough.
SITE = tempfile.TemporaryDirectory(prefix="tolem-site-")
with open(os.path.join(SITE.name, "index.html"), "w", encoding="utf-8") as page:
    page.write("<!doctype html><title>Tolem</title>\n")

# Straight to the table, never through a proxy of the environment.
direct = urllib.request.build_opener(urllib.request.ProxyHandler({}))


def call(request):
    try:
        with direct.open(request, timeout=10) as answer:
            return answer.status, json.load(answer)
    except urllib.error.HTTPError as refused:
        return refused.code, json.load(refused)


class TableFromOutside(ProgramTestCase):
    program_environment = {"TOLEM_SITE": SITE.name}

    def background_menu_item(self, name):
        """Chooses an item of the main window's background menu, opened by a right click. A popup is
        no child of the application on the bus: its items are found by their focus events."""
        from gi.repository import GLib

        pyatspi = program_on_desktop.pyatspi
        focused = []

        def on_focus(event):
            if event.source is not None and event.source.getRoleName() == "menu item":
                focused.append(event.source)

        x, y, width, height = self.main.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        environment = self.session.environment
        pyatspi.Registry.registerEventListener(on_focus, "focus:")
        try:
            subprocess.run(["xdotool", "mousemove", str(x + width - 25), str(y + height - 12), "click", "3"],
                           env=environment, check=True, timeout=30)
            deadline = time.monotonic() + WAIT_SECONDS
            while not focused:
                if time.monotonic() > deadline:
                    raise AssertionError(f"no background menu after {WAIT_SECONDS} s")
                subprocess.run(["xdotool", "key", "Down"], env=environment, check=True, timeout=30)
                until = time.monotonic() + 0.3
                while not focused and time.monotonic() < until:
                    GLib.MainContext.default().iteration(False)
                    time.sleep(0.01)
        finally:
            pyatspi.Registry.deregisterEventListener(on_focus, "focus:")
        act(self.control(focused[0].parent, "menu item", name))

    def test_a_phones_character_accepted_into_the_party(self):
        self.background_menu_item("Hrát u stolu…")
        table = self.window("Stůl")

        address = wait_for(lambda: text_of(self.control(table, "text", "Adresa pro telefony")), "the address")
        self.assertRegex(address, r"^http://\d+\.\d+\.\d+\.\d+:\d+/#stul\.[A-Za-z0-9_-]{22}$")
        self.assertEqual(wait_for(self.screenshot_code, "a QR code on the screen"), address)

        site, token = address.split("#stul.")
        with open(CHARACTER, "rb") as character:
            body = character.read()
        status, sent = call(urllib.request.Request(site + "stul/postava", data=body, method="POST",
                                                   headers={"X-Tolem-Stul": token}))
        self.assertEqual((status, sent["stav"]), (202, "ceka"))
        asked = urllib.request.Request(site + "stul/postava/" + sent["id"], headers={"X-Tolem-Stul": token})

        name = json.loads(body)["postava"]["Jmeno"]
        listed = self.control(table, "table", "Postavy z telefonů")
        wait_for(lambda: any(d.name == name for d in descendants(listed)), "the character in the list")
        self.assertEqual(call(asked)[1]["stav"], "ceka")
        self.press(table, "Přijmout")
        wait_for(lambda: call(asked)[1]["stav"] == "prijato", "the phone told it was accepted")

        party = wait_for(lambda: next((w for w in children(self.application) if w.name == "Družina"), None),
                         "the party window")
        members = self.control(party, "table", "Členové družiny")
        wait_for(lambda: any(d.name == name for d in descendants(members)), "the character in the party")


if __name__ == "__main__":
    run_tests(__doc__.strip().splitlines()[-1])
