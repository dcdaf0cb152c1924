#!/usr/bin/env python3
"""The impulse response of second-order sections in series (scipy's sosfilt): one line of
"b0 b1 b2 a0 a1 a2" six numbers per section; the length as the argument. Answers one line."""
import sys
import numpy as np
from scipy.signal import sosfilt

n = int(sys.argv[1])
values = [float(v) for v in sys.stdin.read().split()]
sos = np.array(values).reshape(-1, 6)
x = np.zeros(n)
x[0] = 1.0
print(" ".join("%.12g" % v for v in sosfilt(sos, x)))
