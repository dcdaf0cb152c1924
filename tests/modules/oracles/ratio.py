#!/usr/bin/env python3
"""The Ratio module's eight crossfade laws from its table: one "law x" a line, answers
"side main"."""
import sys
import numpy as np

pi = np.pi


def rising(a):
    return np.sin(min(a, pi / 2))


def smooth(a):
    return 0.5 + 0.5 * np.sin(min(a, pi / 2))


laws = [
    lambda x: (x * x, (1 - x) ** 2),
    lambda x: (x, 1 - x),
    lambda x: (np.sin(x * pi / 2), np.cos(x * pi / 2)),
    lambda x: (min(2 * x, 1), min(2 - 2 * x, 1)),
    lambda x: (rising(x * pi), rising(pi - x * pi)),
    lambda x: (smooth(2 * pi * x - pi / 2), smooth(3 * pi / 2 - 2 * pi * x)),
    lambda x: (rising(2 * pi * x), rising(2 * pi - 2 * pi * x)),
    lambda x: (smooth(4 * pi * x - pi / 2), smooth(7 * pi / 2 - 4 * pi * x)),
]
for line in sys.stdin:
    f = line.split()
    if f:
        side, main = laws[int(f[0])](float(f[1]))
        print("%.9g %.9g" % (side, main))
