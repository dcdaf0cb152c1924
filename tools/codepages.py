#!/usr/bin/env python3
"""The framework's 28 single-byte code pages, taken from Python's codecs.

Each page maps the bytes 128..255 to UTF-16 code units; bytes a code page leaves undefined map
to U+FFFD. Python's codec is the source of every table; where the framework's table differs
from the codec (an older edition of a standard), the difference is listed in OVERRIDES.

  codepages.py golden [FILE]   writes the golden file that the tests compare the library with
                               (default tests/io/data/codepages.golden, "-" for stdout)
  codepages.py cpp [FILE]      writes the library's table source
                               (default library/io/YCodePageTables.cpp)
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# (names as the framework stores them, Python codec)
PAGES = [
    (["KOI8-R"], "koi8_r"),
    (["KOI8-U", "KOI8-RU"], "koi8_u"),
    (["ISO-8859-2", "latin2", "iso-ir-101"], "iso8859_2"),
    (["ISO-8859-3", "latin3", "iso-ir-109"], "iso8859_3"),
    (["ISO-8859-4", "latin4", "iso-ir-110"], "iso8859_4"),
    (["ISO-8859-5", "cyrillic", "iso-ir-144"], "iso8859_5"),
    (["ISO-8859-6", "ISO-8859-6-I", "ECMA-114", "ASMO-708", "arabic", "iso-ir-127"], "iso8859_6"),
    (["ISO-8859-7", "ECMA-118", "greek", "iso-ir-126"], "iso8859_7"),
    (["ISO-8859-8", "ISO 8859-8-I", "iso-ir-138", "hebrew"], "iso8859_8"),
    (["ISO-8859-9", "iso-ir-148", "latin5"], "iso8859_9"),
    (["ISO-8859-10", "iso-ir-157", "latin6", "ISO-8859-10:1992"], "iso8859_10"),
    (["ISO-8859-13"], "iso8859_13"),
    (["ISO-8859-14", "iso-ir-199", "latin8", "iso-celtic"], "iso8859_14"),
    (["ISO-8859-16", "iso-ir-226", "latin10"], "iso8859_16"),
    (["IBM850", "CP850"], "cp850"),
    (["IBM874", "CP874"], "cp874"),
    (["IBM866", "CP866"], "cp866"),
    (["windows-1250", "CP1250"], "cp1250"),
    (["windows-1251", "CP1251"], "cp1251"),
    (["windows-1252", "CP1252", "ISO-8859-1"], "cp1252"),
    (["windows-1253", "CP1253"], "cp1253"),
    (["windows-1254", "CP1254"], "cp1254"),
    (["windows-1255", "CP1255"], "cp1255"),
    (["windows-1256", "CP1256"], "cp1256"),
    (["windows-1257", "CP1257"], "cp1257"),
    (["windows-1258", "CP1258"], "cp1258"),
    (["Apple Roman"], "mac_roman"),
    (["roman8", "hp-roman8"], "hp_roman8"),
]

NONE = 0xFFFD

# codec -> {byte: code unit}: where the framework's table is not Python's.
OVERRIDES = {
    # ISO 8859-7 of 1987: the euro, drachma and ypogegrammeni bytes of the 2003 edition are unassigned.
    "iso8859_7": {0xA4: NONE, 0xA5: NONE, 0xAA: NONE},
    # ISO 8859-8 of 1988: overline instead of macron, and no direction marks.
    "iso8859_8": {0xAF: 0x203E, 0xFD: NONE, 0xFE: NONE},
    # HP Roman-8 leaves 128..159 unassigned rather than taking the C1 controls.
    "hp_roman8": {b: NONE for b in range(0x80, 0xA0)},
}


def table(codec):
    units = [ord(c) for c in bytes(range(128, 256)).decode(codec, errors="replace")]
    assert len(units) == 128, codec
    for byte, unit in OVERRIDES.get(codec, {}).items():
        units[byte - 128] = unit
    # The framework encodes by reverse lookup: a character must come from one byte only, and
    # never from the ASCII half, which encodes as itself.
    assigned = [u for u in units if u != NONE]
    assert len(set(assigned)) == len(assigned), codec
    assert all(u >= 128 for u in units), codec
    return units


def golden():
    lines = [
        "# Bytes 128..255 of the framework's code pages, one page per line:",
        "# index, names separated by '|', source codec, 128 hexadecimal UTF-16 code units (FFFD: unassigned).",
        "# Written by tools/codepages.py from Python's codecs; do not edit.",
    ]
    for i, (names, codec) in enumerate(PAGES, 1):
        units = " ".join("%04X" % u for u in table(codec))
        lines.append("%d\t%s\t%s\t%s" % (i, "|".join(names), codec, units))
    return "\n".join(lines) + "\n"


def cpp():
    out = [
        "// The framework's 28 single-byte code pages: names and the characters of bytes 128..255.",
        "// Written by tools/codepages.py from Python's codecs (with the older editions noted there);",
        "// do not edit by hand.",
        '#include "io/YCodePage.h"',
        "",
        "YCodePage g_YCodePages[kYCodePageCount] = {",
    ]
    for names, codec in PAGES:
        units = table(codec)
        out.append("    {{%s, nullptr}," % ", ".join('"%s"' % n for n in names))
        out.append("     {")
        for row in range(0, 128, 8):
            out.append("         " + " ".join("0x%04X," % u for u in units[row:row + 8]))
        out.append("     },")
        out.append("     nullptr},")
    out.append("};")
    return "\n".join(out) + "\n"


def write(text, path):
    if path == "-":
        sys.stdout.write(text)
        return
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) < 2 or argv[1] not in ("golden", "cpp"):
        sys.stderr.write(__doc__)
        return 2
    if argv[1] == "golden":
        write(golden(), argv[2] if len(argv) > 2 else os.path.join(ROOT, "tests/io/data/codepages.golden"))
    else:
        write(cpp(), argv[2] if len(argv) > 2 else os.path.join(ROOT, "library/io/YCodePageTables.cpp"))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
