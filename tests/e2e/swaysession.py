"""A sway desktop for the end-to-end tests: sway's headless backend with Xwayland, and the tools that drive it.

sway refuses to run as root, so when the tests run as root the session belongs to an unprivileged user made for
them once (USER), and sway, tamblo, the recorder and every tool run as that user. Their binaries are copied into
the session's folder first, since the build tree may sit where that user cannot reach it (under /root, say).
Keys come from one virtual keyboard (tamblo_vkbd) that stays connected for the whole session; what sway knows of a
window (its shell, title, floating state, geometry) comes from its tree, as swaymsg reports it.
"""

import json
import os
import pwd
import select
import shutil
import subprocess
import sys
import tempfile

from screen import Shot

# The X harness is shared with the Windows tests and the scripts, one folder up.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), os.pardir))
from xharness import UTF8_ENV, WAIT, Display, die_with_parent, end_process, wait_for

TAMBLO = os.environ["TAMBLO_BIN"]
RECORDER = os.environ["TAMBLO_RECORDER"]
VKBD = os.environ["TAMBLO_VKBD"]
XI2LISTEN = os.environ["TAMBLO_XI2LISTEN"]
IMCLIENT = os.environ.get("TAMBLO_IMCLIENT")
PLUGIN_DIR = os.environ["TAMBLO_PLUGIN_DIR"]

USER = "tamblo-e2e"
X11_SOCKETS = "/tmp/.X11-unix"
OUTPUT = "HEADLESS-1"
SIZE = (1280, 1024)
# The characters beyond printable ASCII that the tests type; the virtual keyboard has a key for each.
EXTRA_CHARACTERS = "éÄö€ß中文"

CONFIG = """\
xwayland enable
output {output} mode {width}x{height} position 0 0 scale 1
focus_follows_mouse no
exec env > "$XDG_RUNTIME_DIR/sway-env.part" && mv "$XDG_RUNTIME_DIR/sway-env.part" "$XDG_RUNTIME_DIR/sway-env"
"""


def session_user():
    """The (uid, gid) that the session runs as when the tests run as root: USER's, made if missing; None for any
    other caller, whose session is its own."""
    if os.geteuid() != 0:
        return None
    try:
        entry = pwd.getpwnam(USER)
    except KeyError:
        # A concurrent run may make it first; useradd then fails and the look-up below finds it all the same.
        subprocess.run(["useradd", "--system", "--user-group", "--no-create-home", "--home-dir", "/nonexistent",
                        "--shell", "/usr/sbin/nologin", USER], stdin=subprocess.DEVNULL, capture_output=True,
                       timeout=WAIT)
        entry = pwd.getpwnam(USER)
    return entry.pw_uid, entry.pw_gid


def tree_views(node):
    """The windows in a sway tree, each with floating set when it is in a workspace's floating list."""
    found = []

    def walk(n, floating):
        if n.get("pid") is not None:
            found.append(dict(n, floating=floating))
        for child in n.get("nodes", []):
            walk(child, floating)
        for child in n.get("floating_nodes", []):
            walk(child, True)

    walk(node, False)
    return found


class SwaySession(Display):
    """sway with its headless backend and Xwayland, in a folder and runtime directory of the session's user; the
    tamblo runs still going end when it closes."""

    def __init__(self):
        self.runs = []
        self.user = session_user()
        Display.__init__(self, {})
        self.keyboard = None
        try:
            self._start()
        except BaseException:
            self.close()
            raise

    def _own(self, path, mode=0o755):
        os.chmod(path, mode)
        if self.user:
            os.chown(path, *self.user)

    def _as_user(self):
        """What subprocess needs to run a program as the session's user."""
        return {"user": self.user[0], "group": self.user[1], "extra_groups": []} if self.user else {}

    def _start(self):
        self._own(self.dir)
        if self.user:
            # The folder of X's sockets, as an X server run by root makes it, since Xwayland runs as the user here.
            try:
                os.mkdir(X11_SOCKETS)
                os.chmod(X11_SOCKETS, 0o1777)
            except FileExistsError:
                pass
        self._install_binaries()
        runtime = os.path.join(self.dir, "runtime")
        home = os.path.join(self.dir, "home")
        for path in (runtime, home):
            os.mkdir(path)
            self._own(path, 0o700)
        config = os.path.join(self.dir, "sway.config")
        with open(config, "w", encoding="utf-8") as out:
            out.write(CONFIG.format(output=OUTPUT, width=SIZE[0], height=SIZE[1]))
        # pixman: sway draws in software, as CI machines have no GPU.
        sway_env = dict(PATH=os.environ.get("PATH", "/usr/bin:/bin"), HOME=home, XDG_RUNTIME_DIR=runtime,
                        WLR_BACKENDS="headless", WLR_LIBINPUT_NO_DEVICES="1", WLR_RENDERER="pixman", **UTF8_ENV)
        self.sway = self.spawn_as_user(["sway", "--config", config], env=sway_env)

        env_file = os.path.join(runtime, "sway-env")

        def started():
            if self.sway.poll() is not None:
                raise AssertionError(f"sway ended with status {self.sway.returncode}: {self.log('sway')[-800:]!r}")
            return os.path.exists(env_file)

        wait_for("sway to start", started, self.timeout)
        with open(env_file, encoding="utf-8") as text:
            said = dict(line.split("=", 1) for line in text.read().splitlines() if "=" in line)
        self.env = dict(sway_env, **{name: said[name] for name in ("WAYLAND_DISPLAY", "DISPLAY", "SWAYSOCK")})
        self.display = self.env["DISPLAY"]
        self._start_keyboard()

    def _install_binaries(self):
        """Copies tamblo, with its plugins at the same place relative to it, and the test programs."""
        tree = os.path.join(self.dir, "tree")
        bin_dir = os.path.join(tree, "bin")
        plugins = os.path.normpath(os.path.join(bin_dir, os.path.relpath(PLUGIN_DIR, os.path.dirname(TAMBLO))))
        if not plugins.startswith(tree + os.sep):
            raise AssertionError(f"the plugins' folder {PLUGIN_DIR} lies too far from tamblo")
        os.makedirs(bin_dir)
        shutil.copytree(PLUGIN_DIR, plugins)
        self.tamblo = shutil.copy2(TAMBLO, os.path.join(bin_dir, "tamblo"))
        self.recorder = shutil.copy2(RECORDER, os.path.join(bin_dir, os.path.basename(RECORDER)))
        self.vkbd = shutil.copy2(VKBD, os.path.join(bin_dir, "tamblo_vkbd"))
        self.xi2listen = shutil.copy2(XI2LISTEN, os.path.join(bin_dir, "tamblo_xi2listen"))
        self.imclient = IMCLIENT and shutil.copy2(IMCLIENT, os.path.join(bin_dir, "tamblo_imclient"))
        for root, dirs, _ in os.walk(tree):
            for name in dirs:
                os.chmod(os.path.join(root, name), 0o755)
        os.chmod(tree, 0o755)

    def spawn_as_user(self, argv, env=None, stdin=subprocess.DEVNULL, stdout=None, name=None):
        """Starts a helper as the session's user, logging into the folder unless stdout is given; it dies with
        this process."""
        name = name or os.path.basename(argv[0])
        with open(os.path.join(self.dir, name + ".log"), "ab") as log:
            proc = subprocess.Popen(argv, env=env or self.env, cwd=self.dir, stdin=stdin,
                                    stdout=log if stdout is None else stdout, stderr=log, preexec_fn=die_with_parent,
                                    **self._as_user())
        self.procs.append(proc)
        return proc

    def log(self, name):
        try:
            with open(os.path.join(self.dir, name + ".log"), encoding="utf-8", errors="replace") as text:
                return text.read()
        except FileNotFoundError:
            return ""

    def run_as_user(self, argv, input=None, check=True, env=None):
        """Runs a tool as the session's user to its end, with a deadline, in the session's environment unless env is
        given, and returns its CompletedProcess (bytes)."""
        result = subprocess.run(argv, input=input, capture_output=True, env=env or self.env, cwd=self.dir, timeout=WAIT,
                                preexec_fn=die_with_parent, **self._as_user())
        if check and result.returncode != 0:
            raise AssertionError(f"{argv[0]} failed with status {result.returncode}: {result.stderr!r}")
        return result

    def close(self):
        for run in list(self.runs):
            run.stop()
        if self.keyboard:
            self.keyboard.stdin.close()
        super().close()

    def _start_keyboard(self):
        self.keyboard = self.spawn_as_user([self.vkbd, EXTRA_CHARACTERS], stdin=subprocess.PIPE,
                                           stdout=subprocess.PIPE, name="vkbd")
        self._keyboard_answer("ready")

    def _keyboard_answer(self, expected_start="ok"):
        """The virtual keyboard's answer to its last command; fails unless it begins with expected_start."""
        if not select.select([self.keyboard.stdout], [], [], WAIT)[0]:
            raise AssertionError("the virtual keyboard did not answer")
        line = self.keyboard.stdout.readline().decode("utf-8", "replace").rstrip("\n")
        if not line.startswith(expected_start):
            raise AssertionError(f"the virtual keyboard said {line!r}; its log: {self.log('vkbd')[-500:]!r}")
        return line

    def _keyboard(self, command):
        self.keyboard.stdin.write(command.encode() + b"\n")
        self.keyboard.stdin.flush()
        return self._keyboard_answer()

    def type(self, text):
        """Types the text as key presses, into the window that has the focus."""
        if "\n" in text:
            raise ValueError("the virtual keyboard types one line at a time")
        self._keyboard("type " + text)

    def key(self, *names):
        """Presses the keys in turn: xkb key names with modifiers before them, such as shift+Tab."""
        self._keyboard("key " + " ".join(names))

    def key_code(self, name):
        """The X key code of the named key on the virtual keyboard."""
        return int(self._keyboard("code " + name).split()[1])

    def swaymsg(self, *args):
        return self.run_as_user(["swaymsg", *args]).stdout.decode()

    def tree(self):
        return json.loads(self.swaymsg("--raw", "--type", "get_tree"))

    def views(self):
        return tree_views(self.tree())

    def view(self, window):
        """sway's node for the window (a con id), with floating set when it floats."""
        for view in self.views():
            if view["id"] == window:
                return view
        raise AssertionError(f"no window {window} in sway's tree")

    def windows(self, title):
        """The con ids of the windows titled exactly title."""
        return [view["id"] for view in self.views() if view.get("name") == title]

    def shown_titles(self):
        return [view.get("name") for view in self.views()]

    def focused(self):
        return next((view["id"] for view in self.views() if view.get("focused")), None)

    def activate(self, window):
        if self.focused() == window:
            return
        self.swaymsg(f"[con_id={window}]", "focus")
        wait_for(f"window {window} to take the focus", lambda: self.focused() == window, self.timeout)

    def close_window(self, window):
        """sway's kill command: the close request of the window's shell."""
        self.swaymsg(f"[con_id={window}]", "kill")

    def content_rect(self, window):
        """The window's own surface on the output, without sway's frame: left, top, width, height."""
        view = self.view(window)
        outer, inner = view["rect"], view["window_rect"]
        return outer["x"] + inner["x"], outer["y"] + inner["y"], inner["width"], inner["height"]

    def shot(self, window, scale=1):
        """A screenshot of the window's surface (grim, as the session's user), in the pixels of an output at scale."""
        left, top, width, height = self.content_rect(window)
        out = self.run_as_user(["grim", "-t", "ppm", "-s", str(scale), "-g", f"{left},{top} {width}x{height}",
                                "-"]).stdout
        return Shot(out)

    def wait_shot(self, window, what, predicate, timeout=WAIT, scale=1):
        def probe():
            shot = self.shot(window, scale)
            return shot if predicate(shot) else None

        return wait_for(what, probe, timeout)

    def scale_output(self, scale):
        """Sets the output's scale, as a user does in sway's configuration."""
        self.swaymsg("output", OUTPUT, "scale", str(scale))

    def copy(self, data):
        """Puts data on the Wayland clipboard; wl-copy serves it until the session closes or another owner comes."""
        path = os.path.join(self.dir, "clip")
        with open(path, "wb") as out:
            out.write(data)
        os.chmod(path, 0o644)
        with open(path, "rb") as clip:
            self.spawn_as_user(["wl-copy", "--foreground", "--type", "text/plain;charset=utf-8"], stdin=clip)
        wait_for("wl-copy to own the clipboard",
                 lambda: self.run_as_user(["wl-paste", "--no-newline"], check=False).stdout == data)

    def input_method(self, text):
        """Starts the seat's input method (tamblo_imclient), which commits text to each text input activated."""
        return InputMethod(self, text)

    def listen_for_raw_keys(self):
        """Starts an XInput 2 listener on sway's X display, once it listens."""
        return RawKeys(self)


class RawKeys:
    """The XInput 2 raw-key listener (tamblo_xi2listen) as the session's user: seen() gives the X key codes of the
    keys pressed since it started, stop() ends it."""

    def __init__(self, session):
        self.session = session
        fd, self.out_path = tempfile.mkstemp(prefix="xi2listen-", suffix=".out", dir=session.dir)
        with os.fdopen(fd, "wb") as out:
            self.proc = session.spawn_as_user([session.xi2listen], stdout=out, name="xi2listen")
        wait_for("the listener to select raw key events", self._ready, session.timeout)

    def _lines(self):
        with open(self.out_path, encoding="utf-8") as text:
            return text.read().splitlines()

    def _ready(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the listener ended with status {self.proc.returncode}: "
                                 f"{self.session.log('xi2listen')!r}")
        return "ready" in self._lines()

    def seen(self):
        return [int(line.split()[1]) for line in self._lines() if line.startswith("key ")]

    def stop(self):
        end_process(self.proc)


class InputMethod:
    """The test input method as the session's user: contents() gives the (purpose, hints) pairs of the text inputs
    it was activated for, each of which it committed its text to; close() ends it."""

    def __init__(self, session, text):
        self.session = session
        fd, self.out_path = tempfile.mkstemp(prefix="imclient-", suffix=".out", dir=session.dir)
        with os.fdopen(fd, "wb") as out:
            self.proc = session.spawn_as_user([session.imclient, text], stdin=subprocess.PIPE, stdout=out,
                                              name="imclient")
        wait_for("the input method to bind", self._ready, session.timeout)

    def _lines(self):
        with open(self.out_path, encoding="utf-8") as text:
            return text.read().splitlines()

    def _ready(self):
        if self.proc.poll() is not None:
            raise AssertionError(f"the input method ended with status {self.proc.returncode}: "
                                 f"{self.session.log('imclient')!r}")
        return "ready" in self._lines()

    def contents(self):
        return [tuple(int(v) for v in line.split()[1:]) for line in self._lines() if line.startswith("content ")]

    def close(self):
        self.proc.stdin.close()
        end_process(self.proc)
