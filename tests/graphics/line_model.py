#!/usr/bin/env python3
"""An independent model of the software drawer's line rasterisers, written from their definition,
used as the oracle of the line tests.

    line_model.py W H CL CT CR CB      segments on stdin, one per line:
                                         "int x0 y0 x1 y1"   integer line, lightly anti-aliased
                                         "aa x0 y0 x1 y1"    anti-aliased line, double end points
                                       writes W*H coverage bytes (row by row) to stdout: the last
                                       coverage written to each pixel, 0 where none was

The clip rectangle CL CT CR CB is inclusive. Python's integers and floats (IEEE doubles) are
exact enough: the integer forms truncate towards zero as C does.
"""
import math
import sys


def tdiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def outcode(r, x, y):
    left, top, right, bottom = r
    return (x < left) | (x > right) << 1 | (y < top) << 2 | (y > bottom) << 3


def clip_line(r, p, q, integer):
    """One Cohen-Sutherland pass; returns (p, q) with p the left end, or None."""
    left, top, right, bottom = r
    if integer:
        if right < left or bottom < top:
            return None
        div = tdiv
    else:
        if right <= left + 1e-10 or bottom <= top + 1e-10:
            return None
        div = lambda a, b: a / b
    (px, py), (qx, qy) = p, q
    if qx < px:
        px, py, qx, qy = qx, qy, px, py
    if outcode(r, px, py) & outcode(r, qx, qy):
        return None
    if px < left:
        py = py + div((qy - py) * (left - px), qx - px)
        px = left
    if qx > right:
        qy = qy - div((qy - py) * (qx - right), qx - px)
        qx = right
    cp, cq = outcode(r, px, py), outcode(r, qx, qy)
    if cp & cq:
        return None
    if py < top or qy < top:
        if py >= top:
            qx = qx + div((qx - px) * (top - qy), qy - py)
            qy = top
        else:
            px = px + div((top - py) * (qx - px), qy - py)
            py = top
    below = ((cp | cq) & 8) != 0 if not integer else (py > bottom or qy > bottom)
    if below:
        if py > bottom:
            px = px - div((qx - px) * (py - bottom), qy - py)
            py = bottom
        else:
            qx = qx - div((qx - px) * (qy - bottom), qy - py)
            qy = bottom
    return (px, py), (qx, qy)


def sign(v):
    return (v > 0) - (v < 0)


def int_line(r, p, q, plot):
    c = clip_line(r, p, q, True)
    if c is None:
        return
    (x0, y0), (x1, y1) = c
    dx, dy = x1 - x0, y1 - y0
    adx, ady = abs(dx), abs(dy)
    if adx > ady:
        t = sign(dy) or 1
        x, y, e = x0, y0, -adx
        while x != x1:
            d = tdiv((e + adx) * 256, 2 * adx)
            plot(x, y, 255 - abs(d))
            if d:
                plot(x, y + (t if d > 0 else -t), abs(d))
            e += 2 * ady
            if e >= 0:
                e -= 2 * adx
                y += t
            x += sign(dx)
    else:
        t = sign(dx) or 1
        x, y, e = x0, y0, -ady
        while y != y1:
            d = tdiv((e + ady) * 256, 2 * ady)
            plot(x, y, 255 - abs(d))
            if d:
                plot(x + (t if d > 0 else -t), y, abs(d))
            e += 2 * adx
            if e >= 0:
                e -= 2 * ady
                x += t
            y += sign(dy)
    plot(x1, y1, 255)


def aa_line(r, p, q, plot):
    c = clip_line(tuple(float(v) for v in r), p, q, False)
    if c is None:
        return
    (px, py), (qx, qy) = c
    dx, dy = qx - px, qy - py
    length = math.sqrt(dx * dx + dy * dy)
    sx, sy = (dx / length, dy / length) if length != 0 else (1.0, 0.0)

    def sample(x, y):
        x0, y0 = int(x), int(y)
        fx, fy = int((x - x0) * 255), int((y - y0) * 255)
        for (ax, ay, w) in ((x0 + 1, y0 + 1, (fx + 1) * fy), (x0 + 1, y0, (fx + 1) * (255 - fy)),
                            (x0, y0 + 1, (256 - fx) * fy), (x0, y0, (256 - fx) * (255 - fy))):
            if w >= 256:
                plot(ax, ay, w >> 8)

    if abs(sx) >= 0.001:
        x, y = px, py
        while x <= qx:
            sample(x, y)
            x += sx
            y += sy
    else:
        (tx, ty), (bx, by) = ((qx, qy), (px, py)) if sy < 0 else ((px, py), (qx, qy))
        stepx = -sx if sy < 0 else sx
        x, y = tx, ty
        while y <= by:
            sample(x, y)
            x += stepx
            y += abs(sy)


def main():
    w, h, cl, ct, cr, cb = (int(v) for v in sys.argv[1:7])
    clip = (cl, ct, cr, cb)
    cover = bytearray(w * h)

    def plot(x, y, k):
        if cl <= x <= cr and ct <= y <= cb:
            cover[y * w + x] = k

    for line in sys.stdin.read().splitlines():
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "int":
            x0, y0, x1, y1 = (int(v) for v in parts[1:5])
            int_line(clip, (x0, y0), (x1, y1), plot)
        else:
            x0, y0, x1, y1 = (float(v) for v in parts[1:5])
            aa_line(clip, (x0, y0), (x1, y1), plot)
    sys.stdout.buffer.write(bytes(cover))


if __name__ == "__main__":
    main()
