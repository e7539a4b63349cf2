"""The application library run by the test host (tests/engine_host) through the engine
interface, instead of by the launcher: the same client on the screen, driven the same way, and
the host's side of its channels besides (post a link, ask the application to prepare for an
update, read what the application said to the host)."""

import os
import subprocess

from .client import Client
from .failures import FlowFailure
from .steps import poll


class EngineHost(Client):
    def __init__(self, session, profile, env=None):
        self.host_log = os.path.join(session.log_dir, "engine-host.out")
        super().__init__(session, profile, env=env)

    def _command(self, env):
        session = self.session
        # The demo person signs in by itself; the updater gets a feed and a key, so that it starts
        # and takes part in the update hand-off.
        env.update(QUILLORA_DEMO_EMAIL=session.server.email,
                   QUILLORA_DEMO_PASSWORD=session.server.password,
                   QUILLORA_UPDATE_FEED="https://updates.quillora.example/downloads/windows/appcast.xml",
                   QUILLORA_UPDATE_KEY="c2lnbmluZy1rZXktb2YtdGhlLXRlc3QtZmVlZC0xMjM=")
        return [session.engine_host, "--library", session.app_library, "--",
                "--server", session.server.url, "--profile", self.profile, "--demo"]

    def _start(self, name, args, env):
        self._stdout = open(self.host_log, "wb")
        return self.session.processes.start(name, args, env, stdin=subprocess.PIPE,
                                            stdout=self._stdout)

    # --- the host's side

    def _send(self, command):
        self._check_alive()
        self.process.popen.stdin.write((command + "\n").encode())
        self.process.popen.stdin.flush()

    def post_link(self, link):
        """A second start of the program handed `link` to this one: the host posts it on the
        links channel."""
        with self.steps.step("the host posts a link on the links channel"):
            self._send("link " + link)

    def prepare_for_update(self):
        """The updater wants the program to quit: the host sends "prepareForUpdate"."""
        with self.steps.step("the host asks the application to prepare for an update"):
            self._send("prepare-for-update")

    def host_lines(self):
        with open(self.host_log, encoding="utf-8", errors="replace") as text:
            return [line.rstrip("\n") for line in text]

    def expect_host_line(self, line, limit=None):
        """Waits until the host has written `line` (host_script.h lists them)."""
        with self.steps.step(f"the host says {line!r}", limit) as deadline:
            if not poll(lambda: line in self.host_lines(), deadline):
                raise FlowFailure(f"the host did not say {line!r} within {deadline.seconds:.0f} s; "
                                  f"it said:\n" + "\n".join("  " + seen for seen in self.host_lines()[-15:]))

    def expect_exit(self, code=0, limit=None):
        """Waits for the host to end by itself (after "confirmShutdown"); checks its code."""
        with self.steps.step(f"the host quits with code {code}", limit) as deadline:
            process = self.process
            if not poll(lambda: not process.running(), deadline, interval=0.1):
                raise FlowFailure(f"the host still runs {deadline.seconds:.0f} s later")
            self.process, self.app = None, None
            self.session.check_sanitizers(process)
            if process.exit_code() != code:
                raise FlowFailure(f"the host quit with code {process.exit_code()}\n"
                                  f"{self.session.tail(process.log_path)}")
