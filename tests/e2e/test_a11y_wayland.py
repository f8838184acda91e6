"""Key repeat on Tamblo's Wayland window while a screen reader holds the keys. With assistive technology on, every
key event goes to AT-SPI's registry first and the window handles it once the registry has answered, which may be
late or never; the repeat follows the compositor's press, release and keyboard focus all the same. One press types
one character however long the screen reader holds its release, and a key whose release went to another window while
the focus was away does not repeat once the focus is back, whether the screen reader let its press through after the
focus left or, with no screen reader, the press was handled at once and its repeat stopped as the focus left.

Runs under dbus-run-session with Debian's /usr/bin/python3 like the other screen-reader groups, on the tests' own
compositor, with private buses of its own: a session bus whose stand-in launcher names a private accessibility bus,
where a stand-in registry answers each key event as the test says.
"""

from testcomp import CompositorTestCase  # first: it puts the shared test tools on the path
from a11ybus import SessionBus, caret_moves, later, pump, settle, stand_in_key_registry, stand_in_launcher
from xharness import wait_for

PRESS, RELEASE = 0, 1  # AtspiEventType, as NotifyListenersSync's event starts
KEY_A = 0x61  # the keysym of the key the tests hold
KEPT = "kept"  # an answer the test gives by hand (HeldKeys.answer_kept)
ON_RELEASE = "on release"  # a press's answer given as its release reaches the registry


class HeldKeys:
    """How the stand-in registry answers the key events: the press and the release of the key a as the test says
    (seconds after the event came, KEPT, ON_RELEASE, or None for never), every other key at once and not consumed."""

    def __init__(self, press=0, release=0):
        self.press, self.release = press, release
        self.events = []  # (type, keysym) as they came
        self.kept = []

    def __call__(self, event, reply):
        kind, keysym = event[0], event[1]
        self.events.append((kind, keysym))
        if keysym != KEY_A:
            reply(False)
            return
        if kind == RELEASE and self.press == ON_RELEASE:
            self.answer_kept()
        when = self.press if kind == PRESS else self.release
        if when in (KEPT, ON_RELEASE):
            self.kept.append(reply)
        elif when == 0:
            reply(False)
        elif when is not None:
            later(when, lambda: reply(False))

    def answer_kept(self):
        """Answers the kept events now: not consumed, so Tamblo handles them."""
        while self.kept:
            self.kept.pop(0)(False)

    def wait(self, kind):
        """Waits until the registry has had an event of the key a of this type, which Tamblo sends as it gets it."""
        def probe():
            pump()
            return (kind, KEY_A) in self.events

        wait_for("the registry's key event", probe)


class ScreenReaderKeyRepeatTest(CompositorTestCase):

    def bus(self):
        bus = SessionBus()
        self.addCleanup(bus.close)
        return bus

    def start_query(self, keys):
        """tamblo on a fresh compositor, its keys going to a stand-in registry answering as keys (a HeldKeys) says,
        or with assistive technology off when keys is None; returns the run, once the window has the focus, and the
        caret's moves as Tamblo tells the screen reader."""
        session = self.bus()
        registry = None
        carets = []
        if keys is not None:
            accessibility = self.bus()
            stand_in_launcher(session, accessibility.address)
            registry = stand_in_key_registry(accessibility, keys)
            carets = caret_moves(accessibility)
        run = self.start("[Your name?]", "[tamblo_recorder]",
                         env={"DBUS_SESSION_BUS_ADDRESS": session.address, "AT_SPI_BUS_ADDRESS": None})
        window = run.window()
        if registry is not None:
            # Tamblo offers its keys to the registry from the moment it asks to be embedded.
            registry.wait_call("Embed")
        run.session.focus(window)
        return run, carets

    def answer(self, run):
        """Confirms the answer with Return and gives what the started program received."""
        run.session.key("Return")

        def started():
            pump()  # the stand-in registry answers from this process
            return run.record()

        record = wait_for("the started program's record", started)
        self.assertEqual(run.wait_exit(), 0)
        return record.args

    def handled_up_to_here(self, comp):
        """Waits until Tamblo has handled every compositor event sent so far: it answers a ping after them."""
        mark = comp.mark()
        comp.send("ping")
        comp.wait_event("pong", since=mark)

    def test_one_press_types_one_character_however_long_the_screen_reader_holds_its_release(self):
        rows = [
            # name, when the registry answers the press, and its release (seconds after it came; None: never)
            ("press typed before its release comes, the release answered 0.8 s late", 0, 0.8),
            ("press typed before its release comes, the release never answered: Tamblo's own wait of 1 s", 0, None),
            ("press answered once its release has come, the release 0.8 s late", ON_RELEASE, 0.8),
        ]
        for name, press, release in rows:
            with self.subTest(name):
                keys = HeldKeys(press, release)
                run, carets = self.start_query(keys)
                comp = run.session
                comp.command("keyname a down")
                if press == 0:
                    # The a is typed, its repeat due, before the compositor sends the release.
                    wait_for("the a typed", lambda: pump() or 1 in carets)
                comp.command("keyname a up")
                keys.wait(RELEASE)
                # The compositor's release came long before the repeat's delay of 600 ms; a repeat that waited for
                # the screen reader's answer would type on until then.
                settle(1.5)
                self.assertEqual(self.answer(run), [b"a"])

    def test_a_key_released_elsewhere_does_not_repeat_when_the_focus_comes_back(self):
        rows = [
            # name, the registry's answers (None: no screen reader)
            ("the screen reader lets the press through after the focus left", HeldKeys(press=KEPT)),
            ("no screen reader: the press handled, its repeat due, as the focus leaves", None),
        ]
        for name, keys in rows:
            with self.subTest(name):
                run, _ = self.start_query(keys)
                comp = run.session
                window = comp.focused
                comp.command("repeat 25 1000")
                comp.command("keyname a down")
                if keys is not None:
                    keys.wait(PRESS)
                else:
                    self.handled_up_to_here(comp)  # pressed, its repeat armed
                comp.command("unfocus")
                comp.command("keyname a up")  # to no client: the focus is elsewhere
                self.handled_up_to_here(comp)
                if keys is not None:
                    keys.answer_kept()
                    settle(0.3)  # Tamblo takes the answer while the focus is still away
                comp.focus(window)
                settle(1.5)  # past the repeat's delay of 1 s from the press
                comp.type("b")
                # The press let through while the focus was away reaches nothing, unless the answer came only as the
                # focus came back: one a at most, never a repeat.
                expected = [[b"b"], [b"ab"]] if keys is not None else [[b"ab"]]
                self.assertIn(self.answer(run), expected)
