"""The registry of flows: functions of the modules in tests/e2e/flows/ marked with @flow."""

import importlib.machinery
import os
import types

_registry = []


class Flow:
    def __init__(self, function, module, seed, limit, screen):
        self.function = function
        self.module = module
        self.name = function.__name__
        self.seed = seed
        self.limit = limit
        self.screen = screen
        self.doc = (function.__doc__ or "").strip().split("\n")[0]

    @property
    def full_name(self):
        return f"{self.module}.{self.name}"


def flow(function=None, *, seed="default", limit=120, screen="1280x720"):
    """Marks a function of a flows module as a flow: it receives the flow's session (`e2e`).

    seed:   the demo server's starting workspace (tests/demo/demo_workspace.h)
    limit:  seconds the whole flow may take, starting the desktop included
    screen: the private display's size, "WIDTHxHEIGHT" (the window's size: pictures show just
            the window)
    """
    def mark(function):
        module = function.__module__.rsplit(".", 1)[-1]
        _registry.append(Flow(function, module, seed, limit, screen))
        return function
    return mark(function) if function is not None else mark


def discover(flows_dir):
    """Every flow of the *.py files of `flows_dir`, in file order, then source order."""
    for entry in sorted(os.listdir(flows_dir)):
        if not entry.endswith(".py") or entry.startswith("_"):
            continue
        name = entry[:-3]
        path = os.path.join(flows_dir, entry)
        loader = importlib.machinery.SourceFileLoader(f"flows.{name}", path)
        module = types.ModuleType(loader.name)
        module.__file__ = path
        loader.exec_module(module)
    return list(_registry)
