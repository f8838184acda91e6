"""The X11 selection tests' tools, as processes a test talks to line by line: the test owner (xselowner.c), which
answers readers in a chosen way, and the selection host (xselhost.cpp), a window of its own around the X11 driver's
selections."""

import os
import select
import subprocess
import time

from xharness import WAIT, die_with_parent, end_process

XSELOWNER = os.environ["TAMBLO_XSELOWNER"]
XSELHOST = os.environ["TAMBLO_XSELHOST"]


class LineProcess:
    """A child on the session's display whose standard output is read a line at a time, each within a deadline."""

    def __init__(self, session, argv, stdin=subprocess.DEVNULL):
        self.proc = subprocess.Popen(argv, env=session.env, stdin=stdin, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, preexec_fn=die_with_parent)
        self.buffer = b""
        self.said = []

    def line(self, timeout=WAIT):
        deadline = time.monotonic() + timeout
        while b"\n" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([self.proc.stdout], [], [], left)[0]:
                raise AssertionError(f"{os.path.basename(self.proc.args[0])} said nothing more after {self.said}")
            chunk = os.read(self.proc.stdout.fileno(), 4096)
            if not chunk:
                raise AssertionError(f"{os.path.basename(self.proc.args[0])} ended after {self.said}")
            self.buffer += chunk
        line, self.buffer = self.buffer.split(b"\n", 1)
        self.said.append(line.decode())
        return line.decode()

    def expect(self, prefix):
        """The next line that starts with prefix, skipping others."""
        while True:
            line = self.line()
            if line.startswith(prefix):
                return line

    def stop(self):
        end_process(self.proc)
        self.proc.stdout.close()


class Owner(LineProcess):
    """The test owner of `which` (clipboard or primary) offering data in `mode`, once it owns the selection."""

    def __init__(self, session, which, mode, data, action=None):
        path = os.path.join(session.dir, f"offered-{time.monotonic_ns()}")
        with open(path, "wb") as out:
            out.write(data)
        super().__init__(session, [XSELOWNER, which, mode, path] + ([action] if action else []))
        self.expect("owned")


class Host(LineProcess):
    """The selection host, once its window is mapped."""

    def __init__(self, session):
        super().__init__(session, [XSELHOST], stdin=subprocess.PIPE)
        self.window = int(self.expect("window ").split()[1])

    def send(self, line):
        self.proc.stdin.write(line.encode() + b"\n")
        self.proc.stdin.flush()

    def own(self, which, data):
        self.send(f"own {which} {data.hex()}")
        self.expect("owned")

    def read(self, which):
        """What the host read of the selection, and the keys that stayed queued during the read, in order."""
        self.send(f"read {which}")
        read = bytes.fromhex(self.expect("read").partition(" ")[2])
        return read, self.expect("queued").split()[1:]

    def stop(self):
        self.proc.stdin.close()
        super().stop()
