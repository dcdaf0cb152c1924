#!/usr/bin/env python3
"""The delay's feedback path written out from its description, for the feedback tests.

Sections are the Audio EQ Cookbook second-order high-pass and low-pass with
Q = float32(0.1 + 0.8 resonance); a frequency of 0 leaves that section out.

    delay_feedback.py sections   lines "hp lp rate resonance n": the impulse response of the
                                 high-pass then the low-pass (scipy sosfilt), n values a line
    delay_feedback.py limited    lines "hp lp rate resonance x0 x1 ...": the same sections run
                                 sample by sample with every output limited to -10..10 (a
                                 result that is not a number becomes 10), one output a value
    delay_feedback.py shape      lines "mix x": the saturator's write in float32
"""
import sys

import numpy as np
from scipy import signal


def quality(resonance):
    return float(np.float32(0.1 + 0.8 * resonance))


def section(kind, f, rate, q):
    w = 2 * np.pi * f / rate
    cw, alpha = np.cos(w), np.sin(w) / (2 * q)
    if kind == "hp":
        b = [(1 + cw) / 2, -(1 + cw), (1 + cw) / 2]
    else:
        b = [(1 - cw) / 2, 1 - cw, (1 - cw) / 2]
    a = [1 + alpha, -2 * cw, 1 - alpha]
    return [v / a[0] for v in b] + [1.0] + [v / a[0] for v in a[1:]]


def sections(hp, lp, rate, resonance):
    q = quality(resonance)
    rows = []
    if hp > 0:
        rows.append(section("hp", hp, rate, q))
    if lp > 0:
        rows.append(section("lp", lp, rate, q))
    return np.array(rows)


def limit(y):
    if not y < 10.0:
        y = 10.0
    if not y > -10.0:
        y = -10.0
    return y


def limited(sos, xs):
    states = [[0.0, 0.0, 0.0, 0.0] for _ in sos]  # x1, x2, y1, y2
    out = []
    for x in xs:
        v = x
        for row, s in zip(sos, states):
            b0, b1, b2, _, a1, a2 = row
            with np.errstate(invalid="ignore", over="ignore"):
                y = b0 * v + b1 * s[0] + b2 * s[1] - a1 * s[2] - a2 * s[3]
            y = limit(y)
            s[1], s[0], s[3], s[2] = s[0], v, s[2], y
            v = y
        out.append(v)
    return out


def shape(mix, x):
    f = np.float32
    x, mix = f(x), f(mix)
    a = abs(x)
    if a >= f(1):
        s = f(1)
    else:
        norm = f(1) / (f(np.tanh(f(np.pi))) * f(1 / np.pi))
        s = f(np.tanh(a * f(np.pi))) * f(1 / np.pi) * norm
    d = (s if x >= 0 else -s) - x
    e = min(abs(d), s)
    return float((e * e * f(0.7) + d) * mix + x)


def main():
    mode = sys.argv[1]
    for line in sys.stdin:
        v = line.split()
        if not v:
            continue
        if mode == "sections":
            hp, lp, rate, res, n = float(v[0]), float(v[1]), float(v[2]), float(v[3]), int(v[4])
            impulse = np.zeros(n)
            impulse[0] = 1.0
            y = signal.sosfilt(sections(hp, lp, rate, res), impulse)
            print(" ".join(repr(float(t)) for t in y))
        elif mode == "limited":
            hp, lp, rate, res = float(v[0]), float(v[1]), float(v[2]), float(v[3])
            xs = [float(t) for t in v[4:]]
            print(" ".join(repr(float(t)) for t in limited(sections(hp, lp, rate, res), xs)))
        else:
            print(repr(shape(float(v[0]), float(v[1]))))


main()
