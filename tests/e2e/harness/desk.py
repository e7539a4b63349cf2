"""What a person does on the desktop outside the client: copying a picture to the clipboard and
dragging files from another program onto the client. Both go through the desk helper
(`build/tests/e2e/desk/quillora_e2e_desk`), a small program on the flow's display, and the
drag through real X pointer input, so the client sees a clipboard owner and an XDND drag as it
does from an image editor or a file manager.

    e2e.desk.copy_picture()                   a generated 320 x 240 picture on the clipboard
    e2e.desk.drag_files(paths, onto=element)  drags the files and drops them on the element
"""

import os
import select
import time

from . import keys
from .a11y import Atspi
from .failures import FlowFailure
from .steps import poll

# Where the drag starts: a square of the helper's near the screen's bottom-left corner, clear of
# the conversation's middle where the files are dropped.
_SOURCE_AT = (8, 8)
_SOURCE_SIZE = 96


class Desk:
    def __init__(self, session):
        self.session = session
        self.binary = os.path.join(session.options.build_dir, "tests", "e2e", "desk", "quillora_e2e_desk")
        if not os.access(self.binary, os.X_OK):
            raise FlowFailure(f"{self.binary} is not built (scripts/build quillora_demo_server)")
        self.count = 0

    def _start(self, args, what, limit):
        self.count += 1
        env = dict(self.session.desktop.env, QT_QPA_PLATFORM="xcb")
        read_fd, write_fd = os.pipe()
        process = self.session.processes.start(f"desk-{self.count}", [self.binary, *args], env,
                                               stdout=write_fd)
        os.close(write_fd)
        lines = []

        def said(line):
            while True:
                if any(said_line.strip() == line for said_line in lines):
                    return True
                if not process.running():
                    raise FlowFailure(f"the desk helper ended before {what}\n"
                                      f"{self.session.tail(process.log_path)}")
                ready, _, _ = select.select([read_fd], [], [], 0.05)
                if not ready:
                    return False
                chunk = os.read(read_fd, 4096)
                if not chunk:
                    return False
                lines.extend(chunk.decode("utf-8", "replace").splitlines())
        with self.session.steps.step(what, limit) as deadline:
            if not poll(lambda: said("ready"), deadline, interval=0.01):
                raise FlowFailure(f"the desk helper was not ready within {deadline.seconds:.0f} s")
        return process, read_fd, lines, said

    def copy_picture(self, width=320, height=240):
        """A generated picture on the clipboard, held there until the flow ends."""
        self._start(["copy-picture", str(width), str(height)], "copy a picture to the clipboard", 15)

    def drag_files(self, paths, onto, limit=20):
        """Drags the files from the helper's square and drops them in the middle of `onto` (an
        element of the client's tree); waits until the drag has ended and says whether the
        client took the drop."""
        x, y = _SOURCE_AT
        process, read_fd, lines, said = self._start(
            ["drag-source", str(x), str(y), *[os.path.abspath(path) for path in paths]],
            f"show {len(paths)} files to drag", 15)
        start = (x + _SOURCE_SIZE // 2, y + _SOURCE_SIZE // 2)
        end = onto.centre
        with self.session.steps.step(f"drag {len(paths)} files onto {onto.describe()}", limit) as deadline:
            keys.move_to(*start)
            time.sleep(0.1)
            Atspi.generate_mouse_event(start[0], start[1], "b1p")
            # Small steps, as a hand moves: each one is an XDND position for the window under it.
            steps = 24
            for step in range(1, steps + 1):
                keys.move_to(start[0] + (end[0] - start[0]) * step // steps,
                             start[1] + (end[1] - start[1]) * step // steps)
                time.sleep(0.03)
            time.sleep(0.2)
            Atspi.generate_mouse_event(end[0], end[1], "b1r")
            if not poll(lambda: said("dropped copy") or said("dropped nothing"), deadline, interval=0.05):
                raise FlowFailure("the drag did not end")
            if not said("dropped copy"):
                raise FlowFailure(f"{onto.describe()} did not take the drop")

