"""The steps of a flow: each is printed as it starts, has a time limit, and leaves a picture of
the screen when it ends (raw pixels, cheap to take; the runner turns them into PNG
files when the flow fails, or always with --shots)."""

import contextlib
import os
import re
import time

from .failures import FlowFailure

try:
    from gi.repository import GLib
    _TRANSIENT = (GLib.Error,)
except ImportError:  # listing flows needs no accessibility bus
    _TRANSIENT = ()


class Deadline:
    def __init__(self, seconds):
        self.seconds = seconds
        self.end = time.monotonic() + seconds

    def remaining(self):
        return max(0.0, self.end - time.monotonic())

    def expired(self):
        return time.monotonic() >= self.end


def poll(check, deadline, interval=0.05):
    """Calls `check` until it returns a true value (an empty list of requests is "not yet"), or
    the deadline passes; returns the last result. An AT-SPI error counts as "not yet" (the
    client may be busy or replacing the element). The pause between two checks is `interval`
    or, when longer, as long as the last check took."""
    while True:
        began = time.monotonic()
        try:
            result = check()
        except _TRANSIENT:
            result = None
        if result or deadline.expired():
            return result
        # A check that reads the client's tree keeps the client busy answering: rest at least
        # as long as it took, so the client has half its time left to move on.
        time.sleep(max(interval, time.monotonic() - began))


class Steps:
    def __init__(self, out_dir, default_limit, time_scale=1.0, screenshot=None, pause=0.0,
                 on_step=None):
        self.out_dir = out_dir
        self.default_limit = default_limit
        self.time_scale = time_scale
        self.screenshot = screenshot  # function(path) or None
        self.pause = pause
        self.on_step = on_step or []  # checks run after each step (the client is still alive)
        self.number = 0
        self.current = None
        self.started = time.monotonic()
        self.shots = []
        self._depth = 0

    def limit(self, seconds=None):
        return Deadline((seconds if seconds is not None else self.default_limit) * self.time_scale)

    @contextlib.contextmanager
    def step(self, label, limit=None):
        """One step a person takes; a step inside another is part of it (no number, no picture)."""
        if self._depth:
            self._depth += 1
            try:
                yield self.limit(limit)
            finally:
                self._depth -= 1
            return
        self.number += 1
        self.current = f"{self.number}. {label}"
        print(f"[{time.monotonic() - self.started:6.1f}s] {self.current}", flush=True)
        self._depth = 1
        try:
            yield self.limit(limit)
        finally:
            self._depth = 0
        for check in self.on_step:
            check()
        self.take_shot(label)
        if self.pause:
            time.sleep(self.pause)

    def take_shot(self, label):
        if not self.screenshot:
            return None
        slug = re.sub(r"[^\w]+", "-", label).strip("-")[:60]
        path = os.path.join(self.out_dir, f"{self.number:02d}-{slug}.raw")
        try:
            self.screenshot(path)
        except Exception:  # a missing picture must not hide the flow's own result
            return None
        self.shots.append(path)
        return path

    def fail(self, message):
        raise FlowFailure(message)
