#!/usr/bin/env python3
"""The two-tap delay's first tap, written from its description as a plain sample loop: one case
a line, "rate seconds feedback gain dry mode pan n [sync_period [height in_db out_db wet]]",
answers the left output of a stereo impulse (height, default 1, at sample 0 on both channels) of
n samples, one number a line. With the last three the output then passes a saturator of the
curve "Soft 1" without a threshold: wet x sin(pi/2 u) x out + (1 - wet) x y, u = y x in limited
to -1 .. 1 (gains in dB).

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


def run(rate, seconds, fb, gain, dry, mode, pan, n, period, height):
    if period >= 2:
        length = period // 2
    else:
        length = int(rate * seconds)
        if length < 2:
            length = 1
    f = fb * fb
    ll, rl, lr, rr = matrix(pan, 2.0 * gain * gain)
    x = np.zeros((2, n))
    x[:, 0] = height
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
    height = float(fields[9]) if len(fields) > 9 else 1.0
    y = run(rate, seconds, fb, gain, dry, mode, pan, n, period, height)
    if len(fields) > 12:
        g_in, g_out, wet = 10 ** (float(fields[10]) / 20), 10 ** (float(fields[11]) / 20), float(fields[12])
        u = np.clip(y * g_in, -1.0, 1.0)
        y = wet * np.sin(np.pi / 2 * u) * g_out + (1 - wet) * y
    for v in y:
        print("%.9g" % v)
