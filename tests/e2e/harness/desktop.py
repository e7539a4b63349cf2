"""A private desktop for one flow: an X display, a D-Bus session, the accessibility bus and an
unlocked key store, none of them shared with anything else on the machine.

- Xvfb picks a free display itself (-displayfd), so flows run side by side.
- The session bus is a dbus-daemon of its own; the accessibility bus launcher registers on it
  and starts the accessibility bus and its registry daemon, which the client's Qt bridge
  (QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1) and the harness's AT-SPI client both reach through it.
- gnome-keyring, unlocked with a random password, is the Secret Service behind the client's
  ordinary secure store: the session the client keeps there survives a restart of the client
  on the same profile, as it does on a person's desktop, with no test-only store in the client.
- HOME and the XDG folders point into the flow's temporary folder.
"""

import os
import secrets
import subprocess
import time

from . import xshot
from .failures import FlowFailure

class PrivateDesktop:
    def __init__(self, processes, root, display=None, time_scale=1.0, screen="1280x720"):
        self.processes = processes
        self.root = root
        self.time_scale = time_scale
        self.screen = screen
        self._screen = None  # the connection pictures are taken through, opened on the first
        self.env = self._base_env()
        if display:
            self.env["DISPLAY"] = display
        else:
            self.env["DISPLAY"] = self._start_x()
        self._start_session_bus()
        self._start_accessibility_bus()
        self._start_key_store()

    @property
    def display(self):
        return self.env["DISPLAY"]

    def _base_env(self):
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        for folder in (home, runtime):
            os.makedirs(folder, exist_ok=True)
        os.chmod(runtime, 0o700)
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "LANG": "C.UTF-8",
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
        }
        # The sanitizer options of the test run reach the programs under test.
        for key in ("ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "ASAN_SYMBOLIZER_PATH"):
            if key in os.environ:
                env[key] = os.environ[key]
        return env

    def _read_fd_line(self, read_fd, what, limit):
        os.set_blocking(read_fd, False)
        data = b""
        deadline = time.monotonic() + limit * self.time_scale
        while time.monotonic() < deadline:
            try:
                chunk = os.read(read_fd, 4096)
            except BlockingIOError:
                chunk = None
            if chunk:
                data += chunk
                if b"\n" in data:
                    break
            elif chunk == b"":
                break
            time.sleep(0.02)
        os.close(read_fd)
        line = data.split(b"\n", 1)[0].decode().strip()
        if not line:
            raise FlowFailure(f"{what} did not start (see its log under {self.processes.log_dir})")
        return line

    def _start_x(self):
        read_fd, write_fd = os.pipe()
        self.processes.start("xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{self.screen}x24",
                                      "-nolisten", "tcp", "-noreset"],
                             self.env, pass_fds=(write_fd,))
        os.close(write_fd)
        return ":" + self._read_fd_line(read_fd, "Xvfb", 15)

    def _start_session_bus(self):
        read_fd, write_fd = os.pipe()
        self.processes.start("session-bus", ["dbus-daemon", "--session", "--nofork", "--nopidfile",
                                             f"--print-address={write_fd}"],
                             self.env, pass_fds=(write_fd,))
        os.close(write_fd)
        self.env["DBUS_SESSION_BUS_ADDRESS"] = self._read_fd_line(read_fd, "the session bus", 10)

    def _wait_for_name(self, name, what, limit=10):
        deadline = time.monotonic() + limit * self.time_scale
        while time.monotonic() < deadline:
            reply = subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.freedesktop.DBus",
                 "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                env=self.env, capture_output=True, text=True)
            if reply.stdout.split()[-1:] == ["true"]:
                return
            time.sleep(0.05)
        raise FlowFailure(f"{what} did not come up on the session bus "
                        f"(see the logs under {self.processes.log_dir})")

    def _start_accessibility_bus(self):
        self.processes.start("a11y-bus", ["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                             self.env)
        self._wait_for_name("org.a11y.Bus", "the accessibility bus launcher")

    def _start_key_store(self):
        keyring = self.processes.start(
            "keyring", ["gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"],
            self.env, stdin=subprocess.PIPE)
        keyring.popen.stdin.write(secrets.token_hex(16).encode())
        keyring.popen.stdin.close()
        self._wait_for_name("org.freedesktop.secrets", "gnome-keyring")

    def close(self):
        if self._screen is not None:
            self._screen.close()
            self._screen = None

    def screenshot(self, path):
        """Saves the whole screen as raw pixels (fast); png_of() converts them later."""
        if self._screen is None:
            self._screen = xshot.Screen(self.display)
        return self._screen.save(path)


def png_of(shot_path, png_path):
    """Converts a picture of screenshot() into a PNG; returns whether it worked."""
    header = xshot.read_header(shot_path)
    if header is None:
        return False
    width, height, offset = header
    with open(shot_path, "rb") as source:
        source.seek(offset)
        pixels = source.read()
    # The pad byte of each pixel is not an alpha: X leaves it unset.
    result = subprocess.run(["convert", "-size", f"{width}x{height}", "-depth", "8", "bgra:-",
                             "-alpha", "off", png_path],
                            input=pixels, capture_output=True, timeout=30)
    return result.returncode == 0
