"""Picture fixtures made by the tests themselves: PNG files in every colour
type written byte by byte, JPEG files made with cjpeg, and the pixels each
should show on a white page."""

import struct
import subprocess
import zlib


def pattern(x, y, w, h):
    """The test picture: smooth gradients (kind to JPEG) with an alpha ramp."""
    r = x * 255 // max(1, w - 1)
    g = y * 255 // max(1, h - 1)
    b = (x + y) * 255 // max(1, w + h - 2)
    a = 255 - (x * 255 // max(1, w - 1))
    return r, g, b, a


def _chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


PALETTE = [(i * 16, 255 - i * 16, (i * 48) % 256) for i in range(16)]


def _samples(mode, w, h, x, y):
    r, g, b, a = pattern(x, y, w, h)
    if mode in ("rgb", "interlaced", "rgb-trns"):
        return [r, g, b]
    if mode == "rgba":
        return [r, g, b, a]
    if mode == "rgb16":
        return [r * 257, g * 257, b * 257]
    if mode == "gray":
        return [g]
    if mode == "graya":
        return [g, a]
    if mode in ("palette", "palette-trns"):
        return [(x // 3 + y // 3) % 16]
    raise ValueError(mode)


def expected(mode, w, h):
    """Rows of (r, g, b) that the picture shows when drawn on white."""
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            r, g, b, a = pattern(x, y, w, h)
            if mode in ("gray", "graya"):
                r = b = g
            if mode in ("palette", "palette-trns"):
                r, g, b = PALETTE[(x // 3 + y // 3) % 16]
                a = 0 if mode == "palette-trns" and (x // 3 + y // 3) % 16 == 0 else 255
            if mode == "rgb-trns":
                a = 0 if (r, g, b) == pattern(0, 0, w, h)[:3] else 255
            if mode not in ("rgba", "graya", "palette-trns", "rgb-trns"):
                a = 255
            row.append(tuple((c * a + 255 * (255 - a) + 127) // 255 for c in (r, g, b)))
        rows.append(row)
    return rows


def _row_bytes(mode, w, h, y, xs):
    depth16 = mode == "rgb16"
    out = bytearray()
    for x in xs:
        for s in _samples(mode, w, h, x, y):
            out += struct.pack(">H", s) if depth16 else bytes([s])
    return bytes(out)


def png(mode, w, h):
    """A PNG file of the test picture in the given colour type."""
    colour_type = {"rgb": 2, "interlaced": 2, "rgb-trns": 2, "rgb16": 2, "rgba": 6, "gray": 0, "graya": 4,
                   "palette": 3, "palette-trns": 3}[mode]
    depth = 16 if mode == "rgb16" else 8
    interlace = 1 if mode == "interlaced" else 0
    out = b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, depth, colour_type, 0, 0, interlace))
    if colour_type == 3:
        out += _chunk(b"PLTE", bytes(c for rgb in PALETTE for c in rgb))
        if mode == "palette-trns":
            out += _chunk(b"tRNS", b"\x00")
    if mode == "rgb-trns":
        r, g, b, _ = pattern(0, 0, w, h)
        out += _chunk(b"tRNS", struct.pack(">HHH", r, g, b))
    raw = bytearray()
    if interlace:
        passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]
        for x0, y0, dx, dy in passes:
            xs = list(range(x0, w, dx))
            if not xs:
                continue
            for y in range(y0, h, dy):
                raw += b"\x00" + _row_bytes(mode, w, h, y, xs)
    else:
        for y in range(h):
            raw += b"\x00" + _row_bytes(mode, w, h, y, range(w))
    out += _chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    return out + _chunk(b"IEND", b"")


def jpeg(mode, w, h, *options):
    """A JPEG file of the test picture made by cjpeg ("rgb" or "gray")."""
    if mode == "gray":
        header = b"P5 %d %d 255\n" % (w, h)
        body = bytes(pattern(x, y, w, h)[1] for y in range(h) for x in range(w))
    else:
        header = b"P6 %d %d 255\n" % (w, h)
        body = bytes(c for y in range(h) for x in range(w) for c in pattern(x, y, w, h)[:3])
    result = subprocess.run(["cjpeg", "-quality", "95", *options], input=header + body, capture_output=True, check=True)
    return result.stdout


def cp1252_lines(width=20):
    """Every character that Windows-1252 has above 127, in lines (no-break
    space and soft hyphen left out: text extraction changes them)."""
    chars = "".join(bytes([b]).decode("cp1252") for b in range(128, 256)
                    if b not in (0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xA0, 0xAD))
    return [chars[i:i + width] for i in range(0, len(chars), width)]


def flipped(data, flips):
    """data with the bits of the given (offset, mask) pairs inverted."""
    out = bytearray(data)
    for offset, mask in flips:
        if offset < len(out):
            out[offset] ^= mask
    return bytes(out)


def random_flips(seed, count, within):
    """count random (offset, mask) pairs below offset `within`, from a seed."""
    import random
    rng = random.Random(seed)
    return [(rng.randrange(within), 1 << rng.randrange(8)) for _ in range(count)]
