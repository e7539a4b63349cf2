"""The end-to-end harness: the real client against the demo server on a private desktop,
driven through the accessibility tree. Flows import what they need from here:

    from harness import flow, contains
"""

from .names import contains, starts_with
from .failures import FlowFailure
from .flows import flow

__all__ = ["flow", "contains", "starts_with", "FlowFailure"]
