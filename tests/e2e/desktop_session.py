"""A private desktop for driving a program through AT-SPI: its own X server,
window manager, session bus, accessibility bus and registry, all gone again on
close()."""

import ctypes
import os
import select
import shutil
import signal
import subprocess
import tempfile
import time

LIBEXEC = "/usr/libexec"
PR_SET_CHILD_SUBREAPER = 36
# Long enough for a sanitizer build; short enough that a broken machine fails
# the test instead of hanging it.
START_SECONDS = 30
STOP_SECONDS = 5


def read_line(fd, seconds, what):
    """The first line written to `fd`, waiting at most `seconds`."""
    deadline = time.monotonic() + seconds
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise TimeoutError(f"{what} did not start within {seconds} s")
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            if not chunk:
                raise RuntimeError(f"{what} ended before it was ready")
            data += chunk
    return data.decode().split("\n", 1)[0].strip()


def stop(process):
    """Ends a process started here, with its process group, and reaps it."""
    if process.poll() is not None:
        return
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(process.pid, sig)
        except ProcessLookupError:
            pass
        try:
            process.wait(STOP_SECONDS)
            return
        except subprocess.TimeoutExpired:
            continue


def reap_orphans():
    """Reaps descendants that lost their parent, for a bounded time."""
    deadline = time.monotonic() + STOP_SECONDS
    while time.monotonic() < deadline:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            time.sleep(0.05)


class DesktopSession:
    """Xvfb, openbox, a session D-Bus, the AT-SPI bus launcher and registry.

    `environment` is what a program on this desktop needs; it leaves the
    caller's own environment untouched."""

    def __init__(self):
        # Whatever the daemons leave behind when they go (the accessibility
        # bus of the launcher) comes back here to be reaped, not to init.
        ctypes.CDLL(None).prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)
        self._processes = []
        self._directory = tempfile.mkdtemp(prefix="tolem-a11y-")
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _spawn(self, command, ready_fd=False):
        """Starts `command` in its own process group. With `ready_fd`, "{fd}"
        in the command is a pipe whose first line the process writes when it
        is ready; that line is returned."""
        if not ready_fd:
            self._processes.append(subprocess.Popen(
                command, env=self.environment, stdin=subprocess.DEVNULL, start_new_session=True))
            return None
        read_end, write_end = os.pipe()
        try:
            command = [part.replace("{fd}", str(write_end)) for part in command]
            self._processes.append(subprocess.Popen(
                command, env=self.environment, stdin=subprocess.DEVNULL, start_new_session=True,
                pass_fds=(write_end,)))
            os.close(write_end)
            write_end = None
            return read_line(read_end, START_SECONDS, os.path.basename(command[0]))
        finally:
            os.close(read_end)
            if write_end is not None:
                os.close(write_end)

    def _start(self):
        runtime = os.path.join(self._directory, "runtime")
        home = os.path.join(self._directory, "home")
        os.mkdir(runtime, 0o700)
        os.mkdir(home, 0o700)
        # The caller's locale, whole: how the program copes with it is part of what is tested.
        inherited = {"PATH", "LANG", "LANGUAGE", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}
        self.environment = {k: v for k, v in os.environ.items() if k in inherited or k.startswith("LC_")}
        self.environment.update(XDG_RUNTIME_DIR=runtime, HOME=home)

        # -displayfd picks a free display and writes its number once it listens.
        # -noreset: the server would otherwise start afresh whenever its last
        # client leaves (the bus launcher does, early), refusing connections
        # meanwhile and dropping the accessibility bus's address from the root.
        # Only the abstract socket: a socket file would leave /tmp/.X11-unix
        # behind where nothing made it at boot, as in a container.
        display = self._spawn(["Xvfb", "-displayfd", "{fd}", "-screen", "0", "1280x1024x24",
                               "-nolisten", "tcp", "-nolisten", "unix", "-noreset"], ready_fd=True)
        self.environment["DISPLAY"] = ":" + display
        # A real window manager: frames, title bars, minimising, focus. Started
        # before the session bus is known, so that it starts nothing on it.
        self._spawn(["openbox", "--sm-disable"])
        self._wait_for_window_manager()
        self.environment["DBUS_SESSION_BUS_ADDRESS"] = self._spawn(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], ready_fd=True)
        # Each waits for the one before: asked for too early, the session bus
        # would start a bus launcher of its own that nobody here stops.
        self._spawn([os.path.join(LIBEXEC, "at-spi-bus-launcher"), "--launch-immediately", "--a11y=1"])
        self._wait_for_owner(lambda: self.environment["DBUS_SESSION_BUS_ADDRESS"], "org.a11y.Bus")
        self._spawn([os.path.join(LIBEXEC, "at-spi2-registryd")])
        self._wait_for_owner(self._accessibility_bus, "org.a11y.atspi.Registry")

    def _wait_for_window_manager(self):
        """Waits until a window manager has announced itself on the root window."""
        deadline = time.monotonic() + START_SECONDS
        while True:
            self._check_running()
            answer = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.environment,
                                    capture_output=True, text=True)
            if answer.returncode == 0 and "window id" in answer.stdout:
                return
            if time.monotonic() > deadline:
                raise TimeoutError(f"openbox did not start within {START_SECONDS} s")
            time.sleep(0.05)

    def _check_running(self):
        for process in self._processes:
            if process.poll() is not None:
                raise RuntimeError(f"{process.args[0]} ended with {process.returncode}")

    @staticmethod
    def _connect(address):
        from gi.repository import Gio

        return Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)

    @staticmethod
    def _call(connection, service, path, interface, method, arguments, reply_type):
        from gi.repository import Gio, GLib

        return connection.call_sync(service, path, interface, method, arguments, GLib.VariantType(reply_type),
                                    Gio.DBusCallFlags.NO_AUTO_START, 2000, None).unpack()[0]

    def _accessibility_bus(self):
        session = self._connect(self.environment["DBUS_SESSION_BUS_ADDRESS"])
        try:
            return self._call(session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None, "(s)")
        finally:
            session.close_sync(None)

    def _wait_for_owner(self, bus_address, name):
        """Waits until `name` has an owner on the bus at `bus_address()`."""
        from gi.repository import GLib

        deadline = time.monotonic() + START_SECONDS
        while True:
            self._check_running()
            try:
                bus = self._connect(bus_address())
                try:
                    if self._call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                  "NameHasOwner", GLib.Variant("(s)", (name,)), "(b)"):
                        return
                finally:
                    bus.close_sync(None)
            except GLib.Error:
                pass  # not up yet
            if time.monotonic() > deadline:
                raise TimeoutError(f"{name} did not appear within {START_SECONDS} s")
            time.sleep(0.05)

    def start_program(self, command, **extra_environment):
        """Starts a program on this desktop with accessibility on; the caller ends it."""
        environment = dict(self.environment, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                           **extra_environment)
        return subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL, start_new_session=True)

    def close(self):
        # The registry first, then the buses, the window manager and the X server
        # last: each leans on the ones after it.
        for process in reversed(self._processes):
            stop(process)
        self._processes.clear()
        reap_orphans()
        shutil.rmtree(self._directory, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()
