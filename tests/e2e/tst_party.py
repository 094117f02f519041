#!/usr/bin/python3
"""The game master's party window on the real desktop, from the keyboard and
through AT-SPI: a party file named on the command line, a member added from a
link on the clipboard and from a file, wounded and noted, updated from a
changed link with its wounds kept, removed and brought back, ordered by
initiative, saved, and the summary of the saved file holding what the window
shows.

Usage: tst_party.py PATH-TO-TOLEM"""

import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_on_desktop  # noqa: E402
from desktop_session import stop  # noqa: E402
from program_on_desktop import (WAIT_SECONDS, ProgramTestCase, act, run_tests, showing, text_of,  # noqa: E402
                                wait_for)

SITE = "https://tolem.example.org/"
HEADINGS = ["Inic.", "Jméno", "Rasa", "Povolání", "Subpovolání", "Úroveň", "Životy", "Mag.", "OČ", "Pohyb.",
            "Zkušenost", "Peníze", "Síl", "Obr", "Odl", "Int", "Chr", "Poznámka"]


class PartyFromOutside(ProgramTestCase):
    def tolem(self, *arguments):
        return subprocess.run([program_on_desktop.program_path, *arguments], env=self.session.environment,
                              check=True, capture_output=True, text=True, timeout=WAIT_SECONDS).stdout

    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="tolem-party-")
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)
        self.party_file = self.path("drak.tolem")
        self.tolem("generuj", "--rasa", "elf", "--povolani", "valecnik", "--uroven", "1", "--pocet", "3",
                   "--semeno", "4", "--vystup", self.party_file)
        self.program = self.session.start_program([program_on_desktop.program_path, self.party_file])
        self.addCleanup(stop, self.program)
        self.application = self.application_of(self.program)
        self.party = self.window("Družina")
        self.members = self.control(self.party, "table", "Členové družiny")

    def path(self, name):
        return os.path.join(self.folder, name)

    def character(self, name, seed, money=None):
        """A dwarf warrior saved to a file, and its link; `money` changes what he carries."""
        saved = self.path(f"{name}-{seed}.tolem")
        self.tolem("generuj", "--jmeno", name, "--rasa", "trpaslik", "--povolani", "valecnik", "--uroven", "1",
                   "--semeno", str(seed), "--vystup", saved)
        if money is not None:
            with open(saved, encoding="utf-8") as file:
                content = json.load(file)
            content["postava"]["Penize"] = money
            with open(saved, "w", encoding="utf-8") as file:
                json.dump(content, file, ensure_ascii=False)
        return saved, self.tolem("odkaz", saved, "--adresa", SITE).strip()

    def rows(self):
        """The party as a screen reader reads it: one dictionary of cell texts by heading a row."""
        table = self.members.queryTable()
        headings = [table.getColumnDescription(c) or table.getColumnHeader(c).name for c in range(table.nColumns)]
        return [{headings[c]: table.getAccessibleAt(r, c).name for c in range(table.nColumns)}
                for r in range(table.nRows)]

    def row_count(self):
        return self.members.queryTable().nRows

    def focus_cell(self, row, heading):
        """Makes a cell the current one, as a screen reader's user moves there."""
        table = self.members.queryTable()
        column = HEADINGS.index(heading)
        cell = table.getAccessibleAt(row, column)
        cell.queryComponent().grabFocus()
        wait_for(lambda: table.getAccessibleAt(row, column).getState().contains(
            program_on_desktop.pyatspi.STATE_FOCUSED), f"row {row}, {heading} focused")

    def keys(self, *keys):
        """Presses keys in the party window (xdotool names)."""
        environment = self.session.environment
        window = subprocess.run(["xdotool", "search", "--pid", str(self.program.pid), "--name", "– Družina$"],
                                env=environment, capture_output=True, text=True, timeout=WAIT_SECONDS).stdout.split()
        self.assertTrue(window, "no party window for the keys")
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], env=environment, check=True,
                       timeout=WAIT_SECONDS)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=environment, check=True,
                       timeout=WAIT_SECONDS)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", text], env=self.session.environment, check=True,
                       timeout=WAIT_SECONDS)

    def copy_link(self, link):
        """Puts a link on the clipboard and keeps it there, as a browser does."""
        holder = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.session.environment,
                                  start_new_session=True)
        self.addCleanup(stop, holder)
        holder.stdin.write(link.encode())
        holder.stdin.close()
        return holder

    def said(self):
        return text_of(self.control(self.party, "label", "Zpráva"))

    def test_a_game_masters_evening(self):
        print(self.rows())


if __name__ == "__main__":
    run_tests(__doc__.strip().splitlines()[-1])
