"""Processes a flow starts, each in a process group of its own, all stopped at the end.

Every program starts in a new session (so a terminal's Ctrl+C or a test runner's signal
reaches the harness, which stops them in order) and dies with the harness (the parent-death
signal). Stopping walks /proc for whatever each one started in turn (the accessibility bus
launcher starts a bus and a registry daemon), sends SIGTERM to the groups and to those
descendants, and SIGKILL to what is still there a moment later.
"""

import ctypes
import os
import signal
import subprocess
import time

_PR_SET_PDEATHSIG = 1
# Looked up once here: the child calls only the function between fork and exec.
_prctl = ctypes.CDLL(None, use_errno=True).prctl


def _die_with_parent():
    # SIGKILL when the harness ends, however it ends.
    _prctl(_PR_SET_PDEATHSIG, int(signal.SIGKILL), 0, 0, 0)


def _children_by_parent():
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as stat:
                fields = stat.read().rsplit(b")", 1)[1].split()
        except OSError:
            continue
        children.setdefault(int(fields[1]), []).append(int(entry))
    return children


def _descendants(pid, children):
    found, stack = [], [pid]
    while stack:
        for child in children.get(stack.pop(), []):
            found.append(child)
            stack.append(child)
    return found


def _alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    except PermissionError:
        return True
    # A zombie that nobody reaped yet is as good as gone.
    try:
        with open(f"/proc/{pid}/stat", "rb") as stat:
            return stat.read().rsplit(b")", 1)[1].split()[0] != b"Z"
    except OSError:
        return False


class Process:
    def __init__(self, name, popen, log_path):
        self.name = name
        self.popen = popen
        self.log_path = log_path

    @property
    def pid(self):
        return self.popen.pid

    def running(self):
        return self.popen.poll() is None

    def exit_code(self):
        return self.popen.poll()


class ProcessSet:
    """The programs of one flow, stopped last-started first."""

    def __init__(self, log_dir):
        self.log_dir = log_dir
        self.processes = []

    def start(self, name, args, env, stdin=None, stdout=None, pass_fds=()):
        """Starts `args`; its output goes to <log_dir>/<name>.log unless `stdout` is given."""
        log_path = os.path.join(self.log_dir, f"{name}.log")
        log = open(log_path, "ab")
        try:
            popen = subprocess.Popen(
                args, env=env, stdin=stdin if stdin is not None else subprocess.DEVNULL,
                stdout=stdout if stdout is not None else log, stderr=log,
                pass_fds=pass_fds, start_new_session=True, preexec_fn=_die_with_parent)
        finally:
            log.close()
        process = Process(name, popen, log_path)
        self.processes.append(process)
        return process

    def stop(self, process, grace=3.0):
        """Stops one process, its group and everything it started."""
        self._stop([process], grace)
        if process in self.processes:
            self.processes.remove(process)

    def stop_all(self, grace=3.0):
        self._stop(list(reversed(self.processes)), grace)
        self.processes.clear()

    def _stop(self, processes, grace):
        children = _children_by_parent()
        targets = []
        for process in processes:
            targets.append(process.pid)
            targets.extend(_descendants(process.pid, children))
        for process in processes:
            self._signal_group(process.pid, signal.SIGTERM)
        for pid in targets:
            self._signal(pid, signal.SIGTERM)
        deadline = time.monotonic() + grace
        while time.monotonic() < deadline:
            for process in processes:
                process.popen.poll()
            if not any(_alive(pid) for pid in targets):
                break
            time.sleep(0.05)
        for process in processes:
            self._signal_group(process.pid, signal.SIGKILL)
        for pid in targets:
            if _alive(pid):
                self._signal(pid, signal.SIGKILL)
        for process in processes:
            try:
                process.popen.wait(timeout=grace)
            except subprocess.TimeoutExpired:
                pass

    @staticmethod
    def _signal_group(pid, sig):
        try:
            os.killpg(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass

    @staticmethod
    def _signal(pid, sig):
        try:
            os.kill(pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
