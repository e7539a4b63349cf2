"""The real client (the `quillora` launcher) on a profile of its own, driven as a person drives
it: it finds controls by role and accessible name, clicks them and types into them with X
events, presses keys, and reads what the screen says.

Every public call is a step with a time limit. A control that does not show up in time fails
the flow with a message that names it and lists what is on screen, the most alike first.
"""

import os
import re

from . import a11y, keys
from .a11y import GLib
from .failures import FlowFailure
from .steps import poll
from .windows import close_windows_of, resize_windows_of


class Client:
    def __init__(self, session, profile, gallery=False, args=(), env=None, open_target=None,
                 demo=False):
        self.session = session
        self.open_target = open_target
        self.demo = demo or open_target is not None
        self.steps = session.steps
        self.profile = profile
        self.gallery = gallery
        self.args = list(args)
        self.env = dict(env or {})
        self.process = None
        self.app = None
        self.launch()

    # --- life

    def launch(self):
        """Starts the client on its profile and waits for its window in the accessibility tree."""
        session = self.session
        env = dict(session.desktop.env,
                   QT_QPA_PLATFORM="xcb",
                   QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   # Still patterns and no transitions: steps do not wait on animations, and
                   # several clients drawing at once stay light on the processor.
                   QUILLORA_REDUCE_MOTION="1",
                   # The test build leaves QML to be compiled when loaded; every flow's client
                   # shares the compiled files, as one person's client keeps them between starts.
                   QML_DISK_CACHE_PATH=os.path.join(session.options.out_dir, ".qml-cache"),
                   # The display's libraries keep memory that the leak checker cannot trace
                   # once they are unloaded; the client's own leaks are the unit tests' business.
                   ASAN_OPTIONS=":".join(filter(None, [session.desktop.env.get("ASAN_OPTIONS"),
                                                        "detect_leaks=0"])))
        if not session.options.opengl:
            # On llvmpipe the sign-in screen's backdrop blur redraws the window without pause,
            # which starves the accessibility bridge; the software scene graph draws the same
            # controls without the blur.
            env["QT_QUICK_BACKEND"] = "software"
        args = self._command(env)
        env.update(self.env)
        session.client_count += 1
        name = "client" if session.client_count == 1 else f"client-{session.client_count}"
        with self.steps.step("the client starts", limit=60) as deadline:
            self.process = self._start(name, args, env)

            def registered():
                self._check_alive()
                self.app = a11y.application_of(self.process.pid)
                if self.app is None:
                    return None
                return a11y.windows(self.app) or None  # registered, not yet drawn
            frames = poll(registered, deadline, interval=0.1)
            if not frames:
                raise FlowFailure(f"the client's window did not reach the accessibility tree within "
                                  f"{deadline.seconds:.0f} s (log: {self.process.log_path})")
            # The window takes the keyboard, as it would when a person clicks into it.
            x, y = frames[0].centre
            keys.move_to(x, y)
            frames[0].obj.grab_focus()

    def _command(self, env):
        """The program to start and its arguments; may add to `env`."""
        session = self.session
        if self.gallery:
            args = [session.launcher, "--gallery", "--profile", self.profile]
        else:
            args = [session.launcher, "--server", session.server.url, "--profile", self.profile]
        if self.demo and not self.gallery:
            # A demo run signs the demo person in by itself (and opens the place, if any).
            args += ["--demo"] + (["--open", self.open_target] if self.open_target else [])
            env.update(QUILLORA_DEMO_EMAIL=session.server.email,
                       QUILLORA_DEMO_PASSWORD=session.server.password)
        return args + self.args

    def _start(self, name, args, env):
        return self.session.processes.start(name, args, env)

    def stop(self):
        """Closes the window, as a person does, and checks that the client then quits cleanly.
        The profile and the key store stay for a later launch()."""
        with self.steps.step("close the window; the client quits", limit=20) as deadline:
            process = self.process
            if process is None:
                return
            self.process, self.app = None, None
            asked = close_windows_of(self.session.desktop.display, process.pid)
            quit_in_time = asked and poll(lambda: not process.running(), deadline, interval=0.1)
            code = process.exit_code()
            self.session.processes.stop(process)
            self.session.check_sanitizers(process)
            if not asked:
                raise FlowFailure(f"the client has no window to close\n{self.session.tail(process.log_path)}")
            if not quit_in_time:
                raise FlowFailure(f"the client did not quit within {deadline.seconds:.0f} s of its "
                                  f"window closing\n{self.session.tail(process.log_path)}")
            if code != 0:
                raise FlowFailure(f"the client quit with code {code}\n{self.session.tail(process.log_path)}")

    def resize(self, width, height):
        """Gives the window a new size, as a person dragging its edge does, and waits until the
        window has taken it."""
        with self.steps.step(f"resize the window to {width}x{height}") as deadline:
            self._check_alive()
            if not resize_windows_of(self.session.desktop.display, self.process.pid, width, height):
                raise FlowFailure("the client has no window to resize")

            def resized():
                frames = a11y.windows(self.app)
                return frames and frames[0].extents and tuple(frames[0].extents[2:]) == (width, height)
            if not poll(resized, deadline):
                raise FlowFailure(f"the window did not take the size {width}x{height} within "
                                  f"{deadline.seconds:.0f} s")

    def restart(self):
        """Quits and starts again on the same profile."""
        self.stop()
        self.launch()

    def _check_alive(self):
        if self.process is None:
            raise FlowFailure("the client is not running (it was stopped earlier in the flow)")
        if not self.process.running():
            raise FlowFailure(f"the client exited with code {self.process.exit_code()}\n"
                              f"{self.session.tail(self.process.log_path)}")

    # --- what is on screen

    def elements(self):
        """Everything on screen now, in tree order."""
        self._check_alive()
        return a11y.snapshot(self.app)

    def _settle(self, role, name, deadline, ready=None, nth=None):
        """Waits for one element matching role and name that is `ready` (a test of the element);
        returns it, or raises with what was on screen."""
        last = {"elements": [], "found": []}

        def look():
            self._check_alive()
            elements = a11y.snapshot(self.app)
            found = a11y.matching(elements, role, name)
            last["elements"], last["found"] = elements, found
            if nth is not None:
                found = found[nth:nth + 1]
            if len(found) != 1:
                return None
            return found[0] if ready is None or ready(found[0]) else None
        element = poll(look, deadline)
        if element:
            return element
        wanted = a11y.wanted_text(role, name)
        found = last["found"] if nth is None else last["found"][nth:nth + 1]
        if len(found) > 1:
            lines = "\n".join("  " + element.describe() for element in found)
            raise FlowFailure(f"{len(found)} elements match {wanted}; name one (nth=...):\n{lines}")
        if found:
            raise FlowFailure(f"{wanted} is on screen but {getattr(ready, 'description', 'not ready')} "
                              f"after {deadline.seconds:.0f} s: {found[0].describe()}")
        nearby = "\n".join("  " + line for line in a11y.nearest(last["elements"], role, name))
        raise FlowFailure(f"no {wanted} on screen within {deadline.seconds:.0f} s\n"
                          f"on screen now, the most alike first:\n{nearby or '  (nothing)'}")

    def find(self, role, name=None, *, nth=None, limit=None):
        """The element with this role and name, once it is on screen."""
        with self.steps.step(f"find {a11y.wanted_text(role, name)}", limit) as deadline:
            return self._settle(role, name, deadline, nth=nth)

    def expect(self, role, name=None, *, nth=None, limit=None):
        """Checks that the element is (or comes) on screen; returns it."""
        with self.steps.step(f"see {a11y.wanted_text(role, name)}", limit) as deadline:
            return self._settle(role, name, deadline, nth=nth)

    def expect_gone(self, role, name=None, *, limit=None):
        with self.steps.step(f"no longer see {a11y.wanted_text(role, name)}", limit) as deadline:
            def gone():
                return not a11y.matching(self.elements(), role, name)
            if not poll(gone, deadline):
                still = a11y.matching(self.elements(), role, name)
                raise FlowFailure(f"{a11y.wanted_text(role, name)} is still on screen after "
                                  f"{deadline.seconds:.0f} s: {still[0].describe() if still else ''}")

    def read(self, role, name=None, *, nth=None, limit=None):
        """What the element says: a field's text, else its accessible name."""
        with self.steps.step(f"read {a11y.wanted_text(role, name)}", limit) as deadline:
            return self._settle(role, name, deadline, nth=nth).text

    def focused(self):
        """The element that has keyboard focus, or None. A focus scope (a list) says it is
        focused while an element inside it (its current row) holds the focus: the innermost
        one wins."""
        focused = None
        for element in self.elements():  # a parent comes before its children
            if element.focused:
                focused = element
        return focused

    def expect_focus(self, role, name=None, *, limit=None):
        """Checks that the keyboard focus is (or comes) on this element; returns it."""
        with self.steps.step(f"the focus is on {a11y.wanted_text(role, name)}", limit) as deadline:
            last = {}

            def arrived():
                last["focused"] = self.focused()
                focused = last["focused"]
                return focused if focused and a11y.matching([focused], role, name) else None
            element = poll(arrived, deadline)
            if element:
                return element
            where = last["focused"].describe() if last.get("focused") else "nothing"
            raise FlowFailure(f"the keyboard focus is on {where}, not on {a11y.wanted_text(role, name)}")

    def wait_until(self, check, what, limit=None):
        """Waits until check(client) gives a true value; returns it."""
        with self.steps.step(what, limit) as deadline:
            result = poll(lambda: check(self), deadline)
            if not result:
                raise FlowFailure(f"waited {deadline.seconds:.0f} s for: {what}")
            return result

    # --- acting

    def click(self, role, name=None, *, nth=None, limit=None, button=1):
        """Clicks the middle of the element with the mouse, once it is on screen and enabled;
        `button=3` is a right click."""
        what = "right-click" if button == 3 else "click"
        with self.steps.step(f"{what} {a11y.wanted_text(role, name)}", limit) as deadline:
            element = self._settle(role, name, deadline, ready=_enabled, nth=nth)
            if not element.extents or element.extents[2] <= 0 or element.extents[3] <= 0:
                raise FlowFailure(f"{element.describe()} has no area on screen to click")
            keys.click(*element.centre, button=button)
            return element

    def hover(self, role, name=None, *, nth=None, limit=None):
        """Rests the mouse pointer on the middle of the element, once it is on screen."""
        with self.steps.step(f"hover over {a11y.wanted_text(role, name)}", limit) as deadline:
            element = self._settle(role, name, deadline, nth=nth)
            if not element.extents or element.extents[2] <= 0 or element.extents[3] <= 0:
                raise FlowFailure(f"{element.describe()} has no area on screen to hover over")
            keys.move_to(*element.centre)
            return element

    def activate(self, role, name=None, *, nth=None, limit=None):
        """Runs the element's default accessibility action, as a screen reader does."""
        with self.steps.step(f"activate {a11y.wanted_text(role, name)}", limit) as deadline:
            element = self._settle(role, name, deadline, ready=_enabled, nth=nth)
            count = element.obj.action_count()
            if count == 0:
                raise FlowFailure(f"{element.describe()} offers no accessibility action")
            element.obj.do_action(0)
            return element

    def type_into(self, role, name, text, *, nth=None, limit=None):
        """Clicks into the field, types `text` and checks that the field took it."""
        with self.steps.step(f"type {text!r} into {a11y.wanted_text(role, name)}", limit) as deadline:
            field = self._settle(role, name, deadline, ready=_enabled, nth=nth)
            if not field.focused:
                keys.click(*field.centre)
                focused = poll(lambda: self._settle(role, name, deadline, nth=nth).focused, deadline)
                if not focused:
                    raise FlowFailure(f"clicked {field.describe()} but it did not take the keyboard focus")
            before = self._settle(role, name, deadline, nth=nth).text
            self._type(text, field, deadline)
            self._check_typed(role, name, nth, before, text, deadline)

    def type(self, text, *, limit=None):
        """Types into whatever has the keyboard focus."""
        with self.steps.step(f"type {text!r}", limit):
            field = self.focused()
            if field is None:
                raise FlowFailure(f"nothing has the keyboard focus to type {text!r} into")
            self._type(text, field)

    def press(self, *combinations, limit=None):
        """Presses keys one after the other: press("Tab"), press("ctrl+a", "BackSpace")."""
        for combination in combinations:
            with self.steps.step(f"press {combination}", limit):
                self._check_alive()
                keys.press(combination)

    def _type(self, text, field, deadline=None):
        # Characters the X keyboard map has are typed as key presses; the others (Cyrillic on
        # Xvfb's default map) go in through the field's accessible text interface, as an
        # on-screen keyboard or dictation would put them. Key presses reach the client through
        # the X server and the other way does not, so each run waits until the field holds it.
        deadline = deadline or self.steps.limit()
        for run in re.findall(r"[\x20-\x7e]+|[^\x20-\x7e]+", text):
            # Key presses replace a selection (after ctrl+a, say) and an insertion at the caret
            # keeps it: the wait counts on what stays, or a replacing run waited out the whole
            # step's limit for a length the field never reaches.
            typed = keys.is_typeable(run[0])
            count = None
            if "Text" in field.interfaces:
                count = _kept_count(field) if typed else _character_count(field)
            if typed:
                keys.type_ascii(run)
            else:
                self._insert(field, run)
            if count is not None:
                poll(lambda: _character_count(field) in (None, count + len(run)), deadline, interval=0.02)

    def _insert(self, field, run):
        try:
            caret = field.obj.caret_offset()
            field.obj.insert_text(max(caret, 0), run)
        except GLib.Error as error:
            raise FlowFailure(f"{field.describe()} did not take the text {run!r}: {error.message}") from None

    def _check_typed(self, role, name, nth, before, text, deadline):
        # A field that leaves the screen once typed into (the code field moves on at its sixth
        # digit) took the text.
        def current():
            found = a11y.matching(self.elements(), role, name)
            index = nth or 0
            return found[index] if len(found) > index else None

        def took():
            field = current()
            if field is None:
                return True
            now = field.text
            if field.role == "password text":
                return len(now) >= len(before) + len(text)
            return text in now and len(now) >= len(before) + len(text)
        if not poll(took, deadline):
            field = current()
            shown = "(hidden)" if field.role == "password text" else repr(field.text)
            raise FlowFailure(f"typed {text!r} into {field.describe()}, but it shows {shown}")

    # --- the screens' common steps

    def sign_in(self, email, password):
        """The sign-in screen with e-mail and password, up to the signed-in home."""
        self.type_into("text", "Почта", email)
        self.press("Return")
        self.type_into("password text", "Пароль", password)
        self.press("Return")
        return self.expect("list", "Чаты", limit=30)


def _enabled(element):
    return element.enabled


def _character_count(field):
    """How many characters the field holds; None once it is gone or holds no text."""
    try:
        return field.obj.character_count()
    except GLib.Error:
        return None


def _kept_count(field):
    """How many characters the field keeps when text is typed into it: all but the selected
    ones; None once it is gone or holds no text."""
    count = _character_count(field)
    if count is None:
        return None
    try:
        return count - field.obj.selected_count()
    except GLib.Error:  # no selection to tell of
        return count


_enabled.description = "disabled"
