"""The one exception a flow fails with: its message says what was expected and what was seen."""


class FlowFailure(AssertionError):
    pass
