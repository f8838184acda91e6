#!/usr/bin/env python3
"""Python's Unicode database as the reference for the first-strong-direction tests.

Prints the Unicode version, then one line per run of consecutive assigned code points that share a bidi class:
"FIRST LAST CLASS" in hexadecimal, e.g. "05D0 05EA R". Unassigned code points are left out."""
import sys
import unicodedata


def main():
    print(unicodedata.unidata_version)
    run = None
    for code in range(sys.maxunicode + 1):
        ch = chr(code)
        bidi = unicodedata.bidirectional(ch) if unicodedata.category(ch) != "Cn" else None
        if run and bidi == run[2] and code == run[1] + 1:
            run[1] = code
            continue
        if run and run[2]:
            print("%04X %04X %s" % tuple(run))
        run = [code, code, bidi]
    if run and run[2]:
        print("%04X %04X %s" % tuple(run))


if __name__ == "__main__":
    main()
