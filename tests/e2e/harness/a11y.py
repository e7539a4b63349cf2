"""The client's accessibility tree as a screen reader sees it, over AT-SPI.

A snapshot walks the tree of one application once (the elements on screen only) into plain
Element values that keep their AT-SPI object for actions. Matching is by role (the AT-SPI role
name: "push button", "text", "password text", "list item", "label", "link", "alert", ...) and
by accessible name: an exact text, a compiled regular expression (searched), or a function of
the name.
"""

import difflib
import os
import re
import warnings

from .names import name_matches, wanted_text  # noqa: F401  (the client reads them from here)

# The introspected API marks the flat calls (Atspi.Text.get_text and the like) as deprecated in
# favour of interface objects that Qt's bridge does not always advertise; the calls work.
warnings.filterwarnings("ignore", category=DeprecationWarning)

import gi  # noqa: E402

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, Gio, GLib  # noqa: E402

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


# --- the accessibility bus, spoken to directly

# A snapshot asks the client the same few questions about every element. Asked one after the
# other (as the AT-SPI library does), each question waits for the client's answer: a tree of
# a couple of hundred elements took seconds, more on a busy machine. Here all the questions
# about one level of the tree go out at once and the client answers them in one go.
_BUS_TIMEOUT_MS = 3000
# An action waits longer: a client still loading its screens answers late, but it answers.
_ACTION_TIMEOUT_MS = 15000
_ATSPI = "org.a11y.atspi."
_ACCESSIBLE = _ATSPI + "Accessible"
_PROPERTIES = "org.freedesktop.DBus.Properties"
_connection = None


def _bus():
    """The accessibility bus (its address comes from the launcher on the session bus)."""
    global _connection
    if _connection is None or _connection.is_closed():
        flags = (Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
                 | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION)
        session = Gio.DBusConnection.new_for_address_sync(
            os.environ["DBUS_SESSION_BUS_ADDRESS"], flags, None, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress",
                                    None, GLib.VariantType("(s)"), Gio.DBusCallFlags.NONE,
                                    _BUS_TIMEOUT_MS, None).unpack()[0]
        _connection = Gio.DBusConnection.new_for_address_sync(address, flags, None, None)
    return _connection


def _ask_all(questions, timeout_ms=_BUS_TIMEOUT_MS):
    """Sends every question (bus name, path, interface, method, arguments) at once and waits for
    all the answers: the unpacked reply of each, or the GLib.Error it failed with."""
    connection = _bus()
    answers = [None] * len(questions)
    waiting = [len(questions)]

    def answered(source, result, index):
        try:
            answers[index] = source.call_finish(result).unpack()
        except GLib.Error as error:
            answers[index] = error
        waiting[0] -= 1

    for index, (bus_name, path, interface, method, arguments) in enumerate(questions):
        connection.call(bus_name, path, interface, method, arguments, None,
                        Gio.DBusCallFlags.NONE, timeout_ms, None, answered, index)
    context = GLib.MainContext.default()
    while waiting[0] > 0:
        context.iteration(True)
    return answers


def _ask(bus_name, path, interface, method, arguments=None, timeout_ms=_ACTION_TIMEOUT_MS):
    """One question; raises GLib.Error when it fails."""
    answer = _ask_all([(bus_name, path, interface, method, arguments)], timeout_ms)[0]
    if isinstance(answer, GLib.Error):
        raise answer
    return answer


class Remote:
    """One accessible object of the client, addressed on the accessibility bus."""

    def __init__(self, bus_name, path):
        self.bus_name = bus_name
        self.path = path

    def _ask(self, interface, method, arguments=None):
        return _ask(self.bus_name, self.path, _ATSPI + interface, method, arguments)

    def _property(self, interface, name):
        return _ask(self.bus_name, self.path, _PROPERTIES, "Get",
                    GLib.Variant("(ss)", (_ATSPI + interface, name)))[0]

    def grab_focus(self):
        return self._ask("Component", "GrabFocus")[0]

    def action_count(self):
        return self._property("Action", "NActions")

    def do_action(self, index):
        return self._ask("Action", "DoAction", GLib.Variant("(i)", (index,)))[0]

    def character_count(self):
        return self._property("Text", "CharacterCount")

    def text(self):
        return self._ask("Text", "GetText", GLib.Variant("(ii)", (0, -1)))[0]

    def caret_offset(self):
        return self._property("Text", "CaretOffset")

    def selected_count(self):
        """How many characters the selection holds (what typed text replaces)."""
        if self._ask("Text", "GetNSelections")[0] < 1:
            return 0
        start, end = self._ask("Text", "GetSelection", GLib.Variant("(i)", (0,)))
        return abs(end - start)

    def insert_text(self, position, text):
        return self._ask("EditableText", "InsertText",
                         GLib.Variant("(isi)", (position, text, len(text))))[0]

    def description(self):
        return self._property("Accessible", "Description")


class Element:
    """One accessible element as it was when the snapshot was taken."""

    def __init__(self, obj, role, name, states, extents, depth, interfaces):
        self.obj = obj  # a Remote
        self.role = role
        self.name = name
        self.states = states
        self.extents = extents  # (x, y, width, height) on the screen, or None
        self.depth = depth
        self.interfaces = interfaces
        self.children = []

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
            return self.obj.text()
        except GLib.Error:
            return self.name

    @property
    def description(self):
        """The accessible description (a bubble lists its links and mentions there)."""
        try:
            return self.obj.description() or ""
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


def _states_of(bits):
    """The state names of GetState's answer: two 32-bit words, bit n for state n."""
    value = bits[0] | (bits[1] << 32)
    return {name for state, name in _STATES.items() if value & (1 << int(state))}


def _role_name(number):
    try:
        return Atspi.role_get_name(Atspi.Role(number)) or ""
    except ValueError:
        return ""


def _read_level(nodes):
    """Reads the elements of one level of the tree, `nodes` being (Remote, depth) pairs: first
    their states, then everything else of those on screen. Returns (element or None) per node:
    None for one off screen or gone."""
    states = _ask_all([(node.bus_name, node.path, _ACCESSIBLE, "GetState", None)
                       for node, _depth in nodes])
    shown = []
    for (node, depth), answer in zip(nodes, states):
        if isinstance(answer, GLib.Error):
            if depth == 0:
                raise answer  # the application itself does not answer
            continue
        names = _states_of(answer[0])
        if depth == 0 or "showing" in names:
            shown.append((node, depth, names))
    questions = []
    for node, _depth, _names in shown:
        at = (node.bus_name, node.path)
        questions += [at + (_ACCESSIBLE, "GetRole", None),
                      at + (_PROPERTIES, "Get", GLib.Variant("(ss)", (_ACCESSIBLE, "Name"))),
                      at + (_ACCESSIBLE, "GetInterfaces", None),
                      at + (_ACCESSIBLE, "GetChildren", None),
                      at + (_ATSPI + "Component", "GetExtents", GLib.Variant("(u)", (0,)))]
    answers = _ask_all(questions)
    elements = {}
    for index, (node, depth, names) in enumerate(shown):
        role, name, interfaces, children, extents = answers[5 * index:5 * index + 5]
        if any(isinstance(answer, GLib.Error) for answer in (role, name, interfaces, children)):
            if depth == 0:
                raise next(a for a in (role, name, interfaces, children) if isinstance(a, GLib.Error))
            continue
        short = {interface[len(_ATSPI):] if interface.startswith(_ATSPI) else interface
                 for interface in interfaces[0]}
        box = None
        if "Component" in short and not isinstance(extents, GLib.Error):
            box = tuple(extents[0])
        element = Element(node, _role_name(role[0]), name[0] or "", names, box, depth, short)
        element.children = [Remote(bus_name, path) for bus_name, path in children[0]]
        elements[node.path] = element
    return elements


def snapshot(app, limit=5000):
    """The elements of `app` that are on screen, in tree order (a parent before its children).

    Raises GLib.Error when the application does not answer.
    """
    pump()
    root = Remote(app.app.bus_name, app.path)
    read = {}
    level = [(root, 0)]
    while level and len(read) < limit:
        elements = _read_level(level)
        read.update(elements)
        level = [(child, element.depth + 1)
                 for node, _depth in level if (element := elements.get(node.path))
                 for child in element.children]
    # Tree order: a parent, then each of its children's subtrees in turn.
    found = []
    stack = [read[root.path]] if root.path in read else []
    while stack and len(found) < limit:
        element = stack.pop()
        if element.depth > 0:
            found.append(element)
        stack.extend(read[child.path] for child in reversed(element.children)
                     if child.path in read)
    return found


def windows(app):
    """The application's windows on screen (its top-level children), without walking beneath
    them: a window full of controls takes seconds to walk whole."""
    root = Remote(app.app.bus_name, app.path)
    top = _read_level([(root, 0)])[root.path]
    shown = _read_level([(child, 1) for child in top.children])
    return [shown[child.path] for child in top.children
            if child.path in shown and shown[child.path].role == "frame"]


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
