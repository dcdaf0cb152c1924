#!/usr/bin/python3
"""Writes image fixtures and the pixels an outside decoder sees in them.

Usage: image_fixtures.py OUTDIR

For every case OUTDIR gets the image file and NAME.expected: width and height as two little-endian
32-bit numbers, then the pixels as bytes blue, green, red, alpha, rows top to bottom. OUTDIR/manifest
lists one case a line: "file expected tolerance". The PNGs are written by our own small encoder here
(every colour type, depth, tRNS and Adam7 interlacing) and decoded by Pillow; 16-bit channels, which
Pillow does not scale, are expected as round(v * 255 / 65535). TGA and YIMG files are written here
from known pixels, which are the expectation. JPEGs come from cjpeg and are expected as djpeg's output.
"""
import io
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image

out = sys.argv[1]
os.makedirs(out, exist_ok=True)
manifest = []
rng = random.Random(42)


def save_expected(name, width, height, bgra, tolerance=0, file=None):
    with open(os.path.join(out, name + ".expected"), "wb") as f:
        f.write(struct.pack("<ii", width, height))
        f.write(bytes(bgra))
    manifest.append("%s %s %d" % (file, name + ".expected", tolerance))


def rgba_to_bgra(rgba):
    b = bytearray(rgba)
    b[0::4], b[2::4] = b[2::4], b[0::4]
    return b


# ---------------- PNG ----------------
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    per = 8 // depth
    row = bytearray()
    for i in range(0, len(samples), per):
        byte = 0
        for j in range(per):
            v = samples[i + j] if i + j < len(samples) else 0
            byte |= v << (8 - depth * (j + 1))
        row.append(byte)
    return bytes(row)


def encode_png(width, height, ctype, depth, pixels, palette=None, trns=None, interlace=False):
    """pixels[y][x] is a tuple of channel samples (an index for palette images)."""
    raw = bytearray()
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = list(range(x0, width, dx))
        if not xs:
            continue
        for y in range(y0, height, dy):
            samples = [s for x in xs for s in pixels[y][x]]
            raw += b"\0" + pack_row(samples, depth)
    data = b"\x89PNG\r\n\x1a\n"
    data += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, ctype, 0, 0, 1 if interlace else 0))
    if palette:
        data += chunk(b"PLTE", bytes(c for entry in palette for c in entry))
    if trns is not None:
        data += chunk(b"tRNS", trns)
    data += chunk(b"IDAT", zlib.compress(bytes(raw)))
    data += chunk(b"IEND", b"")
    return data


def png_case(name, width, height, ctype, depth, trns_kind=None, interlace=False):
    top = (1 << depth) - 1
    channels = CHANNELS[ctype]
    palette = None
    trns = None
    if ctype == 3:
        palette = [(rng.randrange(256), rng.randrange(256), rng.randrange(256)) for _ in range(1 << depth)]
        pixels = [[(rng.randrange(len(palette)),) for _ in range(width)] for _ in range(height)]
        if trns_kind:
            trns = bytes(rng.randrange(256) for _ in range(len(palette) - 1))
    else:
        pixels = [[tuple(rng.randrange(top + 1) for _ in range(channels)) for _ in range(width)] for _ in range(height)]
        if trns_kind and ctype == 0:
            level = pixels[0][0][0]
            trns = struct.pack(">H", level)
        if trns_kind and ctype == 2:
            trns = struct.pack(">HHH", *pixels[0][0])
    data = encode_png(width, height, ctype, depth, pixels, palette, trns, interlace)
    file = name + ".png"
    with open(os.path.join(out, file), "wb") as f:
        f.write(data)
    if depth == 16:
        def s(v):
            return (v * 255 + 32767) // 65535
        bgra = bytearray()
        for row in pixels:
            for p in row:
                if ctype == 0:
                    g = s(p[0])
                    bgra += bytes((g, g, g, 0 if trns is not None and p[0] == pixels[0][0][0] else 255))
                elif ctype == 4:
                    g = s(p[0])
                    bgra += bytes((g, g, g, s(p[1])))
                elif ctype == 2:
                    bgra += bytes((s(p[2]), s(p[1]), s(p[0]), 255))
                else:
                    bgra += bytes((s(p[2]), s(p[1]), s(p[0]), s(p[3])))
        save_expected(name, width, height, bgra, 1, file)
        return
    if ctype == 0 and depth < 8 and trns is not None:
        # Pillow compares the tRNS level with the scaled grey, so it never matches below 8 bits;
        # by the PNG rules the level is in the file's own depth.
        bgra = bytearray()
        for row in pixels:
            for (v,) in row:
                g = v * 255 // top
                bgra += bytes((g, g, g, 0 if v == pixels[0][0][0] else 255))
        save_expected(name, width, height, bgra, 0, file)
        return
    im = Image.open(io.BytesIO(data))
    if ctype == 2:
        # RGB keeps alpha 255 even with a tRNS colour: that is the decoder's documented form.
        rgba = Image.frombytes("RGB", im.size, im.convert("RGB").tobytes()).convert("RGBA")
    else:
        rgba = im.convert("RGBA")
    save_expected(name, width, height, rgba_to_bgra(rgba.tobytes()), 0, file)


for ctype, depths in ((0, (1, 2, 4, 8, 16)), (2, (8, 16)), (3, (1, 2, 4, 8)), (4, (8, 16)), (6, (8, 16))):
    for depth in depths:
        for interlace in (False, True):
            png_case("png_c%d_d%d%s" % (ctype, depth, "_i" if interlace else ""), 13, 9, ctype, depth, None, interlace)
        if ctype in (0, 2, 3) and depth != 16:
            png_case("png_c%d_d%d_trns" % (ctype, depth), 11, 7, ctype, depth, True, depth == 8)


# ---------------- TGA ----------------
def tga_header(image_type, width, height, depth, descriptor, cmap_len=0, cmap_bits=0, id_len=0):
    return struct.pack("<BBBHHBHHHHBB", id_len, 1 if cmap_len else 0, image_type, 0, cmap_len, cmap_bits,
                       0, 0, width, height, depth, descriptor)


def rle_encode(values):
    """values: list of bytes objects (one pixel each); emits both run and raw packets."""
    outb = bytearray()
    i = 0
    while i < len(values):
        run = 1
        while i + run < len(values) and run < 128 and values[i + run] == values[i]:
            run += 1
        if run > 1:
            outb.append(0x80 | (run - 1))
            outb += values[i]
            i += run
        else:
            raw = 1
            while i + raw < len(values) and raw < 128 and values[i + raw] != values[i + raw - 1]:
                raw += 1
            outb.append(raw - 1)
            for v in values[i:i + raw]:
                outb += v
            i += raw
    return bytes(outb)


def tga_case(name, depth, rle=False, top_down=True, mapped=False, cmap_bits=24):
    width, height = 9, 6
    # Pixels with runs, so that run packets occur.
    if mapped:
        pal = [bytes((rng.randrange(256), rng.randrange(256), rng.randrange(256)) +
                     ((rng.randrange(256),) if cmap_bits == 32 else ())) for _ in range(20)]
        idx = [rng.randrange(20) if (i // 3) % 2 else 5 for i in range(width * height)]
        stored = [bytes((v,)) for v in idx]
        bgra_of = [p[:3] + (p[3:4] if cmap_bits == 32 else b"\xff") for p in pal]
        rows = [b"".join(bgra_of[idx[y * width + x]] for x in range(width)) for y in range(height)]
        header = tga_header(9 if rle else 1, width, height, 8, 0x20 if top_down else 0, 20, cmap_bits, 3)
        body = b"abc" + b"".join(pal)
    else:
        stored, rows_px = [], []
        for i in range(width * height):
            if (i // 4) % 2 == 0 and i:
                stored.append(stored[-1])
                rows_px.append(rows_px[-1])
                continue
            if depth == 32:
                p = bytes(rng.randrange(256) for _ in range(4))
                e = p
            elif depth == 24:
                p = bytes(rng.randrange(256) for _ in range(3))
                e = p + b"\xff"
            elif depth == 16:
                c = rng.choice((0x8000, 0x7FFF, rng.randrange(65536)))
                p = struct.pack("<H", c)
                e = bytes(((c & 31) << 3, ((c >> 5) & 31) << 3, ((c >> 10) & 31) << 3, 128 if c & 0x8000 else 0))
            else:
                g = rng.randrange(256)
                p = bytes((g,))
                e = bytes((g, g, g, 255))
            stored.append(p)
            rows_px.append(e)
        rows = [b"".join(rows_px[y * width:(y + 1) * width]) for y in range(height)]
        image_type = (3 if depth == 8 else 2) | (8 if rle else 0)
        header = tga_header(image_type, width, height, depth, 0x20 if top_down else 0)
        body = b""
    if not top_down:
        # Rows are stored bottom row first; the decoder must put them back upright.
        order = list(range(height))[::-1]
        stored = [v for y in order for v in stored[y * width:(y + 1) * width]]
    data = header + body + (rle_encode(stored) if rle else b"".join(stored))
    file = name + ".tga"
    with open(os.path.join(out, file), "wb") as f:
        f.write(data)
    save_expected(name, width, height, b"".join(rows), 0, file)


for depth in (8, 16, 24, 32):
    tga_case("tga_%d" % depth, depth)
    tga_case("tga_%d_rle" % depth, depth, rle=True)
    tga_case("tga_%d_bottom" % depth, depth, top_down=False)
tga_case("tga_mapped24", 8, mapped=True)
tga_case("tga_mapped32_rle_bottom", 8, rle=True, top_down=False, mapped=True, cmap_bits=32)


# ---------------- JPEG (cjpeg / djpeg) ----------------
def jpeg_case(name, grey):
    width, height = 21, 14
    im = Image.new("L" if grey else "RGB", (width, height))
    im.putdata([rng.randrange(256) if grey else (rng.randrange(256), x * 12 % 256, 90)
                for x in range(width * height)])
    source = os.path.join(out, name + (".pgm" if grey else ".ppm"))
    im.save(source)
    file = name + ".jpg"
    subprocess.run(["cjpeg", "-quality", "85", "-outfile", os.path.join(out, file), source], check=True)
    decoded = subprocess.run(["djpeg", "-pnm", os.path.join(out, file)], check=True, capture_output=True).stdout
    rgba = Image.open(io.BytesIO(decoded)).convert("RGBA")
    save_expected(name, width, height, rgba_to_bgra(rgba.tobytes()), 0, file)
    return os.path.join(out, file)


have_cjpeg = subprocess.run(["sh", "-c", "command -v cjpeg && command -v djpeg"], capture_output=True).returncode == 0
if have_cjpeg:
    colour_jpeg = jpeg_case("jpeg_colour", False)
    jpeg_case("jpeg_grey", True)


# ---------------- YIMG ----------------
def yimg_header(width, height, frame_rows, kind, data_size, alpha_size):
    return b"YIMG" + struct.pack("<iiiiiiii", width, height, frame_rows, kind, data_size, alpha_size, -1, -1)


def yimg_lossless():
    width, height = 7, 5
    px = bytes(rng.randrange(256) for _ in range(width * height * 4))
    packed = zlib.compress(px)
    with open(os.path.join(out, "yimg_kind0.yimg"), "wb") as f:
        f.write(yimg_header(width, height, 0, 0, len(packed), 0) + packed)
    save_expected("yimg_kind0", width, height, px, 0, "yimg_kind0.yimg")


def yimg_jpeg(name, frames):
    """Kind 1 when frames is 0, else kind 2: a strip of square frames with first-frame alpha deltas."""
    if frames == 0:
        width, height = 21, 14
    else:
        width, height = 6, 6 * frames
    im = Image.new("RGB", (width, height))
    im.putdata([(x * 5 % 256, 40, 200 - x % 150) for x in range(width * height)])
    buf = io.BytesIO()
    im.save(buf, "JPEG", quality=90)
    jpeg = buf.getvalue()
    rgb = Image.open(io.BytesIO(jpeg)).convert("RGB").tobytes()
    if frames == 0:
        data = yimg_header(width, height, 0, 1, 0, 0) + jpeg
        alpha = [255] * (width * height)
    else:
        n = width * width
        first = [rng.randrange(256) for _ in range(n)]
        # Every other frame equals the first, so its stored deltas are all 128.
        alpha = [first[i % n] if (i // n) % 2 == 0 else rng.randrange(256) for i in range(width * height)]
        stored = [a if i < n else (a - first[i % n] + 128) % 256 for i, a in enumerate(alpha)]
        packed = zlib.compress(bytes(stored))
        data = yimg_header(width, height, width, 2, len(jpeg), len(packed)) + jpeg + packed
    with open(os.path.join(out, name + ".yimg"), "wb") as f:
        f.write(data)
    bgra = bytearray()
    for i in range(width * height):
        bgra += bytes((rgb[3 * i + 2], rgb[3 * i + 1], rgb[3 * i], alpha[i]))
    # libjpeg-turbo under Pillow and under the decoder: the same library, so the same pixels.
    save_expected(name, width, height, bgra, 0, name + ".yimg")


yimg_lossless()
yimg_jpeg("yimg_kind1", 0)
yimg_jpeg("yimg_kind2_strip51", 51)

with open(os.path.join(out, "manifest"), "w") as f:
    f.write("\n".join(manifest) + "\n")
