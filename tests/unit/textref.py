#!/usr/bin/env python3
"""Pango's layout of a text, for the text layer's tests: pango-view lays it out and serialises it, and this prints
what the tests compare, in character offsets rather than Pango's bytes.

Usage: textref.py FONT WIDTH_PX HEX,HEX,...   (WIDTH_PX 0: no wrapping)
Prints one line per layout line: "line BEGIN END DIRECTION ORDER..." where ORDER is the offsets of the clusters'
first characters left to right on screen; then "stops OFFSET..." with Pango's cursor positions."""
import json
import os
import subprocess
import sys
import tempfile


def main():
    font, width, codes = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    text = "".join(chr(int(c, 16)) for c in codes.split(",") if c)
    encoded = text.encode("utf-8")
    char_at = {}  # byte offset of each character's start -> its character offset
    offset = 0
    for index, ch in enumerate(text):
        char_at[offset] = index
        offset += len(ch.encode("utf-8"))
    char_at[offset] = len(text)
    with tempfile.TemporaryDirectory() as work:
        source = os.path.join(work, "text.txt")
        with open(source, "wb") as f:
            f.write(encoded)
        serialised = os.path.join(work, "layout.json")
        command = ["pango-view", "--no-display", "-q", "--hinting=none", "--hint-metrics=off", "--dpi=72",
                   "--font=" + font, "--serialize-to=" + serialised, "-o", os.path.join(work, "out.png")]
        if width > 0:
            # pango-view takes the width in points, which at 72 dots per inch are pixels.
            command += ["--width=%d" % width, "--wrap=word"]
        subprocess.run(command + [source], check=True)
        with open(serialised) as f:
            layout = json.load(f)["output"]
    for line in layout["lines"]:
        begin = char_at[line["start-index"]]
        end = char_at[line["start-index"] + line["length"]]
        order = []
        for run in line["runs"]:
            for glyph in run["glyphs"]:
                first = char_at[run["offset"] + glyph["log-cluster"]]
                if not order or order[-1] != first:
                    order.append(first)
        print("line", begin, end, line["direction"], *order)
    stops = [i for i, attrs in enumerate(layout["log-attrs"]) if attrs.get("cursor-position")]
    print("stops", *stops)


if __name__ == "__main__":
    main()
