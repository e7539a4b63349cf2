"""One run of one flow: its private desktop, its demo server, the clients it starts, its steps
and its output folder (build/e2e/<flow>/: logs, and pictures of the steps when it fails)."""

import os
import re
import shutil
import tempfile

from . import a11y
from .client import Client
from .desk import Desk
from .desktop import PrivateDesktop, png_of
from .engine_host import EngineHost
from .failures import FlowFailure
from .processes import ProcessSet
from .server import DemoServer
from .steps import Steps

_SANITIZER_REPORT = re.compile(rb"ERROR: AddressSanitizer|runtime error:|ERROR: LeakSanitizer")


class Options:
    def __init__(self, build_dir, out_dir, display=None, keep_shots=False, pause=0.0,
                 time_scale=1.0, step_limit=15.0, opengl=False):
        self.build_dir = build_dir
        self.out_dir = out_dir
        self.display = display
        self.keep_shots = keep_shots
        self.pause = pause
        self.time_scale = time_scale
        self.step_limit = step_limit
        self.opengl = opengl


class FlowSession:
    """What a flow function receives: `server`, `start_client()`, `new_profile()`, `step()`."""

    def __init__(self, flow, options):
        self.flow = flow
        self.options = options
        self.out_dir = os.path.join(options.out_dir, flow.full_name)
        shutil.rmtree(self.out_dir, ignore_errors=True)
        os.makedirs(self.out_dir)
        self.log_dir = os.path.join(self.out_dir, "logs")
        os.makedirs(self.log_dir)
        self.temp = tempfile.mkdtemp(prefix="quillora-e2e-")
        self.launcher = os.path.join(options.build_dir, "src", "launcher", "quillora")
        self.server_binary = os.path.join(options.build_dir, "tests", "demo", "quillora_demo_server")
        self.engine_host = os.path.join(options.build_dir, "tests", "engine_host", "quillora_engine_host")
        self.app_library = os.path.join(options.build_dir, "src", "app", "libapp.so")
        for binary in (self.launcher, self.server_binary):
            if not os.access(binary, os.X_OK):
                raise FlowFailure(f"{binary} is not built (scripts/build quillora quillora_demo_server)")
        self.processes = ProcessSet(self.log_dir)
        self.steps = Steps(self.out_dir, options.step_limit, options.time_scale, pause=options.pause)
        self.desktop = None
        self._server = None
        self._desk = None
        self.clients = []
        self.client_count = 0
        self.profile_count = 0

    def open(self):
        self.desktop = PrivateDesktop(self.processes, self.temp, self.options.display,
                                      self.options.time_scale, self.flow.screen)
        # The harness's own AT-SPI connection goes to this desktop's buses.
        os.environ.update({key: self.desktop.env[key]
                           for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR")})
        a11y.init()
        self.steps.screenshot = self.desktop.screenshot

    # --- what flows use

    @property
    def server(self):
        """The demo server, started with the flow's seed on first use."""
        if self._server is None:
            self._server = DemoServer(self.processes, self.server_binary, self.flow.seed,
                                      self.desktop.env, self.steps)
        return self._server

    @property
    def desk(self):
        """The desktop outside the client: the clipboard and files dragged from another program
        (harness/desk.py)."""
        if self._desk is None:
            self._desk = Desk(self)
        return self._desk

    def new_profile(self):
        """A new, empty profile folder (a person's first start on this computer)."""
        self.profile_count += 1
        path = os.path.join(self.temp, f"profile-{self.profile_count}")
        os.makedirs(path)
        return path

    def start_client(self, profile=None, args=(), env=None, open=None, demo=False):
        """Starts the client on `profile` (a new one when None), with `args` after its own and
        `env` added to its environment; returns it once its window is in the accessibility
        tree. With `open` ("gifs:Команда", ...) it is a demo run: the demo person signs in by
        itself and the client opens that place of the home (`--open`). With `demo` alone the
        demo person signs in by itself and the client stays on the home, as a person finds it."""
        self.server  # the client needs its address
        client = Client(self, profile or self.new_profile(), args=args, env=env, open_target=open,
                        demo=demo)
        self.clients.append(client)
        return client

    def start_engine_host(self, profile=None, env=None):
        """Starts the application library under the test host (tests/engine_host) instead of the
        launcher, on `profile` (a new one when None), with the demo person signed in by itself;
        returns it once its window is in the accessibility tree (harness/engine_host.py)."""
        if not os.access(self.engine_host, os.X_OK):
            raise FlowFailure(f"{self.engine_host} is not built (scripts/build quillora_demo_server)")
        self.server  # the application needs its address
        client = EngineHost(self, profile or self.new_profile(), env=env)
        self.clients.append(client)
        return client

    def start_gallery(self):
        """Starts the client's gallery of kit controls (`quillora --gallery`: every control in
        both themes, no server); returns it once its window is in the accessibility tree."""
        client = Client(self, self.new_profile(), gallery=True)
        self.clients.append(client)
        return client

    def step(self, label, limit=None):
        """A step of the flow's own (`with e2e.step("..."):`); it gets a number and a picture."""
        return self.steps.step(label, limit)

    # --- the runner's side

    def check_sanitizers(self, process):
        with open(process.log_path, "rb") as log:
            if _SANITIZER_REPORT.search(log.read()):
                raise FlowFailure(f"{process.name} reported a sanitizer error: {process.log_path}\n"
                                  f"{self.tail(process.log_path)}")

    @staticmethod
    def tail(path, lines=25):
        try:
            with open(path, encoding="utf-8", errors="replace") as text:
                last = text.readlines()[-lines:]
        except OSError:
            return ""
        return "".join("  | " + line for line in last).rstrip()

    def save_failure(self):
        """The screen and the accessibility tree at the moment of failure."""
        shot = self.steps.take_shot("failure")
        try:
            for client in self.clients:
                if client.process and client.process.running() and client.app is not None:
                    with open(os.path.join(self.out_dir, f"{client.process.name}-tree.txt"), "w",
                              encoding="utf-8") as out:
                        out.write(a11y.tree_text(a11y.snapshot(client.app)))
        except Exception as error:  # the tree is a help, not the result
            print(f"(could not save the accessibility tree: {error})")
        return shot

    def close(self, failed):
        if self.desktop is not None:
            self.desktop.close()  # before its X server goes
        self.processes.stop_all()
        keep = failed or self.options.keep_shots
        for shot in self.steps.shots:
            if keep:
                png_of(shot, shot[:-4] + ".png")
            os.remove(shot) if os.path.exists(shot) else None
        shutil.rmtree(self.temp, ignore_errors=True)
        if not failed:
            for process_log in os.listdir(self.log_dir):
                path = os.path.join(self.log_dir, process_log)
                with open(path, "rb") as log:
                    if _SANITIZER_REPORT.search(log.read()):
                        raise FlowFailure(f"{process_log} holds a sanitizer report: {path}\n{self.tail(path)}")
