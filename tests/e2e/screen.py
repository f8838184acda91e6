"""What the query window looks like: its boxes in twips as the design gives them, and screenshots to measure."""

import struct
import zlib

WINDOW = (0, 0, 6150, 1290)
PROMPT = (120, 240, 3735, 495)
ANSWR = (4020, 240, 1995, 375)
OKBUT = (4620, 780, 1035, 375)
EMSG = (120, 900, 3975, 255)


def px(twips, dpi):
    return (twips * dpi + 720) // 1440


def rect(box, dpi, inset=0):
    """A twips box as pixel bounds (x0, y0, x1, y1), shrunk by inset pixels on every side."""
    left, top, width, height = box
    x0, y0 = px(left, dpi), px(top, dpi)
    return (x0 + inset, y0 + inset, x0 + px(width, dpi) - inset, y0 + px(height, dpi) - inset)


class Shot:
    """A screenshot of a window's client area (RGB)."""

    def __init__(self, ppm):
        magic, width, height, depth, rest = ppm.split(maxsplit=4)
        if magic != b"P6" or depth != b"255":
            raise ValueError("not a P6 image")
        self.width, self.height, self.data = int(width), int(height), rest

    def pixel(self, x, y):
        i = 3 * (y * self.width + x)
        return tuple(self.data[i:i + 3])

    def pixels(self, bounds):
        """The pixels inside bounds, row by row; bounds are clipped to the image."""
        x0, y0, x1, y1 = self._clip(bounds)
        return [self.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]

    def crop(self, bounds):
        x0, y0, x1, y1 = self._clip(bounds)
        return b"".join(self.data[3 * (y * self.width + x0):3 * (y * self.width + x1)] for y in range(y0, y1))

    def _clip(self, bounds):
        x0, y0, x1, y1 = bounds
        return (max(0, x0), max(0, y0), min(self.width, x1), min(self.height, y1))

    def save_png(self, path):
        rows = b"".join(b"\0" + self.data[3 * self.width * y:3 * self.width * (y + 1)] for y in range(self.height))

        def chunk(kind, body):
            return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

        with open(path, "wb") as out:
            out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", self.width, self.height, 8, 2, 0, 0, 0))
                      + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def share(pixels, colour):
    return sum(1 for p in pixels if p == colour) / max(1, len(pixels))


def dark(pixels, limit=96):
    """The pixels that are ink on a light ground: every channel below limit."""
    return [p for p in pixels if max(p) < limit]


def bluish(pixels):
    """The pixels of blue text: blue clearly above red and green."""
    return [p for p in pixels if p[2] >= 128 and p[2] - max(p[0], p[1]) >= 64]


def hollow_boxes(shot, bounds, ground):
    """The glyphs inside bounds that are hollow rectangles, the shape a font draws for a character it lacks.

    Ink is any pixel that differs clearly from the ground colour; glyphs are told apart by ink-free columns. A
    glyph counts as a hollow box when ink runs all round its outline and nothing is inked more than a pixel
    inside it."""
    x0, y0, x1, y1 = shot._clip(bounds)

    def ink(x, y):
        return max(abs(a - b) for a, b in zip(shot.pixel(x, y), ground)) > 64

    columns = [x for x in range(x0, x1) if any(ink(x, y) for y in range(y0, y1))]
    glyphs, start = [], None
    for i, x in enumerate(columns):
        start = x if start is None else start
        if i + 1 == len(columns) or columns[i + 1] != x + 1:
            glyphs.append((start, x))
            start = None
    boxes = []
    for left, right in glyphs:
        rows = [y for y in range(y0, y1) if any(ink(x, y) for x in range(left, right + 1))]
        top, bottom = rows[0], rows[-1]
        if right - left < 3 or bottom - top < 5:
            continue
        outline = ([(x, top) for x in range(left, right + 1)] + [(x, bottom) for x in range(left, right + 1)]
                   + [(left, y) for y in range(top, bottom + 1)] + [(right, y) for y in range(top, bottom + 1)])
        inside = [(x, y) for x in range(left + 2, right - 1) for y in range(top + 2, bottom - 1)]
        if sum(ink(x, y) for x, y in outline) >= 0.9 * len(outline) and not any(ink(x, y) for x, y in inside):
            boxes.append((left, top, right + 1, bottom + 1))
    return boxes


def sharp_edge(shot, bounds, step=230):
    """True when some pixel in bounds is step levels darker or lighter than the one below it: the edge of a stroke
    drawn at the screen's own resolution, which a smoothing enlargement spreads over more than one pixel."""
    x0, y0, x1, y1 = shot._clip(bounds)
    grey = [[min(shot.pixel(x, y)) for x in range(x0, x1)] for y in range(y0, y1)]
    return any(abs(a - b) > step for above, below in zip(grey, grey[1:]) for a, b in zip(above, below))


def inked_on_white(pixels):
    """True for a label drawn on the window: mostly its white ground, with some dark ink. A window not drawn yet
    is black, which is dark too, so ink alone does not tell."""
    return bool(dark(pixels)) and share(pixels, (255, 255, 255)) >= 0.5
