#!/usr/bin/env python3
"""Writes the program's Windows icon (.ico, 32x32 and 16x16 at 4 bits a pixel) from src/platform/design/icon.h,
so the Win32 exe shows the same picture as the other front ends.

Usage: makeicon.py ICON_H OUT_ICO
"""
import re
import struct
import sys


def parse(header):
    text = open(header, encoding="utf-8").read()
    palette_block = re.search(r"kPalette\[16\]\s*=\s*\{(.*?)\n\};", text, re.S).group(1)
    palette = [tuple(int(v, 16) for v in m) for m in re.findall(r"\{(0x\w+),\s*(0x\w+),\s*(0x\w+)\}", palette_block)]
    transparent = re.search(r"kTransparent\s*=\s*'(.)'", text).group(1)
    images = []
    for size in (32, 16):
        block = re.search(r"kIcon%d\[kSize%d\]\s*=\s*\{(.*?)\n\};" % (size, size), text, re.S).group(1)
        rows = re.findall(r'"([^"]*)"', block)
        if len(rows) != size or any(len(row) != size for row in rows):
            sys.exit("%s: the %dx%d icon is not %d rows of %d pixels" % (header, size, size, size, size))
        images.append((size, rows))
    if len(palette) != 16:
        sys.exit("%s: the palette does not have 16 colours" % header)
    return palette, transparent, images


def pad4(data):
    return data + b"\0" * (-len(data) % 4)


def bitmap(size, rows, palette, transparent):
    """One icon image: header, palette, 4-bit colour rows and the 1-bit transparency mask, bottom row first."""
    colour = b""
    mask = b""
    for row in reversed(rows):
        indexes = [0 if ch == transparent else int(ch, 16) for ch in row]
        colour += pad4(bytes((indexes[i] << 4) | indexes[i + 1] for i in range(0, size, 2)))
        bits = "".join("1" if ch == transparent else "0" for ch in row)
        mask += pad4(int(bits, 2).to_bytes(size // 8, "big"))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(colour) + len(mask), 0, 0, 16, 0)
    colours = b"".join(struct.pack("BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + colour + mask


def main():
    header, out = sys.argv[1], sys.argv[2]
    palette, transparent, images = parse(header)
    bodies = [bitmap(size, rows, palette, transparent) for size, rows in images]
    directory = struct.pack("<HHH", 0, 1, len(bodies))
    offset = len(directory) + 16 * len(bodies)
    entries = b""
    for (size, _), body in zip(images, bodies):
        entries += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(body), offset)
        offset += len(body)
    with open(out, "wb") as f:
        f.write(directory + entries + b"".join(bodies))


if __name__ == "__main__":
    main()
