#!/usr/bin/env python3
"""FreeType's own answers for a font file, through python3-freetype (the same FreeType library).

Usage: font_oracle.py FONT HEIGHT WIDTH XX XY CODEPOINT...
  HEIGHT, WIDTH: character size in pixels (26.6 after truncating 64 x value); XX, XY: the 16.16
  transform values (65536 and 0 for none). Prints the size metrics, then one line per code point:
  index advance_x advance_y left top width rows hex(coverage rows, top first).
With --accepts HEIGHT instead, prints 1 when FreeType accepts that character height, else 0.
"""
import sys

import freetype

LOAD_FLAGS = 0x24  # render, forced autohinting


def accepts(path, height):
    face = freetype.Face(path)
    try:
        face.set_char_size(int(64 * height), int(64 * height), 0, 0)
    except freetype.FT_Exception:
        return 0
    return 1 if face.size.height > 0 else 0


def main():
    if sys.argv[1] == "--accepts":
        print(accepts(sys.argv[2], float(sys.argv[3])))
        return
    path, height, width, xx, xy = sys.argv[1], float(sys.argv[2]), float(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    face = freetype.Face(path)
    if xx != 0x10000 or xy != 0:
        face.set_transform(freetype.Matrix(xx, xy, 0, 0x10000), freetype.Vector(0, 0))
    face.set_char_size(int(64 * width), int(64 * height), 0, 0)
    m = face.size
    print("metrics", m.ascender, m.descender, m.height)
    for cp in sys.argv[6:]:
        code = int(cp)
        index = face.get_char_index(code)
        if index == 0:
            print(code, 0, 0, 0, 0, 0, 0, 0, "-")
            continue
        face.load_glyph(index, LOAD_FLAGS)
        slot = face.glyph
        bm = slot.bitmap
        rows = []
        for y in range(bm.rows):
            rows.append(bytes(bm.buffer[y * bm.pitch: y * bm.pitch + bm.width]).hex())
        print(code, index, slot.advance.x, slot.advance.y, slot.bitmap_left, slot.bitmap_top, bm.width, bm.rows,
              "".join(rows) or "-")


main()
