"""The real program on a private desktop, driven from outside through AT-SPI
the way a screen reader drives it: controls are found by role and accessible
name only. Test cases derive from ProgramTestCase; a test script ends with
run_tests()."""

import os
import signal
import subprocess
import sys
import time
import unittest

from desktop_session import DesktopSession, stop

WAIT_SECONDS = 30
# The whole run ends well inside CTest's limit even when every wait times out.
RUN_SECONDS = 240

pyatspi = None  # imported once the private desktop's bus is in the environment
program_path = None  # set by run_tests() from the command line


def wait_for(find, what, seconds=WAIT_SECONDS):
    """Polls `find` until it gives something, for a bounded time."""
    deadline = time.monotonic() + seconds
    while True:
        try:
            found = find()
        except Exception:  # a window on its way in or out answers with an error
            found = None
        if found:
            return found
        if time.monotonic() > deadline:
            raise AssertionError(f"{what}: not there after {seconds} s")
        time.sleep(0.05)


def children(accessible):
    return [child for child in accessible if child is not None]


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def showing(accessible):
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def named(accessible, role, name):
    """The one descendant of `accessible` with this role and name."""
    matches = [d for d in descendants(accessible) if d.getRoleName() == role and d.name == name]
    if len(matches) > 1:
        raise AssertionError(f"{len(matches)} controls are a {role} named {name!r}")
    return matches[0] if matches else None


def text_of(accessible):
    return accessible.queryText().getText(0, -1)


def act(accessible, action="Press"):
    actions = accessible.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise AssertionError(f"{accessible.getRoleName()} {accessible.name!r} offers {names}, not {action}")
    actions.doAction(names.index(action))


class ProgramTestCase(unittest.TestCase):
    """One desktop for the whole run (the AT-SPI client library stays with the
    first bus it meets), one program started afresh for each test."""

    # What the program gets in its environment beyond the desktop's, and on its command line.
    program_environment = {}
    program_arguments = ()
    session = None

    @classmethod
    def setUpClass(cls):
        global pyatspi
        if ProgramTestCase.session is None:
            ProgramTestCase.session = DesktopSession()
            # The AT-SPI client library finds the accessibility bus through these.
            os.environ.pop("AT_SPI_BUS_ADDRESS", None)
            os.environ.update(ProgramTestCase.session.environment)
            import pyatspi as module
            pyatspi = module

    def setUp(self):
        self.program = self.session.start_program([program_path, *self.program_arguments], **self.program_environment)
        self.addCleanup(stop, self.program)
        self.application = self.application_of(self.program)
        self.main = self.window("Tolem 1.0")

    def tearDown(self):
        # Ended by its process id, as a session would; it must still be running then.
        self.assertIsNone(self.program.poll(), "the program ended by itself")
        os.kill(self.program.pid, signal.SIGTERM)
        self.program.wait(WAIT_SECONDS)

    def start_another(self, *arguments):
        """Starts one more copy of the program, with these arguments; it is ended with the test."""
        process = self.session.start_program([program_path, *arguments], **self.program_environment)
        self.addCleanup(stop, process)
        return process

    @staticmethod
    def application_of(process):
        """The program started as `process`, once it is on the accessibility bus."""
        def find():
            for application in children(pyatspi.Registry.getDesktop(0)):
                if application.name == os.path.basename(program_path) and application.get_process_id() == process.pid:
                    return application
            return None
        return wait_for(find, f"program {process.pid} on the accessibility bus")

    def window(self, title, application=None):
        """The top-level window with this title, once it is on the screen."""
        application = application or self.application
        return wait_for(lambda: next((w for w in children(application) if w.name == title and showing(w)), None),
                        f"window {title!r}")

    def control(self, window, role, name):
        return wait_for(lambda: named(window, role, name), f"{role} {name!r} in {window.name!r}")

    def type_into(self, window, name, text):
        box = self.control(window, "text", name)
        box.queryEditableText().setTextContents(text)
        self.assertEqual(text_of(box), text, name)

    def menu_item(self, name):
        return self.control(self.main, "menu item", name)

    def press(self, window, button):
        act(self.control(window, "push button", button))

    def screenshot_code(self):
        """What a phone's camera would read off the screen."""
        shot = subprocess.run(["import", "-window", "root", "png:-"], env=self.session.environment, check=True,
                              capture_output=True, timeout=30).stdout
        decoded = subprocess.run(["zbarimg", "--quiet", "--raw", "png:-"], input=shot, capture_output=True,
                                 timeout=30)
        return decoded.stdout.decode().strip()


def run_tests(usage):
    """Runs the test cases of the calling script against the program named on
    the command line."""
    global program_path
    if len(sys.argv) < 2:
        sys.exit(usage)
    program_path = os.path.abspath(sys.argv.pop(1))

    # A hung bus call or program ends the run; cleanups still take everything down.
    def out_of_time(*_):
        raise TimeoutError(f"the test ran longer than {RUN_SECONDS} s")

    signal.signal(signal.SIGALRM, out_of_time)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit("stopped"))
    signal.alarm(RUN_SECONDS)
    try:
        result = unittest.main(module="__main__", verbosity=2, warnings="ignore", exit=False).result
    finally:
        if ProgramTestCase.session is not None:
            ProgramTestCase.session.close()
    if not result.wasSuccessful():
        sys.exit(1)
    # A case skipped makes the run a skip in CTest (SKIP_RETURN_CODE), as for QtTest.
    sys.exit(77 if result.skipped else 0)
