#!/usr/bin/env python3
"""The delay's block: dry path and up to two taps (modes, panorama, Shuffle, offsets, parallel or
serial order) with constant settings and fixed line lengths, simulated sample by sample.

One case a line of key=value fields:
  ch=<channels> n=<samples> dry=<Dry> serial=<0|1> in=<a0,a1,...> (an impulse of that height on
  each channel at sample 0)
  and per tap k (0, 1) when tk=1: mk=<mode 0 Default, 1 Classic, 2 PingPong> dk=<delay samples>
  sk=<Shuffle> fk=<Feedback> gk=<Gain> pk=<Panorama> lk=<left offset samples> rk=<right ...>
Answers one line per channel: the output samples."""
import sys
import numpy as np


def split(s):
    return (0.184239104497 * s + 0.49810248175) + (-0.0148099425142 * s + 0.000395986136018) * s * s


def pair_lengths(d, s):
    """Main and shuffle lengths of a tap of d samples with Shuffle s (None: no shuffle)."""
    if abs(s) < 1e-5:
        return max(d, 1), None
    total = 2 * d
    first = int(np.round(split(s) * total))
    first = 1 if first < 2 else first
    second = total - first
    return first, (1 if second < 2 else second)


def matrix(p, g2):
    """(ll, rl, lr, rr): left = ll a + rl b, right = lr a + rr b."""
    if p >= 0:
        return (1 - p) * g2, 0.0, p * g2, g2
    return g2, -p * g2, 0.0, (1 + p) * g2


class Line:
    """A delay of d samples: what was written d samples ago (0 before)."""

    def __init__(self, d, n):
        self.d = d
        self.w = np.zeros(n)

    def read(self, i):
        return self.w[i - self.d] if i >= self.d else 0.0


def run_tap(x, out, ch, n, mode, d, s, fb, gain, pan, lo, ro):
    F = fb * fb
    g = gain * gain
    dm, ds = pair_lengths(d, s)
    main = [Line(dm, n) for _ in range(ch)]
    shuf = [Line(ds, n) for _ in range(ch)] if ds else None
    if ch == 2:
        ll, rl, lr, rr = matrix(pan, 2 * g)
        for i in range(n):
            xl = x[0][i - lo] if i >= lo else 0.0
            xr = x[1][i - ro] if i >= ro else 0.0
            m = [main[0].read(i), main[1].read(i)]
            sh = [shuf[0].read(i), shuf[1].read(i)] if shuf else [0.0, 0.0]
            # what each main line feeds back: its shuffle partner, or itself
            back = sh if shuf else m
            if mode == 2:
                u = [ll * xl + rl * xr, lr * xl + rr * xr]
                main[0].w[i] = u[0] + back[1] * F
                main[1].w[i] = u[1] + back[0] * F
                if shuf:
                    shuf[0].w[i] = m[1] * F
                    shuf[1].w[i] = m[0] * F
                out[0][i] += m[0] + sh[0]
                out[1][i] += m[1] + sh[1]
            else:
                xs = [xl, xr]
                for c in range(2):
                    main[c].w[i] = (xs[c] + back[c]) * F if mode == 0 else xs[c] + back[c] * F
                    if shuf:
                        shuf[c].w[i] = m[c] * F
                a, b = m[0] + sh[0], m[1] + sh[1]
                out[0][i] += ll * a + rl * b
                out[1][i] += lr * a + rr * b
        return
    for c in range(ch):
        for i in range(n):
            m = main[c].read(i)
            sh = shuf[c].read(i) if shuf else 0.0
            back = sh if shuf else m
            main[c].w[i] = (x[c][i] + back) * F if mode == 0 else x[c][i] + back * F
            if shuf:
                shuf[c].w[i] = m * F
            out[c][i] += (m + sh) * g


def run_case(f):
    ch, n = int(f["ch"]), int(f["n"])
    amps = [float(a) for a in f["in"].split(",")]
    x = [np.zeros(n) for _ in range(ch)]
    for c in range(ch):
        x[c][0] = amps[c]
    dry = float(f.get("dry", 0)) ** 2
    out = [dry * x[c] for c in range(ch)]
    done = 0
    for k in (0, 1):
        if f.get("t%d" % k, "0") != "1":
            continue
        src = [o.copy() for o in out] if done > 0 and f.get("serial", "0") == "1" else x

        def get(key, default="0"):
            return f.get(key + str(k), default)

        run_tap(src, out, ch, n, int(get("m")), int(get("d")), float(get("s")), float(get("f")), float(get("g")),
                float(get("p")), int(get("l")), int(get("r")))
        done += 1
    return out


for line in sys.stdin:
    fields = dict(item.split("=", 1) for item in line.split())
    if not fields:
        continue
    for row in run_case(fields):
        print(" ".join("%.9g" % v for v in row))
