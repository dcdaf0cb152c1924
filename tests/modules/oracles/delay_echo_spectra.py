#!/usr/bin/env python3
"""How much of each echo of an impulse response lies above a low-pass section's corner.

stdin: a line "rate spacing cutoff q echoes lead", then the response's samples (whitespace
separated). Echo k (1..echoes) is the `spacing` samples from k x spacing - lead on; its model is
k passes of the Audio EQ Cookbook second-order low-pass at `cutoff` with quality `q` (scipy
lfilter) over an impulse, the same number of samples. Prints one line per echo:
"measured predicted", each the energy above `cutoff` relative to the echo's whole energy, in dB.
"""
import sys

import numpy as np
from scipy import signal


def low_pass(f, rate, q):
    w = 2 * np.pi * f / rate
    cw, alpha = np.cos(w), np.sin(w) / (2 * q)
    b = np.array([(1 - cw) / 2, 1 - cw, (1 - cw) / 2])
    a = np.array([1 + alpha, -2 * cw, 1 - alpha])
    return b / a[0], a / a[0]


def share_above_db(x, rate, cutoff):
    power = np.abs(np.fft.rfft(x)) ** 2
    freqs = np.fft.rfftfreq(len(x), 1.0 / rate)
    return 10 * np.log10(power[freqs > cutoff].sum() / power.sum())


def main():
    head = sys.stdin.readline().split()
    rate, spacing, cutoff, q = float(head[0]), int(head[1]), float(head[2]), float(head[3])
    echoes, lead = int(head[4]), int(head[5])
    response = np.array(sys.stdin.read().split(), dtype=float)
    b, a = low_pass(cutoff, rate, q)
    model = np.zeros(spacing)
    model[lead] = 1.0
    for k in range(1, echoes + 1):
        model = signal.lfilter(b, a, model)
        start = k * spacing - lead
        measured = response[start:start + spacing]
        print(share_above_db(measured, rate, cutoff), share_above_db(model, rate, cutoff))


if __name__ == "__main__":
    main()
