#!/usr/bin/env python3
"""The mixer's output, written from its description: each line of standard input is one case,
"n active" then per input "mute solo volume gainDb panorama mode dryWet". Input k (from 1),
channel c, is 0.3 sin(2 pi (150 + 110 k + 53 c) i / 48000 + 0.3 k). Answers two lines per case:
the left and the right output at every 16th sample."""
import sys
import numpy as np

RATE = 48000.0


def source(k, n):
    i = np.arange(n)
    return [0.3 * np.sin(2 * np.pi * (150 + 110 * k + 53 * c) * i / RATE + 0.3 * k) for c in range(2)]


def placed(x, volume, gain_db, pan):
    # The volume is a level (its square is the gain); the position moves one side into the other.
    g = volume * volume * 10.0 ** (gain_db / 20.0)
    l, r = x
    b = max(-1.0, min(1.0, pan))
    if b >= 0:
        l, r = (1 - b) * l, r + b * l
    else:
        l, r = l - b * r, (1 + b) * r
    return [g * l, g * r]


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    n, active = int(f[0]), int(f[1])
    rows = [f[2 + 7 * k: 9 + 7 * k] for k in range(active)]
    soloing = any(int(r[1]) for r in rows)
    out = [np.zeros(n), np.zeros(n)]
    for k, r in enumerate(rows, start=1):
        mute, solo = int(r[0]), int(r[1])
        volume, gain_db, pan = float(r[2]), float(r[3]), float(r[4])
        mode, w = int(r[5]), float(r[6])
        heard = not mute and (not soloing or solo)
        if not heard:
            continue
        x = placed(source(k, n), volume, gain_db, pan)
        if k == 1 or mode == 0:
            out = [out[c] + x[c] for c in range(2)]
            continue
        if mode == 3:
            merged = [out[c] * x[c] for c in range(2)]
        elif mode == 5:
            merged = [np.maximum(out[c], x[c]) for c in range(2)]
        else:
            raise SystemExit("mode %d is not modelled" % mode)
        out = [out[c] * min(2 - abs(w), 1) + merged[c] * max(-1.0, min(1.0, w)) for c in range(2)]
    for c in range(2):
        print(" ".join("%.9g" % v for v in out[c][::16]))
