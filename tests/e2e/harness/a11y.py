"""The client's accessibility tree as a screen reader sees it, over AT-SPI.

A snapshot walks the tree of one application once (the elements on screen only) into plain
Element values that keep their AT-SPI object for actions. Matching is by role (the AT-SPI role
name: "push button", "text", "password text", "list item", "label", "link", "alert", ...) and
by accessible name: an exact text, a compiled regular expression (searched), or a function of
the name.
"""

import difflib
import re
import warnings

from .names import name_matches, wanted_text  # noqa: F401  (the client reads them from here)

# The introspected API marks the flat calls (Atspi.Text.get_text and the like) as deprecated in
# favour of interface objects that Qt's bridge does not always advertise; the calls work.
warnings.filterwarnings("ignore", category=DeprecationWarning)

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

_STATES = {
    Atspi.StateType.SHOWING: "showing",
    Atspi.StateType.ENABLED: "enabled",
    Atspi.StateType.SENSITIVE: "sensitive",
    Atspi.StateType.FOCUSABLE: "focusable",
    Atspi.StateType.FOCUSED: "focused",
    Atspi.StateType.CHECKED: "checked",
    Atspi.StateType.SELECTED: "selected",
    Atspi.StateType.SELECTABLE: "selectable",
    Atspi.StateType.EDITABLE: "editable",
    Atspi.StateType.PRESSED: "pressed",
    Atspi.StateType.BUSY: "busy",
    Atspi.StateType.EXPANDED: "expanded",
}

_initialised = False


def init():
    """Connects to the accessibility bus named by this process's environment (once)."""
    global _initialised
    if not _initialised:
        Atspi.init()
        # A client busy drawing answers late; a dead one must not stall a step for 25 s.
        Atspi.set_timeout(3000, 15000)
        _initialised = True


def pump():
    """Handles what arrived on the bus (signals queue up otherwise)."""
    context = GLib.MainContext.default()
    while context.iteration(False):
        pass


def application_of(pid):
    """The accessible application of process `pid`, or None while it has not registered."""
    pump()
    desktop = Atspi.get_desktop(0)
    desktop.clear_cache()
    for index in range(desktop.get_child_count()):
        try:
            app = desktop.get_child_at_index(index)
            if app is not None and app.get_process_id() == pid:
                # Read every property afresh: a cached name or child list can be stale.
                app.set_cache_mask(Atspi.Cache.NONE)
                return app
        except GLib.Error:
            continue
    return None


class Element:
    """One accessible element as it was when the snapshot was taken."""

    def __init__(self, obj, role, name, states, extents, depth, interfaces):
        self.obj = obj
        self.role = role
        self.name = name
        self.states = states
        self.extents = extents  # (x, y, width, height) on the screen, or None
        self.depth = depth
        self.interfaces = interfaces

    @property
    def showing(self):
        return "showing" in self.states

    @property
    def enabled(self):
        return "enabled" in self.states or "sensitive" in self.states

    @property
    def focused(self):
        return "focused" in self.states

    @property
    def centre(self):
        x, y, width, height = self.extents
        return x + width // 2, y + height // 2

    @property
    def text(self):
        """The text of an element with a text interface (a field's content), else its name."""
        if "Text" not in self.interfaces:
            return self.name
        try:
            count = Atspi.Text.get_character_count(self.obj)
            return Atspi.Text.get_text(self.obj, 0, count)
        except GLib.Error:
            return self.name

    @property
    def description(self):
        """The accessible description (a bubble lists its links and mentions there)."""
        try:
            return self.obj.get_description() or ""
        except GLib.Error:
            return ""

    def label(self):
        return f"{self.role} {self.name!r}"

    def describe(self):
        parts = [self.label()]
        if self.extents:
            x, y, width, height = self.extents
            parts.append(f"at ({x},{y}) {width}x{height}")
        flags = [state for state in ("focused", "checked", "selected", "busy") if state in self.states]
        if not self.enabled:
            flags.append("disabled")
        if flags:
            parts.append(", ".join(flags))
        if self.role in ("text", "password text") and "Text" in self.interfaces:
            shown = self.text if self.role == "text" else "•" * len(self.text)
            parts.append(f"holding {shown!r}")
        return " ".join(parts)


def _states_of(obj):
    state_set = obj.get_state_set()
    return {name for state, name in _STATES.items() if state_set.contains(state)}


def _element(obj, depth):
    """The element, or None when it is not on screen (one call for a hidden one)."""
    states = _states_of(obj)
    if depth > 0 and "showing" not in states:
        return None
    role = obj.get_role_name() or ""
    name = obj.get_name() or ""
    try:
        interfaces = set(obj.get_interfaces())
    except GLib.Error:
        interfaces = set()
    extents = None
    if "Component" in interfaces:
        try:
            rect = obj.get_extents(Atspi.CoordType.SCREEN)
            extents = (rect.x, rect.y, rect.width, rect.height)
        except GLib.Error:
            extents = None
    return Element(obj, role, name, states, extents, depth, interfaces)


def snapshot(app, limit=5000):
    """The elements of `app` that are on screen, in tree order (a parent before its children).

    Raises GLib.Error when the application does not answer.
    """
    pump()
    found = []
    stack = [(app, 0)]
    while stack and len(found) < limit:
        obj, depth = stack.pop()
        if obj is None:
            continue
        element = _element(obj, depth)
        if element is None:
            continue  # hidden: nothing beneath it is on screen either
        if depth > 0:
            found.append(element)
        count = obj.get_child_count()
        for index in reversed(range(count)):
            stack.append((obj.get_child_at_index(index), depth + 1))
    return found


def windows(app):
    """The application's windows on screen (its top-level children), without walking beneath
    them: a window full of controls takes seconds to walk whole."""
    found = []
    for index in range(app.get_child_count()):
        element = _element(app.get_child_at_index(index), 1)
        if element is not None and element.role == "frame":
            found.append(element)
    return found


def matching(elements, role, name):
    return [element for element in elements
            if (role is None or element.role == role) and name_matches(name, element.name)]


def nearest(elements, role, name, count=25):
    """What is on screen, the elements most like the one wanted first: the same role, then names
    like the wanted one; nameless elements without a role of interest last."""
    wanted = name if isinstance(name, str) else (name.pattern if isinstance(name, re.Pattern) else "")

    def score(element):
        same_role = 1 if role is not None and element.role == role else 0
        likeness = difflib.SequenceMatcher(None, wanted.lower(), element.name.lower()).ratio() if wanted else 0
        named = 1 if element.name else 0
        return (-same_role, -round(likeness, 2), -named, element.depth)

    ordered = sorted(elements, key=score)
    lines = [element.describe() for element in ordered[:count]]
    if len(ordered) > count:
        lines.append(f"... and {len(ordered) - count} more")
    return lines


def tree_text(elements):
    """The snapshot as an indented outline, for the failure files."""
    return "\n".join("  " * (element.depth - 1) + element.describe() for element in elements) + "\n"
