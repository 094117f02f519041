#!/usr/bin/python3
"""The game master's party window on the real desktop, every member and value
chosen by keys and read back through AT-SPI: a party file named on the
command line, a member added from a link on the clipboard and from a file,
wounded and noted, updated from a changed link with its wounds kept, removed
and brought back, ordered by initiative, saved and opened again, and the
summary of the saved file holding what the window shows.

Usage: tst_party_from_outside.py PATH-TO-TOLEM"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_on_desktop  # noqa: E402
from desktop_session import stop  # noqa: E402
from program_on_desktop import (WAIT_SECONDS, ProgramTestCase, act, children, descendants,  # noqa: E402
                                named, run_tests, showing, wait_for)

SITE = "https://tolem.example.org/"
HEADINGS = ["Inic.", "Jméno", "Rasa", "Povolání", "Subpovolání", "Úroveň", "Životy", "Mag.", "OČ", "Pohyb.",
            "Zkušenost", "Peníze", "Síl", "Obr", "Odl", "Int", "Chr", "Poznámka"]

# The summary's label for a column of the window.
PRINTED = {"Životy": "Životy", "OČ": "OČ", "Pohyb.": "Pohyblivost", "Zkušenost": "Zkušenost", "Peníze": "Peníze",
           "Síl": "Síla", "Obr": "Obratnost", "Odl": "Odolnost", "Int": "Inteligence", "Chr": "Charisma"}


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
        # A cell redrawn under an open editor keeps its old name in the client's cache otherwise.
        self.members.clearCache()
        table = self.members.queryTable()
        headings = [table.getColumnDescription(c) or table.getColumnHeader(c).name for c in range(table.nColumns)]
        return [{headings[c]: table.getAccessibleAt(r, c).name for c in range(table.nColumns)}
                for r in range(table.nRows)]

    def row_count(self):
        return self.members.queryTable().nRows

    def focus_cell(self, row, heading):
        """Makes a cell the current one by keys alone, as a game master without a mouse does; the keys that
        follow go there."""
        pyatspi = program_on_desktop.pyatspi
        table = self.members.queryTable()
        focused = lambda accessible: accessible.getState().contains(pyatspi.STATE_FOCUSED)  # noqa: E731
        self.keys()
        for _ in range(8):  # round the window's controls to the list
            cells = (table.getAccessibleAt(r, c) for r in range(table.nRows) for c in range(table.nColumns))
            if focused(self.members) or any(focused(cell) for cell in cells):
                break
            self.keys("Tab")
        column = HEADINGS.index(heading)
        self.keys("ctrl+Home", *["Down"] * row, *["Right"] * column)
        wait_for(lambda: focused(table.getAccessibleAt(row, column)), f"row {row}, {heading}, the current cell")

    def keys(self, *keys):
        """Presses keys in the party window (xdotool names)."""
        environment = self.session.environment
        window = subprocess.run(["xdotool", "search", "--all", "--pid", str(self.program.pid),
                                 "--name", "– Družina$"], env=environment, capture_output=True, text=True,
                                timeout=WAIT_SECONDS).stdout.split()
        self.assertTrue(window, "no party window for the keys")
        subprocess.run(["xdotool", "windowactivate", "--sync", window[0]], env=environment, check=True,
                       timeout=WAIT_SECONDS)
        if keys:
            subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=environment, check=True,
                           timeout=WAIT_SECONDS)

    def type_text(self, text):
        subprocess.run(["xdotool", "type", "--delay", "20", "--", text], env=self.session.environment, check=True,
                       timeout=WAIT_SECONDS)

    def copy_link(self, link):
        """Puts a link on the clipboard and keeps it there, as a browser does."""
        holder = subprocess.Popen(["xclip", "-selection", "clipboard", "-quiet"], stdin=subprocess.PIPE,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=self.session.environment,
                                  start_new_session=True)
        self.addCleanup(stop, holder)
        holder.stdin.write(link.encode())
        holder.stdin.close()
        wait_for(lambda: subprocess.run(["xclip", "-selection", "clipboard", "-o"], env=self.session.environment,
                                        capture_output=True, text=True, timeout=WAIT_SECONDS).stdout == link,
                 "the link on the clipboard")
        return holder

    def test_a_game_masters_evening(self):
        opened = self.rows()
        self.assertEqual([(r["Rasa"], r["Povolání"], r["Úroveň"]) for r in opened],
                         [("Elf", "Válečník", "1.úroveň")] * 3)
        for row in opened:
            self.assertRegex(row["Životy"], r"^(\d+) / \1$")
            self.assertRegex(row["Peníze"], r"^\d+$")

        # A link pasted with Ctrl+V, a file added with Ctrl+I.
        _, link = self.character("Vendelín", 5)
        self.copy_link(link)
        self.keys("ctrl+v")
        wait_for(lambda: self.row_count() == 4, "the member from the link")
        self.assertEqual(self.rows()[3]["Jméno"], "Vendelín")
        saved, _ = self.character("Bořivoj", 6)
        self.keys("ctrl+i")
        dialog = self.window("Přidat do družiny")
        self.type_into(dialog, "Název souboru:", saved)
        act(self.control(dialog, "push button", "Otevřít"))
        wait_for(lambda: self.row_count() == 5, "the member from the file")
        self.assertEqual(self.rows()[4]["Jméno"], "Bořivoj")

        # Vendelín wounded by Ctrl+− and a typed "-3", and a note typed.
        most = int(self.rows()[3]["Životy"].split(" / ")[1])
        self.focus_cell(3, "Životy")
        self.keys("ctrl+minus")
        wait_for(lambda: self.rows()[3]["Životy"] == f"{most - 1} / {most}", "one life taken")
        self.type_text("-3")
        self.keys("Return")
        wait_for(lambda: self.rows()[3]["Životy"] == f"{most - 4} / {most}", "three more taken")
        self.keys("End")  # the last column, the note
        # Plain letters: a stand-in keyboard of xdotool drops accented ones now and then.
        self.type_text("Otraven sipem")
        self.keys("Return")
        wait_for(lambda: self.rows()[3]["Poznámka"] == "Otraven sipem", "the note")

        # The same Vendelín from a changed link: updated in place, his wounds and note kept.
        _, changed = self.character("Vendelín", 5, money="777")
        self.copy_link(changed)
        self.keys("ctrl+v")
        question = wait_for(lambda: next(w for w in children(self.application)
                                         if showing(w) and named(w, "push button", "Aktualizovat")), "the question")
        said = [d.name + d.description for d in descendants(question) if d.getRoleName() == "label"]
        self.assertTrue(any("Vendelín už v družině je" in text for text in said), said)
        keep = self.control(question, "check box", "Ponechat zranění a poznámku")
        self.assertTrue(keep.getState().contains(program_on_desktop.pyatspi.STATE_CHECKED))
        act(self.control(question, "push button", "Aktualizovat"))
        wait_for(lambda: self.rows()[3]["Peníze"] == "777", "Vendelín updated")
        updated = self.rows()[3]
        self.assertEqual((updated["Jméno"], updated["Životy"], updated["Poznámka"]),
                         ("Vendelín", f"{most - 4} / {most}", "Otraven sipem"))
        self.assertEqual(self.row_count(), 5)

        # The second elf removed with Delete, back with Ctrl+Z.
        before = self.rows()
        self.focus_cell(1, "Jméno")
        self.keys("Delete")
        wait_for(lambda: self.row_count() == 4, "the member removed")
        self.assertEqual(self.rows(), before[:1] + before[2:])
        self.keys("ctrl+z")
        wait_for(lambda: self.row_count() == 5, "the member back")
        self.assertEqual(self.rows(), before)

        # Initiatives typed down the first column, then the party ordered by them, highest first.
        self.focus_cell(0, "Inic.")
        for moves, initiative in [([], "5"), (["Down"] * 3, "18"), (["Down"], "9")]:
            self.keys(*moves)
            self.type_text(initiative)
            self.keys("Return")
        wait_for(lambda: [r["Inic."] for r in self.rows()] == ["5", "", "", "18", "9"], "the initiatives")
        self.keys("ctrl+r")
        expected = [before[3], before[4], before[0], before[1], before[2]]
        wait_for(lambda: [r["Peníze"] + r["Jméno"] for r in self.rows()] ==
                 [r["Peníze"] + r["Jméno"] for r in expected], "the party ordered by initiative")
        self.assertEqual([r["Inic."] for r in self.rows()], ["18", "9", "5", "", ""])

        # Saved with Ctrl+S; the command line reads the same party back.
        shown = self.rows()
        self.keys("ctrl+s")
        listed = wait_for(lambda: (lambda lines: lines if len(lines) == 6 else None)(
            self.tolem("druzina", "vypis", self.party_file).splitlines()), "the party saved")
        self.assertEqual(listed[0], "Družina (postav: 5)")
        for number, (row, line) in enumerate(zip(shown, listed[1:]), 1):
            with self.subTest(member=number):
                self.assertTrue(line.startswith(f"{number}. {row['Jméno']} ({row['Rasa']}, {row['Povolání']}, "
                                                f"{row['Úroveň']}), životy {row['Životy']}, id "), line)
                self.assertEqual(line.endswith(": Otraven sipem"), bool(row["Poznámka"]), line)

        # Closed with Ctrl+W and named on the command line again: handed to the running program, which
        # shows it as it was saved (initiative is for one fight, never saved).
        self.keys("ctrl+w")
        wait_for(lambda: not any(w.name == "Družina" and showing(w) for w in children(self.application)),
                 "the party window closed")
        self.assertEqual(self.start_another(self.party_file).wait(timeout=WAIT_SECONDS), 0)
        self.party = self.window("Družina")
        self.members = self.control(self.party, "table", "Členové družiny")
        wait_for(lambda: self.rows() == [dict(row, **{"Inic.": ""}) for row in shown], "the saved party reopened")

        # The summary of the saved party, one page, holds every value the window shows.
        summary = self.path("prehled.pdf")
        self.tolem("export", self.party_file, "--prehled", "--vystup", summary)
        pages = subprocess.run(["pdfinfo", summary], capture_output=True, text=True, check=True,
                               timeout=WAIT_SECONDS).stdout
        self.assertRegex(pages, r"\nPages: +1\n")
        words = " ".join(subprocess.run(["pdftotext", summary, "-"], capture_output=True, text=True, check=True,
                                        timeout=WAIT_SECONDS).stdout.split())
        for row in shown:
            with self.subTest(member=row["Jméno"], money=row["Peníze"]):
                said = [f"{row['Rasa']}, {row['Povolání']}, {row['Úroveň']}"]
                said += [f"{label} {row[heading]}" for heading, label in PRINTED.items()]
                said += [row["Poznámka"]] if row["Poznámka"] else []
                block = " ".join(said)
                self.assertIn(row["Jméno"], words)
                for value in said:
                    self.assertIn(value, words, block)


if __name__ == "__main__":
    run_tests(__doc__.strip().splitlines()[-1])
