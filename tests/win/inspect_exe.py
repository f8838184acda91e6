#!/usr/bin/env python3
"""Checks a built tamblo.exe: a GUI exe for the expected machine, importing only Windows' own DLLs, with
Tamblo's version information, its manifest and its icon.

  inspect_exe.py --objdump OBJDUMP --windres WINDRES --machine i386|x86-64 EXE
"""
import argparse
import os
import re
import subprocess
import sys

# DLLs every Windows installation has; anything else (libstdc++-6.dll, libgcc_s_*.dll,
# libwinpthread-1.dll) would have to ship beside the exe.
SYSTEM_DLLS = {"kernel32.dll", "user32.dll", "gdi32.dll", "msvcrt.dll", "advapi32.dll", "comctl32.dll", "shell32.dll"}

FORMATS = {"i386": ("pei-i386", "PE32"), "x86-64": ("pei-x86-64", "PE32+")}


def check(problems, ok, message):
    if not ok:
        problems.append(message)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--objdump", required=True)
    parser.add_argument("--windres", required=True)
    parser.add_argument("--machine", required=True, choices=sorted(FORMATS))
    parser.add_argument("exe")
    args = parser.parse_args()
    problems = []

    headers = subprocess.run([args.objdump, "-p", args.exe], capture_output=True, text=True, check=True).stdout
    file_format, magic = FORMATS[args.machine]
    check(problems, re.search(r"file format %s\b" % re.escape(file_format), headers), "not " + file_format)
    check(problems, re.search(r"^Magic\s+\w+\s+\(%s\)$" % re.escape(magic), headers, re.M), "not " + magic)
    check(problems, re.search(r"^Subsystem\s+00000002\s+\(Windows GUI\)", headers, re.M), "not a GUI exe")
    dlls = re.findall(r"DLL Name: (\S+)", headers)
    check(problems, dlls, "no imports found")
    extra = sorted(dll for dll in dlls if dll.lower() not in SYSTEM_DLLS)
    check(problems, not extra, "imports DLLs that are not Windows' own: %s" % ", ".join(extra))

    rc = subprocess.run([args.windres, "-i", args.exe, "-O", "rc"], capture_output=True, text=True, check=True).stdout
    for version in ("FILEVERSION", "PRODUCTVERSION"):
        check(problems, re.search(r"^\s*%s 1, ?1, ?0, ?4$" % version, rc, re.M), version + " is not 1,1,0,4")
    for name, value in (("FileVersion", "1.01.0004"), ("ProductVersion", "1.01.0004"),
                        ("ProductName", "Tamblo"), ("InternalName", "Tamblo")):
        check(problems, re.search(r'VALUE "%s", "%s(\\0)?"' % (name, re.escape(value)), rc),
              '%s is not "%s"' % (name, value))
    check(problems, "Microsoft.Windows.Common-Controls" in rc and "dpiAware" in rc,
          "no manifest with common controls 6 and DPI awareness")
    icons = re.findall(r'"\\(\d{3})\\(\d{3})\\(\d{3})\\000", 1, 4,', rc)
    check(problems, sorted(icons) == [("020", "020", "020"), ("040", "040", "020")],
          "the icon group is not 32x32 and 16x16 in 16 colours: %s" % icons)

    print("%s: %d bytes, imports %s" % (args.exe, os.path.getsize(args.exe), ", ".join(dlls)))
    for problem in problems:
        print("FAILED:", problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
