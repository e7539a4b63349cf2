"""How a step names what it looks for: an exact accessible name, a regular expression, or a
test such as contains("Привет")."""

import re


def name_matches(wanted, name):
    if wanted is None:
        return True
    if isinstance(wanted, str):
        return name == wanted
    if isinstance(wanted, re.Pattern):
        return wanted.search(name) is not None
    return bool(wanted(name))


def wanted_text(role, name):
    """How a step names what it looks for: "push button 'Войти'"."""
    if name is None:
        shown = "(any name)"
    elif isinstance(name, str):
        shown = repr(name)
    elif isinstance(name, re.Pattern):
        shown = f"matching /{name.pattern}/"
    else:
        shown = getattr(name, "description", "(a name test)")
    return f"{role or 'element'} {shown}"


def contains(fragment):
    """A name test: the name contains `fragment`."""
    def test(name):
        return fragment in name
    test.description = f"containing {fragment!r}"
    return test


def starts_with(prefix):
    """A name test: the name starts with `prefix`."""
    def test(name):
        return name.startswith(prefix)
    test.description = f"starting with {prefix!r}"
    return test
