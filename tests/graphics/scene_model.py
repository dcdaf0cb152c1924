#!/usr/bin/env python3
"""The reference scene of the software drawer, computed independently from the drawing rules.

    scene_model.py W H DRAWN DIR    drawing commands on stdin (one per line, below); writes the
                                    model's picture as BGRA bytes to stdout, and both pictures
                                    (DRAWN: the drawer's BGRA bytes) as PNG into DIR

Commands (numbers as the test printed them; single-precision values arrive exactly):
    line x0 y0 x1 y1 B G R A mode       integer line          linef ... (doubles)   anti-aliased line
    fill l t r b B G R A mode           filled rectangle      rect ...              outline
    stretch l t r b sl st sr sb alpha mode   the test picture, bilinear
    rotate l t r b sl st sr sb angle alpha mode
    skin l t r b cw ch scale alpha mode     the nine-piece skin, every piece stretched
    gradient l t r b B G R A B G R A dir mode
    wave x y w h n low high B G R A     a sine waveform picture blitted in AlphaBlend
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import blend_model as bm  # noqa: E402
import line_model as lm  # noqa: E402

f32 = bm.f32


def picture(x, y):
    return [(x * 10) & 255, (y * 15) & 255, (x * y * 3) & 255, 255 if (x + y) % 5 else 128]


def skin(x, y):
    edge = x < 4 or x > 11 or y < 4 or y > 11
    return [x * 16, y * 16, 200 if edge else 60, 255]


def make(w, h, f):
    return [[f(x, y) for x in range(w)] for y in range(h)]


PICTURE = make(24, 16, picture)
SKIN = make(16, 16, skin)


def mix_word(a, b, w):
    if w == 0:
        return list(a)
    if w == 255:
        return list(b)
    return [(b[i] * w + a[i] * (255 - w)) >> 8 for i in range(4)]


def bilinear(img, x, y):
    h, w = len(img), len(img[0])
    def base(v, n):
        i = int(v)
        return 0 if i < 0 else (min(i, n - 2) if n >= 2 else 0)
    ix, iy = base(x, w), base(y, h)
    wx = bm.rint(f32(255.0 * f32(x - ix))) & 255
    wy = bm.rint(f32(255.0 * f32(y - iy))) & 255
    r0, r1 = img[iy], img[iy + 1] if h >= 2 else img[iy]
    top = mix_word(r0[ix], r0[ix + 1], wx) if w >= 2 else r0[0]
    bottom = mix_word(r1[ix], r1[ix + 1], wx) if w >= 2 else r1[0]
    return mix_word(top, bottom, wy)


class Scene:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[[x & 255, (y * 255) // (h - 1), (x * y) & 255, 255] for x in range(w)] for y in range(h)]

    def put(self, x, y, src, weight, mode):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = bm.operator(mode, self.px[y][x], src[:3], weight)

    def sample_put(self, x, y, sample, alpha, mode):
        self.put(x, y, sample, bm.weight(sample[3], alpha), mode)

    def line(self, p, q, colour, mode, integer):
        clip = (0, 0, self.w - 1, self.h - 1)
        plot = lambda x, y, k: self.put(x, y, colour, bm.weight(colour[3], k), mode)
        (lm.int_line if integer else lm.aa_line)(clip, p, q, plot)

    def fill(self, l, t, r, b, colour, mode):
        l, r, t, b = min(l, r), max(l, r), min(t, b), max(t, b)
        for y in range(max(t, 0), min(b, self.h - 1) + 1):
            for x in range(max(l, 0), min(r, self.w - 1) + 1):
                self.px[y][x] = bm.draw("fill", mode, self.px[y][x], colour[:3], colour[3], 255)

    def rect(self, l, t, r, b, colour, mode):
        l, r, t, b = min(l, r), max(l, r), min(t, b), max(t, b)
        a = bm.weight(colour[3], 255)
        for y in (t, b):
            for x in range(l, r + 1):
                self.put(x, y, colour, a, mode)
        if b - t >= 2:
            for x in (l, r):
                for y in range(t + 1, b):
                    self.put(x, y, colour, a, mode)

    def stretch(self, img, l, t, r, b, sl, st, sr, sb, alpha, mode):
        fx = 0.0 if r == l else f32(f32(sr - sl) / f32(r - l))
        fy = 0.0 if b == t else f32(f32(sb - st) / f32(b - t))
        h, w = len(img), len(img[0])
        nearest = w <= 1 or h <= 1
        for y in range(t, b + 1):
            v = f32(f32((y - t) * fy) + st)
            for x in range(l, r + 1):
                u = f32(f32((x - l) * fx) + sl)
                if nearest:
                    s = img[min(max(bm.rint(v), 0), h - 1)][min(max(bm.rint(u), 0), w - 1)]
                else:
                    s = bilinear(img, min(max(u, 0.0), w - 1.0), min(max(v, 0.0), h - 1.0))
                self.sample_put(x, y, s, alpha, mode)

    def rotate(self, img, l, t, r, b, sl, st, sr, sb, angle, alpha, mode):
        s, c = f32(math.sin(angle)), f32(math.cos(angle))
        cx, cy = f32(f32(sr + sl) / 2), f32(f32(sb + st) / 2)
        kx, ky = f32(f32(sr - sl) / (r - l)), f32(f32(sb - st) / (b - t))
        h, w = len(img), len(img[0])
        minx, maxx, miny, maxy = max(sl, 0.0), min(sr, w - 1.0), max(st, 0.0), min(sb, h - 1.0)
        for y in range(t, b + 1):
            dy = f32(f32((y - t) * ky) + f32(st - cy))
            for x in range(l, r + 1):
                dx = f32(f32((x - l) * kx) + f32(sl - cx))
                px = f32(f32(f32(dx * c) + cx) - f32(dy * s))
                if px < minx or px > maxx:
                    continue
                py = f32(f32(dy * c) + f32(f32(dx * s) + cy))
                if py < miny or py > maxy:
                    continue
                self.sample_put(x, y, bilinear(img, px, py), alpha, mode)

    def blit(self, img, l, t, sx, sy, w, h, alpha, mode):
        for y in range(h):
            for x in range(w):
                self.sample_put(l + x, t + y, img[sy + y][sx + x], alpha, mode)

    def skin(self, l, t, r, b, cw, ch, scale, alpha, mode):
        """Nine pieces, all in fill mode Stretch; the source is the whole skin."""
        sw, sh = len(SKIN[0]), len(SKIN)
        sl, st, sr, sb = 0, 0, sw - 1, sh - 1
        if r - l == sr - sl and b - t == sb - st and abs(scale - 1) < 1e-10:
            return self.blit(SKIN, l, t, 0, 0, sw, sh, alpha, mode)
        cw, ch = min(cw, (sw - 1) // 2), min(ch, (sh - 1) // 2)
        one = (r - l + 1) >= 2 * cw and (b - t + 1) >= 2 * ch and abs(scale - 1) < 1e-10
        s, dw, dh = scale, cw, ch
        if not one:
            if cw > 0:
                s = min(s, (r - l) / (2 * cw))
            if ch > 0:
                s = min(s, (b - t) / (2 * ch))
            dw, dh = int(cw * s), int(ch * s)
        piece = lambda d, p: self.stretch(SKIN, *d, *(float(v) for v in p), alpha, mode)
        if dh >= 1:
            piece((l + dw, t, r - dw, t + dh - 1), (sl + cw, st, sr - cw, st + ch - 1))
            piece((l + dw, b - dh + 1, r - dw, b), (sl + cw, sb - ch + 1, sr - cw, sb))
            if dw >= 1:
                for right, bottom in ((0, 0), (0, 1), (1, 0), (1, 1)):
                    dx, dy = (r - dw + 1 if right else l), (b - dh + 1 if bottom else t)
                    if one:
                        self.blit(SKIN, dx, dy, sr - dw + 1 if right else sl, sb - dh + 1 if bottom else st, dw, dh,
                                  alpha, mode)
                    else:
                        x0, y0 = (sr - cw + 1 if right else sl), (sb - ch + 1 if bottom else st)
                        piece((dx, dy, dx + dw - 1, dy + dh - 1), (x0, y0, x0 + cw - 1, y0 + ch - 1))
        if dw >= 1:
            piece((l, t + dh, l + dw - 1, b - dh), (sl, st + ch, sl + cw - 1, sb - ch))
            piece((r - dw + 1, t + dh, r, b - dh), (sr - cw + 1, st + ch, sr, sb - ch))
        piece((l + dw, t + dh, r - dw, b - dh), (sl + cw, st + ch, sr - cw, sb - ch))

    def gradient(self, l, t, r, b, first, second, direction, mode):
        across = direction == 1
        start, end = (l, r) if across else (t, b)
        d = max(end - start, 1)
        for i in range(start, end + 1):
            k = (i - start) * 255 // d
            c = first if k == 0 else second if k == 255 else [(second[j] * k + first[j] * (255 - k)) >> 8 for j in range(4)]
            if across:
                self.fill(i, t, i, b, c, mode)
            else:
                self.fill(l, i, r, i, c, mode)

    def wave(self, x0, y0, w, h, n, low, high, colour):
        samples = [f32(math.sin(i * 0.031) * 0.8) for i in range(n)]
        pic = [[[0, 0, 0, 0] for _ in range(w)] for _ in range(h)]
        alpha = (colour[3] * 255 + 255) // 256
        pos = lambda v: int((high - v) * h / (high - low))
        last = n - 1
        prev_lo = prev_hi = 0.0
        for t in range(w):
            a, b = t * (last + 1) // w, (t + 1) * (last + 1) // w
            chunk = samples[a:b]
            mn, mx = (min(chunk), max(chunk)) if chunk else (0.0, 0.0)
            mn, mx = max(min(mn, 1.0), -1.0), max(min(mx, 1.0), -1.0)
            lo, hi = min(mn, prev_hi), max(mx, prev_lo)
            prev_lo, prev_hi = lo, hi
            p0, p1 = pos(lo), pos(hi)
            for v in range(max(min(p0, p1), 0), min(max(p0, p1), h - 1) + 1):
                px = pic[v][t]
                if px[3] == 0:
                    px[:] = colour[:3] + [alpha]
                else:
                    for i in range(3):
                        m = (px[i] + colour[i]) // 2
                        px[i] = m if alpha == 255 else px[i] if alpha == 0 else (m * alpha + px[i] * (255 - alpha)) // 256
                if px[3] < 241:
                    px[3] = 240
        self.blit(pic, x0, y0, 0, 0, w, h, 255, 1)


def main():
    w, h = int(sys.argv[1]), int(sys.argv[2])
    scene = Scene(w, h)
    for line in sys.stdin.read().splitlines():
        a = line.split()
        if not a:
            continue
        op, v = a[0], a[1:]
        ints = lambda i, n: [int(x) for x in v[i:i + n]]
        if op in ("line", "linef"):
            conv = int if op == "line" else float
            p, q = (conv(v[0]), conv(v[1])), (conv(v[2]), conv(v[3]))
            scene.line(p, q, ints(4, 4), int(v[8]), op == "line")
        elif op in ("fill", "rect"):
            getattr(scene, op)(*ints(0, 4), ints(4, 4), int(v[8]))
        elif op == "stretch":
            scene.stretch(PICTURE, *ints(0, 4), *(float(x) for x in v[4:8]), int(v[8]), int(v[9]))
        elif op == "rotate":
            scene.rotate(PICTURE, *ints(0, 4), *(float(x) for x in v[4:8]), f32(float(v[8])), int(v[9]), int(v[10]))
        elif op == "skin":
            scene.skin(*ints(0, 6), float(v[6]), int(v[7]), int(v[8]))
        elif op == "gradient":
            scene.gradient(*ints(0, 4), ints(4, 4), ints(8, 4), int(v[12]), int(v[13]))
        elif op == "wave":
            scene.wave(*ints(0, 5), float(v[5]), float(v[6]), ints(7, 4))
        else:
            raise ValueError(op)
    model = bytes(c for row in scene.px for p in row for c in p)
    drawn = open(sys.argv[3], "rb").read()
    from PIL import Image

    def png(path, bgra):
        rgba = bytearray(bgra)
        rgba[0::4], rgba[2::4] = bgra[2::4], bgra[0::4]
        Image.frombytes("RGBA", (w, h), bytes(rgba)).save(path)

    png(os.path.join(sys.argv[4], "drawer_scene_model.png"), model)
    if len(drawn) == len(model):
        png(os.path.join(sys.argv[4], "drawer_scene_drawn.png"), drawn)
    sys.stdout.buffer.write(model)


if __name__ == "__main__":
    main()
