"""The prompt drawn in every script as Pango draws it: Tamblo's window, on the X11 driver and on the Wayland one, is
compared with pango-view's drawing of the same text in the same font and size.

Both draw from the same font files, Noto's for each script, through a font configuration that holds them alone, so
the comparison is of layout and not of which font the desktop prefers. The two rasterisers differ by a pixel here and there, and a glyph's advance may round a pixel apart, so the drawings
are compared by their ink, each cut to it, brought to one size and blurred a little. Glyphs out of order, unjoined
or falling apart change it, which a control shows: Pango's drawing of the same text the way a renderer without
shaping or reading order draws it (every character apart, left to right) is further from Pango's own than
Tamblo's is. Colour emoji are left out: pango-view draws Noto's bitmaps unscaled."""

import os
import subprocess
import tempfile

from harness import XTestCase
from screen import PROMPT, Shot, rect
from testcomp import CompositorTestCase
from xharness import wait_for

# The prompt's font, 9.75 points at 96 dpi, in pixels, as fontconfig's "sans" gives it to both.
FONT = "sans 13px"
NOTO = "/usr/share/fonts/truetype/noto"
FONT_FILES = [f"{NOTO}/{name}.ttf" for name in ("NotoSans-Regular", "NotoSansArabic-Regular", "NotoSansHebrew-Regular",
                                                 "NotoSansDevanagari-Regular", "NotoSansThai-Regular")]
FONTS_ENV = {}


def setUpModule():
    """A font configuration with the Noto files alone, for Tamblo and pango-view alike."""
    scratch = tempfile.mkdtemp(prefix="tamblo-fonts-")
    fonts = os.path.join(scratch, "fonts")
    os.mkdir(fonts)
    for path in FONT_FILES:
        os.symlink(path, os.path.join(fonts, os.path.basename(path)))
    conf = os.path.join(scratch, "fonts.conf")
    with open(conf, "w") as out:
        out.write(f"<?xml version=\"1.0\"?>\n<fontconfig>\n  <dir>{fonts}</dir>\n"
                  f"  <cachedir>{scratch}/cache</cachedir>\n"
                  "  <alias><family>sans</family><prefer><family>Noto Sans</family></prefer></alias>\n"
                  "</fontconfig>\n")
    FONTS_ENV["FONTCONFIG_FILE"] = conf
LRO, PDF, ZWNJ = "\u202d", "\u202c", "\u200c"

# Each row: a name, the prompt, and whether Pango draws it differently without shaping or reading order (Thai's
# marks and the combining marks stack the same either way at this size).
ROWS = [
    ("Arabic", "ما اسمك؟", True),
    ("Hebrew with Latin and digits", "מה שמך? Tamblo 123", True),
    ("Devanagari conjuncts", "क्या नाम है?", True),
    ("Thai with stacked marks", "ชื่อผู้ใช้ของคุณคืออะไร", False),
    ("combining marks", "Ṩa̋ņ ộ?", False),
]


def unshaped(text):
    """text forced left to right in typing order with every character apart: what one glyph per code point draws."""
    return LRO + ZWNJ.join(text) + PDF


def ink(shot, bounds):
    """True when the area holds ink: a pixel plainly apart from its most common colour."""
    pixels = shot.pixels(bounds)
    background = max(set(pixels), key=pixels.count)
    return any(max(abs(a - b) for a, b in zip(p, background)) > 96 for p in pixels)


def magick(*args):
    return subprocess.run(["convert", *args], check=True, capture_output=True, text=True).stdout


class Comparison:
    """Drawings of the prompt in grey, each cut to its ink, in a scratch folder: Pango's of the text and of the
    control, and Tamblo's."""

    def __init__(self, scratch, text):
        self.scratch = scratch
        self.pango = self.pango_drawing("pango", text)
        self.control = self.pango_drawing("control", unshaped(text))

    def pango_drawing(self, name, text):
        png = os.path.join(self.scratch, f"{name}-full.png")
        subprocess.run(["pango-view", "--no-display", "-q", f"--font={FONT}", "--margin=4", "--foreground=#000000",
                        "--background=#ffffff", f"--output={png}", f"--text={text}"], check=True,
                       env=dict(os.environ, **FONTS_ENV))
        out = os.path.join(self.scratch, f"{name}.png")
        magick(png, "-alpha", "off", "-colorspace", "gray", "-trim", "+repage", out)
        return out

    def size(self, path):
        return tuple(int(n) for n in magick(path, "-format", "%w %h", "info:").split())

    def likeness(self, path):
        """How alike a drawing is to Pango's, from 0 to 1: the normalised cross-correlation of the two, once the
        drawing is brought to the size of Pango's ink and both are blurred by a pixel and a half, which takes out
        the pixel or so that each glyph's advance may round to differently."""
        width, height = self.size(self.pango)
        blurred = []
        for source in (path, self.pango):
            out = source + ".cmp.png"
            magick(source, "-resize", f"{width}x{height}!", "-blur", "0x1.5", out)
            blurred.append(out)
        result = subprocess.run(["compare", "-metric", "NCC", *blurred, "null:"], capture_output=True, text=True)
        return float(result.stderr.split()[0])

    def drawn(self, shot, bounds):
        """Tamblo's prompt from the shot, cut to its ink."""
        x0, y0, x1, y1 = bounds
        ppm = os.path.join(self.scratch, "drawn.ppm")
        with open(ppm, "wb") as out:
            out.write(b"P6 %d %d 255\n" % (x1 - x0, y1 - y0) + shot.crop(bounds))
        out = os.path.join(self.scratch, "drawn.png")
        magick(ppm, "-colorspace", "gray", "-trim", "+repage", out)
        return out


class PromptScriptChecks:
    """The checks; a class below supplies prompt_shot(prompt), the window's shot with the prompt drawn."""

    def test_prompt_is_drawn_as_pango_draws_it(self):
        bounds = rect(PROMPT, 96)
        for name, prompt, has_control in ROWS:
            with self.subTest(name), tempfile.TemporaryDirectory() as scratch:
                compared = Comparison(scratch, prompt)
                drawn = compared.drawn(self.prompt_shot(prompt), bounds)
                width, pango_width = compared.size(drawn)[0], compared.size(compared.pango)[0]
                # Each glyph's advance may round a pixel apart, so a line's width may differ by that much a glyph.
                self.assertLessEqual(abs(width - pango_width), max(3, pango_width // 10),
                                     f"ink {width} pixels wide against Pango's {pango_width}")
                alike = compared.likeness(drawn)
                self.assertGreater(alike, 0.8)
                if has_control:
                    # The control: Pango's drawing without shaping or reading order is further from Pango's own.
                    self.assertGreater(alike - compared.likeness(compared.control), 0.03)


class X11PromptScripts(PromptScriptChecks, XTestCase):

    def prompt_shot(self, prompt):
        run = self.start(f"[{prompt}]", "[tamblo_recorder]", env=FONTS_ENV)
        window = run.window()
        shot = self.x.wait_shot(window, "the prompt to be drawn", lambda s: ink(s, rect(PROMPT, 96)))
        self.save_shot(shot, prompt.encode().hex()[:16])
        run.stop()
        return shot


class WaylandPromptScripts(PromptScriptChecks, CompositorTestCase):

    def prompt_shot(self, prompt):
        run = self.start(f"[{prompt}]", "[tamblo_recorder]", env=FONTS_ENV)
        window = run.window()
        path = os.path.join(run.session.dir, "shot.ppm")

        def probe():
            run.session.command(f"shot {window} {path}")
            with open(path, "rb") as ppm:
                shot = Shot(ppm.read())
            return shot if ink(shot, rect(PROMPT, 96)) else None

        shot = wait_for("the prompt to be drawn", probe)
        run.stop()
        return shot
