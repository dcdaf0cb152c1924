#!/usr/bin/env python3
"""The two-tap delay's first tap, written from its description as a plain sample loop: one case
a line, "rate seconds feedback gain dry mode pan n [sync_period]", answers the left output of a
stereo impulse (1 at sample 0 on both channels) of n samples, one number a line.

- feedback and gain are the parameters (square roots of the linear gains); dry likewise;
- mode 0 Default, 1 Classic, 2 PingPong; pan -1 .. 1;
- the line length is rate x seconds truncated (1 below 2), or half the sync period when one of
  2 samples or more is given."""
import sys
import numpy as np


def matrix(p, g2):
    if p >= 0:
        return (1 - p) * g2, 0.0, p * g2, g2  # ll, rl, lr, rr
    return g2, -p * g2, 0.0, (1 + p) * g2


def run(rate, seconds, fb, gain, dry, mode, pan, n, period):
    if period >= 2:
        length = period // 2
    else:
        length = int(rate * seconds)
        if length < 2:
            length = 1
    f = fb * fb
    ll, rl, lr, rr = matrix(pan, 2.0 * gain * gain)
    x = np.zeros((2, n))
    x[:, 0] = 1.0
    line = np.zeros((2, length))
    out = dry * dry * x.copy()
    pos = 0
    for i in range(n):
        mL, mR = line[0, pos], line[1, pos]
        xL, xR = x[0, i], x[1, i]
        if mode == 0:
            wL, wR = (xL + mL) * f, (xR + mR) * f
        elif mode == 1:
            wL, wR = xL + mL * f, xR + mR * f
        else:
            wL = ll * xL + rl * xR + mR * f
            wR = lr * xL + rr * xR + mL * f
        line[0, pos], line[1, pos] = wL, wR
        if mode == 2:
            out[0, i] += mL
            out[1, i] += mR
        else:
            out[0, i] += ll * mL + rl * mR
            out[1, i] += lr * mL + rr * mR
        pos = (pos + 1) % length
    return out[0]


for text in sys.stdin:
    fields = text.split()
    if not fields:
        continue
    rate, seconds, fb, gain, dry = map(float, fields[:5])
    mode, n = int(fields[5]), int(fields[7])
    pan = float(fields[6])
    period = int(fields[8]) if len(fields) > 8 else 0
    for v in run(rate, seconds, fb, gain, dry, mode, pan, n, period):
        print("%.9g" % v)
