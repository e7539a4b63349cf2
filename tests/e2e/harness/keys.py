"""Keyboard and mouse input as a person gives it: X events synthesised by the accessibility
registry (XTest), so the client sees real key presses and clicks.

Keys are named as X names them ("Return", "Tab", "Escape", "BackSpace", "Delete", "Home", "End",
"Left", "Right", "Up", "Down", "Page_Up", "Page_Down", "Menu", "space", "F1".."F12", or one
character)
and combined with "+": "ctrl+a", "shift+Tab", "ctrl+shift+Return".
"""

from .a11y import Atspi

_KEYSYMS = {
    "Return": 0xFF0D, "Enter": 0xFF0D, "Tab": 0xFF09, "Escape": 0xFF1B, "BackSpace": 0xFF08,
    "Delete": 0xFFFF, "Home": 0xFF50, "Left": 0xFF51, "Up": 0xFF52, "Right": 0xFF53,
    "Down": 0xFF54, "Page_Up": 0xFF55, "Page_Down": 0xFF56, "End": 0xFF57, "Insert": 0xFF63,
    "Menu": 0xFF67, "space": 0x20,
}
_KEYSYMS.update({f"F{number}": 0xFFBE + number - 1 for number in range(1, 13)})

_MODIFIERS = {"shift": 1 << 0, "ctrl": 1 << 2, "control": 1 << 2, "alt": 1 << 3, "super": 1 << 6}


def keysym_of(name):
    if name in _KEYSYMS:
        return _KEYSYMS[name]
    if len(name) == 1 and 0x20 <= ord(name) < 0x7F:
        return ord(name)
    raise ValueError(f"unknown key {name!r}; known: {', '.join(sorted(_KEYSYMS))} or one ASCII character")


def parse_combination(combination):
    """"ctrl+shift+Tab" -> (modifier mask, keysym); raises ValueError for an unknown name."""
    *modifiers, key = combination.split("+") if combination != "+" else ["+"]
    mask = 0
    for modifier in modifiers:
        if modifier.lower() not in _MODIFIERS:
            raise ValueError(f"unknown modifier {modifier!r} in {combination!r}")
        mask |= _MODIFIERS[modifier.lower()]
    return mask, keysym_of(key)


def press(combination):
    mask, keysym = parse_combination(combination)
    if mask:
        Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.LOCKMODIFIERS)
    try:
        Atspi.generate_keyboard_event(keysym, None, Atspi.KeySynthType.SYM)
    finally:
        if mask:
            Atspi.generate_keyboard_event(mask, None, Atspi.KeySynthType.UNLOCKMODIFIERS)


def is_typeable(character):
    """Whether the keyboard of the display has a key for it (ASCII on Xvfb's default map)."""
    return 0x20 <= ord(character) < 0x7F


def type_ascii(text):
    Atspi.generate_keyboard_event(0, text, Atspi.KeySynthType.STRING)


def click(x, y, button=1):
    Atspi.generate_mouse_event(x, y, f"b{button}c")


def double_click(x, y):
    Atspi.generate_mouse_event(x, y, "b1d")


def move_to(x, y):
    Atspi.generate_mouse_event(x, y, "abs")
