#!/usr/bin/python3
"""The expected picture of the OpenGL window test, computed independently of the drawers.

Usage: opengl_picture.py OUT.raw   (writes height x width x 3 bytes, red green blue)

The window (160 x 90): a dark fill, two colour blocks, a 16 x 12 picture copied 1:1 and a
40 x 20 white bitmap at alpha 128 blended over the blocks (alpha blending: source * a +
destination * (1 - a), a = 128 / 255).
"""
import sys

import numpy as np
from PIL import Image

W, H = 160, 90


def rgb(argb):
    return np.array([(argb >> 16) & 255, (argb >> 8) & 255, argb & 255], dtype=np.float64)


def main():
    img = np.zeros((H, W, 3), dtype=np.float64)
    img[:, :] = rgb(0xFF102030)
    img[10:40, 10:60] = rgb(0xFF2080C0)
    img[10:70, 70:100] = rgb(0xFFE0A010)
    for y in range(12):
        for x in range(16):
            img[10 + y, 110 + x] = [x * 15, 0, y * 20]
    a = 128 / 255.0
    img[30:50, 30:70] = 255 * a + img[30:50, 30:70] * (1 - a)
    out = np.clip(np.rint(img), 0, 255).astype(np.uint8)
    with open(sys.argv[1], "wb") as f:
        f.write(out.tobytes())
    if len(sys.argv) > 2:
        Image.fromarray(out, "RGB").save(sys.argv[2])


if __name__ == "__main__":
    main()
