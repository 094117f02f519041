#!/usr/bin/env python3
"""Random command lines, and damaged copies of a saved character through
`tolem export`, with a fixed seed and a bounded count. Every run must end by
itself with 0, 1 or 2, print nothing on standard output when it fails and one
clean message on standard error; a damaged file is either refused or is a
character file as the format defines it, written back field for field.
Usage: fuzz.py command-lines|files TOLEM [COUNT] [SEED]"""
import concurrent.futures
import json
import os
import random
import subprocess
import sys
import tempfile

FIELDS = ("Jmeno Povolani Subpovolani Zivoty Magenergie Sila SilaBonus Odolnost OdolnostBonus Obratnost "
          "ObratnostBonus Rasa Uroven Inteligence InteligenceBonus Charisma CharismaBonus Pohyblivost "
          "PohyblivostBonus Velikost Vyska Vaha Zkusenost Penize Nosnost OC PohyblivostMirne PohyblivostMirneBonus "
          "PohyblivostStredni PohyblivostStredniBonus PohyblivostVelke PohyblivostVelkeBonus PostrehObjektyNahodny "
          "PostrehObjektyHledani PostrehMechanNahodny PostrehMechanHledani").split()
RUN_KEYS = ("rasa", "povolani", "uroven")

# Words a user might type, right and wrong; never a platform that would open windows without a display.
WORDS = ["generuj", "export", "kostka", "zivoty", "Generuj", "KOSTKA", "generj", "kostak", "exprot", "tanec",
         "--rasa", "--povolani", "--uroven", "--jmeno", "--subpovolani", "--pocet", "--semeno", "--format",
         "--vystup", "--help", "-h", "--version", "-v", "--", "-", "-x", "-rasa", "--rasa=Elf", "--pocet=",
         "--pocet=2", "--semeno=7", "--format=pdf", "--vystup=", "-dash.tolem", "--help=ano", "-style", "--sync",
         "Elf", "kuduk", "Člověk", "Ork", "Válečník", "zlodej", "kouzelnik", "1", "6", "2", "6.úroveň", "Úroveň",
         "Čaroděj", "druid", "json", "text", "pdf", "xml", "out.pdf", "out.txt", "out.tolem", "out", "saved.tolem",
         "damaged.tolem", "missing.tolem", "folder", "3k6", "k6-1", "100k1000", "0k6", "%1", "3k6+%3", "-3", "2,5",
         "2.5", "abc", "0", "3", "-1", "1000001", "18446744073709551615", "18446744073709551616", "",
         " ", "\x1b[31m", "a\nb", "\u009b2J", "Bořek „Kladivo“", "ř" * 40]


def clean_error(err):
    """One message in UTF-8 that no control character from the input can turn into terminal commands."""
    try:
        text = err.decode("utf-8")
    except UnicodeDecodeError:
        return False
    return (text.startswith("tolem: ") and text.endswith("\n")
            and not any((ord(c) < 0x20 and c != "\n") or 0x7f <= ord(c) < 0xa0 for c in text))


def strict_object(pairs):
    keys = [k for k, _ in pairs]
    if len(keys) != len(set(keys)):
        raise ValueError("a key given twice")
    return dict(pairs)


def refuse_constant(name):
    raise ValueError(name)


def character_file(data):
    """The character the format defines in `data`, as its export writes it; None when it holds none."""
    try:
        text = data.decode("utf-8-sig")
        if not text.strip():
            return None
        root = json.loads(text, object_pairs_hook=strict_object, parse_constant=refuse_constant)
    except (UnicodeDecodeError, ValueError, RecursionError):
        return None
    if not isinstance(root, dict) or root.get("format") != "tolem-postava":
        return None
    version = root.get("verze")
    if isinstance(version, bool) or not isinstance(version, (int, float)) or version != 1:
        return None
    if set(root) - {"format", "verze", "postava", "vstup"}:
        return None
    postava, run = root.get("postava"), root.get("vstup", {})
    if not isinstance(postava, dict) or not postava or not isinstance(run, dict):
        return None
    if set(postava) - set(FIELDS) or set(run) - set(RUN_KEYS):
        return None
    if not all(isinstance(v, str) for v in list(postava.values()) + list(run.values())):
        return None
    return {"format": "tolem-postava", "verze": 1, "postava": {f: postava.get(f, "") for f in FIELDS},
            "vstup": {k: run.get(k, "") for k in RUN_KEYS}}


def run(tolem, arguments, folder):
    env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
    try:
        done = subprocess.run([tolem] + arguments, cwd=folder, env=env, capture_output=True, timeout=60,
                              stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None
    return done


def check_command_line(tolem, arguments, folder):
    done = run(tolem, arguments, folder)
    if done is None:
        return "did not end within 60 s"
    if done.returncode not in (0, 1, 2):
        return f"ended with {done.returncode}"
    if done.returncode != 0:
        if done.stdout:
            return "wrote to standard output and failed"
        if not clean_error(done.stderr):
            return f"unclear message {done.stderr!r}"
        if "Příkazový řádek nelze přečíst" in done.stderr.decode():
            return "no reason given"
        return None
    line = " ".join(arguments)
    printed = any(word in ("-h", "-v") or word.startswith(("--help", "--version")) for word in arguments)
    if arguments[:1] == ["generuj"] and not printed and "--format" not in line and "--vystup" not in line:
        for line in done.stdout.splitlines():
            if character_file(line) is None:
                return f"wrote a line that is no character: {line[:80]!r}"
    if "--semeno" in arguments and "--vystup" not in line:
        again = run(tolem, arguments, folder)
        if again is None or again.stdout != done.stdout:
            return "the same seed gave other output"
    return None


def check_file(tolem, data, folder, name):
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(data)
    done = run(tolem, ["export", path], folder)
    expected = character_file(data)
    if done is None:
        return "did not end within 60 s"
    if done.returncode == 1:
        if done.stdout or not clean_error(done.stderr):
            return f"refused unclearly: {done.stderr!r}"
        if expected is not None:
            return f"refused a character file: {done.stderr.decode()!r}"
        return None
    if done.returncode != 0:
        return f"ended with {done.returncode}"
    if expected is None:
        return "took a file that holds no character"
    if json.loads(done.stdout) != expected:
        return "wrote back another character"
    return None


def mutations(rng, good, other, count):
    for i in range(count):
        data = bytearray(good)
        kind = i % 3
        if kind == 0:
            for _ in range(rng.randint(1, 3)):
                bit = rng.randrange(len(data) * 8)
                data[bit // 8] ^= 1 << (bit % 8)
        elif kind == 1:
            data = data[:rng.randrange(len(data))]
        else:
            data = data[:rng.randrange(len(data))] + other[rng.randrange(len(other)):]
        yield bytes(data)


def main():
    mode, tolem = sys.argv[1], os.path.abspath(sys.argv[2])
    count = int(sys.argv[3]) if len(sys.argv) > 3 else 400
    rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 16)
    with tempfile.TemporaryDirectory(prefix="tolem-fuzz-") as folder:
        generate = ["generuj", "--rasa", "Kudůk", "--povolani", "Kouzelník", "--uroven", "6", "--semeno", "4"]
        subprocess.run([tolem] + generate + ["--jmeno", "Bořek „Kladivo“ \\ Stavitel", "--vystup", "saved.tolem"],
                       cwd=folder, check=True)
        subprocess.run([tolem] + generate + ["--pocet", "2", "--vystup", "two.jsonl"], cwd=folder, check=True)
        with open(os.path.join(folder, "saved.tolem"), "rb") as f:
            good = f.read()
        with open(os.path.join(folder, "two.jsonl"), "rb") as f:
            other = f.read().split(b"\n")[1]
        with open(os.path.join(folder, "damaged.tolem"), "wb") as f:
            f.write(good[: len(good) // 2])
        os.mkdir(os.path.join(folder, "folder"))

        if mode == "command-lines":
            cases = [[rng.choice(WORDS) for _ in range(rng.randint(0, 8))] for _ in range(count)]
            check = lambda case: check_command_line(tolem, case, folder)
        else:
            cases = list(mutations(rng, good, other, count))
            names = iter(range(count))
            check = lambda case: check_file(tolem, case, folder, f"case-{next(names)}.tolem")
        failures = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            for case, problem in zip(cases, pool.map(check, cases)):
                if problem:
                    failures += 1
                    print(f"FAIL {problem}: {case!r}"[:600], file=sys.stderr)
        print(f"{count} {mode}, {failures} failed")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
