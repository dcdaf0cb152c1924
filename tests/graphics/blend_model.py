#!/usr/bin/env python3
"""An independent model of the software drawer's blend operators, written from their definition
(8-bit channels, integers only), used as the oracle of the graphics tests.

    blend_model.py cases          lines "path mode dB dG dR dA sB sG sR sA m" on stdin, one
                                  "B G R A" line per case on stdout
    blend_model.py sheet DIR      the drawn blend-mode sheet (BGRA bytes) on stdin; writes the
                                  model's sheet as BGRA bytes to stdout and both sheets as PNG to DIR

Paths: "mask" (colour sA through coverage m), "pattern" and "copy" (source pixel of alpha sA at
global alpha m), "fill" (colour sA over a rectangle; m unused).
"""
import math
import struct
import sys


def trunc_div(a, b):
    """Integer division truncating towards zero, also for negative numerators."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def weight(x, y):
    return ((x + 1) * y) >> 8


def mix(d, f, a):
    if a == 0:
        return d
    if a == 255:
        return f
    return (d * (255 - a) + f * a) >> 8


def to_hsv(b, g, r):
    v, m = max(r, g, b), min(r, g, b)
    d = v - m
    if d == 0:
        return 0, 0, v
    s = trunc_div(d * 255, v)
    if v == r:
        h = trunc_div((g - b) * 255, 6 * d)
    elif v == g:
        h = 85 + trunc_div((b - r) * 255, 6 * d)
    else:
        h = 170 + trunc_div((r - g) * 255, 6 * d)
    return h % 256, s, v


def from_hsv(h, s, v):
    """(b, g, r)"""
    if s == 0:
        return v, v, v
    hh = h * 6
    sector, f = hh >> 8, hh & 255
    p = ((255 - s) * (v + 1)) >> 8
    q = ((255 - ((f * (s + 1)) >> 8)) * (v + 1)) >> 8
    t = ((255 - (((255 - f) * (s + 1)) >> 8)) * (v + 1)) >> 8
    r, g, b = [(v, t, p), (q, v, p), (p, v, t), (p, q, v), (t, p, v), (v, p, q)][sector]
    return b, g, r


def channel_result(mode, d, s):
    if mode == 1:
        return s
    if mode == 2:
        return 255 - (((255 - s) * (512 - 2 * d)) >> 8) if d >= 128 else 2 * (((d + 1) * s) >> 8)
    m = ((d + 1) * s) >> 8
    c = 255 - (((256 - d) * (255 - s)) >> 8)
    if mode == 3:
        return m
    if mode == 4:
        return c
    if mode == 5:
        return m if d == 0 else c if d == 255 else (m * (255 - d) + c * d) >> 8
    if mode == 6:
        return c if d == 0 else m if d == 255 else (c * (255 - d) + m * d) >> 8
    if mode == 14:
        return 255 - d
    if mode == 17:
        return (s + d) >> 1
    if mode == 18:
        return min(s, d)
    if mode == 19:
        return max(s, d)
    if mode == 22:
        return max(s - d, 0)
    if mode == 23:
        return min(max(127 + trunc_div((4335 - 16 * s) * (d - 127), 255), 0), 255)
    if mode == 24:
        return 127 + trunc_div((d - 127) * s, 255)
    raise ValueError(mode)


def operator(mode, dst, src, a):
    """dst: [b, g, r, alpha]; src: (b, g, r); returns the new [b, g, r, alpha]."""
    b, g, r, da = dst
    out = list(dst)
    if mode in (1, 2, 3, 4, 5, 6, 14, 18, 19, 22, 23, 24):
        return [mix(dst[i], channel_result(mode, dst[i], src[i]), a) for i in range(3)] + [da]
    if 7 <= mode <= 11:
        dh, ds, dv = to_hsv(b, g, r)
        sh, ss, sv = to_hsv(*src)
        hsv = {7: (sh, ds, dv), 8: (sh, ss, dv), 9: (sh, ((ss + 1) * ds) >> 8, dv), 10: (dh, ss, dv),
               11: (dh, ds, sv)}[mode]
        f = from_hsv(*hsv)
        return [mix(dst[i], f[i], a) for i in range(3)] + [da]
    if mode == 12:
        return list(src) + [a]
    if mode == 13:
        if da == 0:
            return list(src) + [a]
        return [mix(dst[i], src[i], a) for i in range(3)] + [min(da + a, 255)]
    if mode == 15:
        return [min(dst[i] + (((src[i] + 1) * a) >> 8), 255) for i in range(3)] + [da]
    if mode == 16:
        return [max(dst[i] - (((src[i] + 1) * a) >> 8), 0) for i in range(3)] + [da]
    if mode == 17:
        if da == 0:
            return list(src) + [a]
        return [mix(dst[i], (src[i] + dst[i]) >> 1, a) for i in range(3)] + [da]
    if mode in (20, 21):
        v = max(b, g, r)
        if mode == 20:
            t = min(v + ((a * (max(src) + 1)) >> 8), 255)
        else:
            t = max(v - ((a * (256 - max(src))) >> 8), 0)
        return [trunc_div(dst[i] * t, v) if v > 0 else t for i in range(3)] + [da]
    if mode == 25:
        for i in range(3):
            t = (a * (src[i] + 1)) >> 8
            out[i] = 255 if t == 255 else min(trunc_div(dst[i] * 255, 255 - t), 255)
        return out
    if mode == 26:
        for i in range(3):
            k = (a * (256 - src[i])) >> 8
            out[i] = 0 if k == 255 else min(max(trunc_div((dst[i] - k) * 255, 255 - k), 0), 255)
        return out
    raise ValueError(mode)


def draw(path, mode, dst, src, src_alpha, m):
    """One pixel through one drawing path; modes outside 1..26 leave it."""
    if not 1 <= mode <= 26:
        return list(dst)
    if path == "copy" and mode == 12:
        return list(src) + [src_alpha]
    if path == "fill":
        if mode == 12 or (mode == 1 and src_alpha == 255):
            return list(src) + [src_alpha]
        return operator(mode, dst, src, src_alpha)
    return operator(mode, dst, src, weight(src_alpha, m))


def run_cases():
    out = []
    for line in sys.stdin:
        f = line.split()
        if not f:
            continue
        v = list(map(int, f[1:]))
        res = draw(f[0], v[0], v[1:5], tuple(v[5:8]), v[8], v[9])
        out.append(" ".join(map(str, res)))
    sys.stdout.write("\n".join(out) + "\n")


# ---- the blend-mode sheet: 26 tiles of 32 x 32 (13 x 2), one mode each ----
TILE, COLUMNS, ROWS = 32, 13, 2
WIDTH, HEIGHT = TILE * COLUMNS, TILE * ROWS
BACKGROUND_ALPHA = [255, 128, 0, 200]
PATTERN_ALPHA = [255, 160, 60]
PATTERN_GLOBAL_ALPHA = 220
DISC_COLOUR = (20, 90, 230, 200)  # b, g, r, a
DISC_RADIUS = 11


def background(x, y):
    return [(x * 255) // (WIDTH - 1), (y * 255) // (HEIGHT - 1), ((x + y) * 3) & 255,
            BACKGROUND_ALPHA[(x // 4 + y // 4) % 4]]


def pattern(i, j):
    return (40 * i, 80 * j, 255 - 30 * (i + j)), PATTERN_ALPHA[(i + j) % 3]


def f32(x):
    """x rounded to single precision (one rounding after each operation: exact for + - * / sqrt)."""
    return struct.unpack("f", struct.pack("f", x))[0]


def rint(x):
    """Nearest integer, halves to even (the processor's rounding)."""
    return int(round(x))


def disc_mask(cx, cy, r, size):
    """The anti-aliased disc, single precision as the mask painter computes it."""
    mask = [[0] * size for _ in range(size)]
    first, last = -r, r
    for i in range(first, last + 1):
        half = f32(abs(i) - 0.5)
        arg = f32(f32(r * r) - f32(half * half))
        if arg < 0:
            continue
        w = int(f32(f32(math.sqrt(arg)) + 0.5))
        edge_row = (i == first and i < 0) or i == last
        for j in range(-w, w + 1):
            if edge_row or j in (-w, w):
                c = min(1.0, f32(float(r + 1) - f32(math.sqrt(f32(i * i + j * j)))))
                n = rint(f32(max(c, 0.0) * 255.0))
                mask[cy + i][cx + j] = weight(255, n & 255)
            else:
                mask[cy + i][cx + j] = weight(255, 255)
    return mask


def model_sheet():
    px = [[background(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    disc = disc_mask(TILE // 2, TILE // 2, DISC_RADIUS, TILE)
    for k in range(26):
        mode = k + 1
        x0, y0 = (k % COLUMNS) * TILE, (k // COLUMNS) * TILE
        # The pattern 5 x 3 repeated over (x0 + 2, y0 + 2) .. (x0 + 29, y0 + 13), phase from there.
        for y in range(y0 + 2, y0 + 14):
            for x in range(x0 + 2, x0 + 30):
                src, sa = pattern((x - x0 - 2) % 5, (y - y0 - 2) % 3)
                px[y][x] = draw("pattern", mode, px[y][x], src, sa, PATTERN_GLOBAL_ALPHA)
        # The disc mask over the whole tile.
        for y in range(y0, y0 + TILE):
            for x in range(x0, x0 + TILE):
                px[y][x] = draw("mask", mode, px[y][x], DISC_COLOUR[:3], DISC_COLOUR[3], disc[y - y0][x - x0])
    return bytes(c for row in px for p in row for c in p)


def write_png(path, bgra):
    from PIL import Image
    rgba = bytearray(bgra)
    rgba[0::4], rgba[2::4] = bgra[2::4], bgra[0::4]
    Image.frombytes("RGBA", (WIDTH, HEIGHT), bytes(rgba)).save(path)


def run_sheet(folder):
    drawn = sys.stdin.buffer.read()
    model = model_sheet()
    write_png(f"{folder}/blend_sheet_model.png", model)
    if len(drawn) == len(model):
        write_png(f"{folder}/blend_sheet_drawn.png", drawn)
    sys.stdout.buffer.write(model)


if __name__ == "__main__":
    if sys.argv[1] == "cases":
        run_cases()
    else:
        run_sheet(sys.argv[2])
