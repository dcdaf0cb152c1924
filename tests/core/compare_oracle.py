#!/usr/bin/env python3
"""Reference values for the text comparison tests, computed from Unicode data and the
definitions of the foldings, independently of the C++ code and its table.

Input lines:  count <TAB> a <TAB> b   (a and b as space-separated hexadecimal UTF-16 units)
Output lines: no-case result, no-accent result, natural-order result, name hash of a (hex)
"""
import sys
import unicodedata


def base_letter(c):
    if c < 0xC0:
        return c
    if 0xAC00 <= c <= 0xD7A3 or c == 0x0344 or 0x1B06 <= c <= 0x1B43 or c == 0xFB4E or 0xD800 <= c <= 0xDFFF:
        return c
    mapping = unicodedata.decomposition(chr(c))
    if not mapping or mapping.startswith("<") or len(mapping.split()) < 2:
        return c
    return ord(unicodedata.normalize("NFD", chr(c))[0])


def lower(c):
    return c + 32 if 65 <= c <= 90 else c


def at(s, i):
    return s[i] if i < len(s) else 0


def compare_folded(a, b, count, fold):
    i = 0
    while i < count:
        ca, cb = at(a, i), at(b, i)
        fa, fb = fold(ca), fold(cb)
        if fa != fb:
            return fa - fb
        if ca == 0:
            return 0
        i += 1
    return 0


def natural(a, b, count):
    i = j = 0
    number = lambda c: 48 <= c <= 57 or c in (43, 45)
    fold = lambda c: lower(base_letter(c))
    while count > 0:
        if number(at(a, i)) and number(at(b, j)):
            runs = []
            for s, k in ((a, i), (b, j)):
                v, n = 0, 0
                while n < count and number(at(s, k + n)):
                    v = 10 * v + (at(s, k + n) - 48)
                    n += 1
                runs.append((v, n))
            (va, ra), (vb, rb) = runs
            if va != vb:
                return 1 if va > vb else -1
            if at(a, i + ra) == 0:
                return -at(b, j + rb)
            if at(b, j + rb) == 0:
                return 1
            if at(a, i + ra) <= 32:
                ra += 1
            if at(b, j + rb) <= 32:
                rb += 1
            i, j = i + ra, j + rb
            count -= min(ra, rb)
            continue
        while count > 0:
            ca, cb = at(a, i), at(b, j)
            if fold(ca) != fold(cb):
                return fold(ca) - fold(cb)
            if ca == 0:
                return 0
            i, j, count = i + 1, j + 1, count - 1
            if ca <= 32:
                break
    return 0


def name_hash(s):
    h = 0
    for c in s:
        h = (h + lower(c)) & 0xFFFFFFFF
        h = (h + (h << 10)) & 0xFFFFFFFF
        h ^= h >> 6
    h = (h + (h << 3)) & 0xFFFFFFFF
    h ^= h >> 11
    h = (h + (h << 15)) & 0xFFFFFFFF
    return h


def main():
    src, dst = sys.argv[1], sys.argv[2]
    out = []
    with open(src, encoding="ascii") as f:
        for line in f:
            count, a, b = line.rstrip("\n").split("\t")
            a = [int(x, 16) for x in a.split()]
            b = [int(x, 16) for x in b.split()]
            count = int(count)
            out.append("%d %d %d %08x" % (
                compare_folded(a, b, count, lambda c: lower(base_letter(c))),
                compare_folded(a, b, count, base_letter),
                natural(a, b, count),
                name_hash(a)))
    with open(dst, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
