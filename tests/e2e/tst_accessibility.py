#!/usr/bin/python3
"""The real program driven from outside through AT-SPI, the way a screen reader
drives it: controls are found by role and accessible name only.

Usage: tst_accessibility.py PATH-TO-TOLEM"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import program_on_desktop  # noqa: E402
from program_on_desktop import (WAIT_SECONDS, ProgramTestCase, act, children, descendants, run_tests,  # noqa: E402
                                showing, text_of, wait_for)

BONUS = {1: "-5", 2: "-4", 3: "-4", 4: "-3", 5: "-3", 6: "-2", 7: "-2", 8: "-1", 9: "-1", 10: "0", 11: "0",
         12: "0", 13: "+1", 14: "+1", 15: "+2", 16: "+2", 17: "+3", 18: "+3", 19: "+4", 20: "+4", 21: "+5"}

# Every box of the sheet, by the name a screen reader gives it.
SHEET_BOXES = [
    "Jméno", "Povolání", "Subpovolání", "Životy", "Magenergie", "Síla", "Síla – bonus", "Odolnost",
    "Odolnost – bonus", "Obratnost", "Obratnost – bonus", "Rasa", "Úroveň", "Inteligence",
    "Inteligence – bonus", "Charisma", "Charisma – bonus", "Pohyblivost", "Pohyblivost – bonus", "Velikost",
    "Výška v cm", "Váha v kg", "Zkušenost", "Peníze", "Nosnost v mn", "Obranné číslo (OČ)",
    "Pohyblivost, mírné zatížení", "Pohyblivost, mírné zatížení – bonus", "Pohyblivost, střední zatížení",
    "Pohyblivost, střední zatížení – bonus", "Pohyblivost, velké zatížení", "Pohyblivost, velké zatížení – bonus",
    "Postřeh, objekty, náhodný v k%", "Postřeh, objekty, hledání v %", "Postřeh, mechanismy, náhodný v k%",
    "Postřeh, mechanismy, hledání v %",
]


def whole_number(text, low=None, high=None):
    """The number a box shows, checked to be a plain whole number in range."""
    if not (text.isdigit() or (text.startswith("-") and text[1:].isdigit())) or str(int(text)) != text:
        raise AssertionError(f"{text!r} is no plain whole number")
    value = int(text)
    if low is not None and not low <= value <= high:
        raise AssertionError(f"{value} is not within {low}–{high}")
    return value


class ProgramFromOutside(ProgramTestCase):
    def test_sixth_level_character_from_main_window_to_sheet(self):
        # The editable part of each list carries the list's name.
        self.type_into(self.main, "Jméno", "Řehoř z Brodu")
        self.type_into(self.main, "Rasa", "Trpaslík")
        self.type_into(self.main, "Povolání", "Válečník")
        self.type_into(self.main, "Úroveň", "6.úroveň")
        act(self.control(self.main, "push button", "Generuj"))

        offer = self.window("Subpovolání")
        buttons = wait_for(lambda: [b for b in descendants(offer) if b.getRoleName() == "push button" and b.name],
                           "captioned sub-profession buttons")
        self.assertEqual(sorted(b.name for b in buttons), ["Bojovník", "Šermíř"])
        act(self.control(offer, "push button", "Šermíř"))

        act(self.control(self.window("Tolem"), "push button", "Podívat"))
        sheet = self.window("Vaše postava")

        boxes = {}
        for box in descendants(sheet):
            if box.getRoleName() == "text":
                self.assertNotIn(box.name, boxes, "two boxes with one name")
                boxes[box.name] = text_of(box)
        self.assertEqual(sorted(boxes), sorted(SHEET_BOXES))

        self.assertEqual(boxes["Jméno"], "Řehoř z Brodu")
        self.assertEqual(boxes["Rasa"], "Trpaslík")
        self.assertEqual(boxes["Povolání"], "Válečník")
        self.assertEqual(boxes["Subpovolání"], "Šermíř")
        self.assertEqual(boxes["Úroveň"], "IIIIII")
        self.assertEqual(boxes["Zkušenost"], "7 400")
        self.assertEqual(boxes["Velikost"], "A")
        self.assertEqual(boxes["Magenergie"], "")
        whole_number(boxes["Peníze"], 70, 99)
        whole_number(boxes["Výška v cm"], 110, 139)
        whole_number(boxes["Váha v kg"], 55, 99)
        # The cells of a Trpaslík Válečník; each bonus follows from its value.
        for attribute, low, high in [("Síla", 14, 18), ("Odolnost", 16, 20), ("Obratnost", 7, 11),
                                     ("Inteligence", 8, 12), ("Charisma", 7, 11)]:
            with self.subTest(attribute=attribute):
                value = whole_number(boxes[attribute], low, high)
                self.assertEqual(boxes[attribute + " – bonus"], BONUS[value])
        constitution = int(boxes["Odolnost – bonus"])
        whole_number(boxes["Životy"], 10 + constitution, 69 + constitution)
        self.assertEqual(whole_number(boxes["Nosnost v mn"]), 360 + 30 * int(boxes["Síla – bonus"]))

        # The sheet's own menu speaks too, and "Zpět" puts it away.
        self.control(sheet, "menu item", "Tisk")
        act(self.control(sheet, "menu item", "Zpět"))
        wait_for(lambda: not showing(sheet), "the sheet hidden by Zpět")

    def press_keys(self, title, *keys):
        """Gives the keyboard to the window with this title and presses `keys` there (xdotool names)."""
        environment = self.session.environment
        found = subprocess.run(["xdotool", "search", "--name", f"^{title}$"], env=environment,
                               capture_output=True, text=True, timeout=WAIT_SECONDS)
        if not found.stdout.split():
            raise AssertionError(f"no window titled {title!r} for the keys {keys}")
        window = found.stdout.split()[0]
        subprocess.run(["xdotool", "windowraise", window, "windowfocus", "--sync", window], env=environment,
                       check=True, timeout=WAIT_SECONDS)
        subprocess.run(["xdotool", "key", "--clearmodifiers", *keys], env=environment, check=True,
                       timeout=WAIT_SECONDS)

    def popup_menu_from_keyboard(self, title):
        """Opens the context menu of a window with Shift+F10 and returns it. A popup is no child of
        the application on the bus: it is found, as a screen reader finds it, by the focus events of
        its items."""
        from gi.repository import GLib

        focused = []

        def on_focus(event):
            if event.source is not None and event.source.getRoleName() == "menu item":
                focused.append(event.source)

        program_on_desktop.pyatspi.Registry.registerEventListener(on_focus, "focus:")
        try:
            self.press_keys(title, "shift+F10")
            deadline = time.monotonic() + WAIT_SECONDS
            while not focused:
                if time.monotonic() > deadline:
                    raise AssertionError(f"no context menu on {title!r} after {WAIT_SECONDS} s")
                # The menu may still be on its way: Down again, until an item takes the focus.
                subprocess.run(["xdotool", "key", "Down"], env=self.session.environment, check=True)
                until = time.monotonic() + 0.3
                while not focused and time.monotonic() < until:
                    GLib.MainContext.default().iteration(False)
                    time.sleep(0.01)
        finally:
            program_on_desktop.pyatspi.Registry.deregisterEventListener(on_focus, "focus:")
        return focused[0].parent

    def sheet_boxes(self, sheet):
        return {box.name: text_of(box) for box in descendants(sheet) if box.getRoleName() == "text"}

    def answer_file_dialog(self, title, path, button):
        dialog = self.window(title)
        self.type_into(dialog, "Název souboru:", path)
        act(self.control(dialog, "push button", button))
        wait_for(lambda: not showing(dialog), f"the dialog {title!r} gone")

    def test_save_through_context_menu_and_open_again(self):
        """Saved from the sheet's context menu, opened again with Ctrl+O and handed over from the command line."""
        folder = tempfile.mkdtemp(prefix="tolem-saved-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        self.type_into(self.main, "Jméno", "Žofie Malá")
        self.type_into(self.main, "Rasa", "Hobit")
        self.type_into(self.main, "Povolání", "Zloděj")
        self.type_into(self.main, "Úroveň", "1.úroveň")
        act(self.control(self.main, "push button", "Generuj"))
        act(self.control(self.window("Tolem"), "push button", "Podívat"))
        sheet = self.window("Vaše postava")
        shown = wait_for(lambda: (lambda boxes: boxes if boxes.get("Nosnost v mn") else None)(self.sheet_boxes(sheet)),
                         "the finished sheet")
        self.assertEqual(shown["Jméno"], "Žofie Malá")

        menu = self.popup_menu_from_keyboard("Vaše postava")
        self.assertEqual(menu.name, "Postava")
        items = [item for item in children(menu) if item.getRoleName() == "menu item"]
        self.assertEqual([item.name for item in items],
                         ["Otevřít postavu…", "Uložit postavu…", "Uložit jako PDF…", "Kopírovat jako text",
                          "Přidat do družiny"])
        act(items[1])
        # Typed without a suffix: the program adds it.
        self.answer_file_dialog("Uložit postavu", os.path.join(folder, "zofie"), "Uložit")
        saved = os.path.join(folder, "zofie.tolem")
        wait_for(lambda: os.path.exists(saved), saved)
        with open(saved, encoding="utf-8") as file:
            content = json.load(file)
        self.assertEqual(content["format"], "tolem-postava")
        self.assertEqual(content["postava"]["Jmeno"], "Žofie Malá")
        self.assertEqual(content["vstup"], {"rasa": "Hobit", "povolani": "Zloděj", "uroven": "1.úroveň"})

        # Another character, then Ctrl+O brings the saved one back, boxes and all.
        self.type_into(self.main, "Jméno", "Někdo jiný")
        self.type_into(self.main, "Povolání", "Válečník")
        act(self.control(self.main, "push button", "Generuj"))
        wait_for(lambda: self.sheet_boxes(sheet)["Jméno"] == "Někdo jiný", "the new character on the sheet")
        self.press_keys("Tolem 1.0", "ctrl+o")
        self.answer_file_dialog("Otevřít postavu", saved, "Otevřít")
        wait_for(lambda: self.sheet_boxes(sheet) == shown, "the saved character on the sheet")
        for name, text in [("Jméno", "Žofie Malá"), ("Rasa", "Hobit"), ("Povolání", "Zloděj"),
                           ("Úroveň", "1.úroveň")]:
            self.assertEqual(text_of(self.control(self.main, "text", name)), text)

        # The same file named on the command line: handed to the running program, which shows it.
        self.type_into(self.main, "Jméno", "Ještě jiný")
        act(self.control(self.main, "push button", "Generuj"))
        wait_for(lambda: self.sheet_boxes(sheet)["Jméno"] == "Ještě jiný", "another character on the sheet")
        later = self.start_another(saved)
        self.assertEqual(later.wait(timeout=30), 0)
        wait_for(lambda: self.sheet_boxes(sheet) == shown, "the saved character on the running program's sheet")

    def test_menus_and_tool_windows(self):
        for item in ["Nástroje", "Kostka", "Tabulka zkušeností", "Výpočet životů nestvůr", "Help"]:
            self.menu_item(item)

        act(self.menu_item("Kostka"))
        dice = self.window("Kostka")
        act(self.control(dice, "push button", "Hoď si 6k"))
        result = self.control(dice, "label", "Výsledek")
        # The result's value is what the label describes.
        whole_number(wait_for(lambda: result.description, "a thrown die"), 1, 6)

        act(self.menu_item("Výpočet životů nestvůr"))
        monster = self.window("Generator životů")
        self.type_into(monster, "Životaschopnost", "3")
        act(self.control(monster, "push button", "Generuj"))
        result = self.control(monster, "label", "Výsledek")
        whole_number(wait_for(lambda: result.description, "monster hit points"), 3, 29)

        act(self.menu_item("Tabulka zkušeností"))
        self.control(self.window("Tabulka"), "image", "Tabulka zkušeností")
        act(self.menu_item("Help"))
        self.control(self.window("Help"), "image", "Obrázek hlavního okna")

        act(self.control(self.main, "push button", "O Programu"))
        about = self.window("O Programu")
        act(self.control(about, "push button", "OK"))
        wait_for(lambda: not showing(about), "the About window hidden by OK")


if __name__ == "__main__":
    run_tests(__doc__)
