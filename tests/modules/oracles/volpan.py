#!/usr/bin/env python3
"""The volume and panorama module's laws, written from its description: one case a line,
"gain volume pan law left right widening modulated channels x0 x1 ...", answers the output
samples of one steady input frame (channels values) on one line."""
import sys
import numpy as np


def pan(p, k, l, r):
    a = 1.0 + (k - 1.0) * abs(p)
    if abs(k - 1.0) < 1e-5:
        a = 1.0
    if p >= 0:
        return a * (1 - p) * l, a * (r + p * l)
    return a * (l + abs(p) * r), a * (1 + p) * r


def widen_block(d, l, r):
    w = d + 1.0
    g = 0.5 / np.sqrt((w * w + 1) / 2)
    return g * ((1 + w) * l + (1 - w) * r), g * ((1 + w) * r + (1 - w) * l)


def widen_modulated(d, l, r):
    w = d + 1.0
    G = 0.55 * d * d - 4.85 * d if d >= 0 else -2.3 * d
    c = 10 ** (G / 20)
    return c * 0.5 * ((1 + w) * l + (1 - w) * r), c * 0.5 * ((1 + w) * r + (1 - w) * l)


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    gain, vol, p, law, gl, gr, d = map(float, f[:7])
    modulated, channels = int(f[7]), int(f[8])
    x = np.array(list(map(float, f[9:9 + channels])))
    y = x * 10 ** (gain / 20) * vol * vol
    k = 10 ** ((law - 6) / 20)
    trims = lambda y: np.concatenate(([y[0] * 10 ** (gl / 20)], [y[1] * 10 ** (gr / 20)] if channels > 1 else [], y[2:]))
    if not modulated:
        y = trims(y)
        if channels > 1:
            y[0], y[1] = pan(p, k, y[0], y[1])
            if abs(d) >= 1e-10:
                y[0], y[1] = widen_block(d, y[0], y[1])
    else:
        if channels == 2:
            y[0], y[1] = pan(p, k, y[0], y[1])
        y = trims(y)
        if channels > 1 and abs(d) >= 1e-10:
            y[0], y[1] = widen_modulated(d, y[0], y[1])
    print(" ".join("%.9g" % v for v in y))
