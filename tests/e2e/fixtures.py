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


def png_bomb(w, h, interlace=0, data_bytes=300000):
    """A small PNG whose header claims a huge grey picture but whose data
    holds only data_bytes of zeros (a few hundred bytes compressed)."""
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, interlace))
            + _chunk(b"IDAT", zlib.compress(bytes(data_bytes), 9)) + _chunk(b"IEND", b""))


def jpeg_stray_bytes(mode, w, h):
    """A whole JPEG with two stray bytes before its end marker: libjpeg
    warns about extraneous data, yet every pixel is there."""
    data = jpeg(mode, w, h)
    assert data.endswith(b"\xff\xd9")
    return data[:-2] + b"\x12\x34" + data[-2:]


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


def minimal_ttf(name="MiniSans", composed=False, characters=None):
    """A small valid TrueType font: a square glyph for every ASCII letter
    and digit (or for each of the characters given), a (3, 1) format 4
    character map, embedding allowed. With
    composed, some letters are made of other glyphs: A of a glyph made of a
    glyph that no character has (two levels down), B of C's glyph (one
    level), D of a glyph made of E's glyph (two levels, but E has it)."""
    chars = sorted(ord(c) for c in (characters or "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"))

    def square(width):
        header = struct.pack(">hhhhh", 1, 50, 0, width - 50, 700)
        end_points = struct.pack(">H", 3)
        instructions = struct.pack(">H", 0)
        flags = bytes([1, 1, 1, 1])
        xs = struct.pack(">hhhh", 50, width - 100, 0, -(width - 100))
        ys = struct.pack(">hhhh", 0, 0, 700, 0)
        glyph = header + end_points + instructions + flags + xs + ys
        return glyph + b"\0" * (len(glyph) % 2)

    def composite(parts):
        body = b""
        for i, part in enumerate(parts):
            flags = 0x0002 | (0x0020 if i + 1 < len(parts) else 0)  # x/y offsets; more to come
            body += struct.pack(">HHbb", flags, part, 0, 0)
        glyph = struct.pack(">hhhhh", -1, 50, 0, 450, 700) + body
        return glyph + b"\0" * (len(glyph) % 2)

    glyphs = [square(500)] + [square(400 + 10 * (i % 20)) for i in range(len(chars))]
    if composed:
        glyph_of = {chr(c): i + 1 for i, c in enumerate(chars)}
        hidden = len(glyphs)
        glyphs += [square(300), composite([hidden]), composite([glyph_of["E"]])]
        glyphs[glyph_of["A"]] = composite([hidden + 1])
        glyphs[glyph_of["B"]] = composite([glyph_of["C"]])
        glyphs[glyph_of["D"]] = composite([hidden + 2])
    num_glyphs = len(glyphs)  # glyph 0 is .notdef
    glyf = b"".join(glyphs)
    offsets = [0]
    for g in glyphs:
        offsets.append(offsets[-1] + len(g))
    loca = b"".join(struct.pack(">H", o // 2) for o in offsets)
    hmtx = b"".join(struct.pack(">Hh", 500 if i == 0 else 400 + 10 * ((i - 1) % 20), 50) for i in range(num_glyphs))
    head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x00010000, 0x00010000, 0, 0x5F0F3CF5, 0x000B, 1000, 0, 0,
                       0, 0, 1000, 700, 0, 8, 2, 0, 0)
    hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x00010000, 800, -200, 0, 1000, 0, 0, 1000, 1, 0, 0, 0, 0, 0, 0, 0,
                       num_glyphs)
    maxp = struct.pack(">IH", 0x00005000, num_glyphs)
    os2 = struct.pack(">HhHHHhhhhhhhhhhh", 1, 500, 400, 5, 0, 650, 600, 0, 75, 650, 600, 0, 350, 50, 250, 0x0800)
    os2 += bytes(10) + bytes(16) + b"NONE" + struct.pack(">HHH", 0x40, 0x20, 0x7A)
    os2 += struct.pack(">hhhHH", 800, -200, 0, 1000, 200) + struct.pack(">II", 1, 0)
    # cmap: one segment per character, then the closing 0xFFFF segment.
    segs = [(c, c, (i + 1 - c) & 0xFFFF) for i, c in enumerate(chars)] + [(0xFFFF, 0xFFFF, 1)]
    seg_count = len(segs)
    sub = struct.pack(">HHHHHHH", 4, 16 + 8 * seg_count, 0, seg_count * 2, 0, 0, 0)
    sub += b"".join(struct.pack(">H", e) for _, e, _ in segs) + b"\0\0"
    sub += b"".join(struct.pack(">H", s) for s, _, _ in segs)
    sub += b"".join(struct.pack(">H", d) for _, _, d in segs)
    sub += b"".join(struct.pack(">H", 0) for _ in segs)
    cmap = struct.pack(">HHHHI", 0, 1, 3, 1, 12) + sub
    strings = [(1, 0, 0, 6, name.encode()), (1, 0, 0, 2, b"Regular"), (1, 0, 0, 1, name.encode()),
               (1, 0, 0, 4, name.encode())]
    records, data = b"", b""
    for platform, encoding, language, name_id, text in strings:
        records += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(text), len(data))
        data += text
    name_table = struct.pack(">HHH", 0, len(strings), 6 + 12 * len(strings)) + records + data
    post = struct.pack(">IIhhIIIII", 0x00030000, 0, -100, 50, 0, 0, 0, 0, 0)
    tables = {b"OS/2": os2, b"cmap": cmap, b"glyf": glyf, b"head": head, b"hhea": hhea, b"hmtx": hmtx,
              b"loca": loca, b"maxp": maxp, b"name": name_table, b"post": post}
    out = struct.pack(">IHHHH", 0x00010000, len(tables), 128, 3, len(tables) * 16 - 128)
    offset = 12 + 16 * len(tables)
    body = b""
    for tag in sorted(tables):
        data = tables[tag]
        padded = data + b"\0" * (-len(data) % 4)
        checksum = sum(struct.unpack(">%dI" % (len(padded) // 4), padded)) & 0xFFFFFFFF
        out += tag + struct.pack(">III", checksum, offset + len(body), len(data))
        body += padded
    return out + body


def collection(*fonts):
    """A TrueType collection (.ttc) of the given font files' bytes, each face
    after the header, its tables' offsets moved by where it starts."""
    header_size = 12 + 4 * len(fonts)
    starts, body = [], b""
    for font in fonts:
        start = header_size + len(body)
        starts.append(start)
        num_tables = struct.unpack(">H", font[4:6])[0]
        moved = bytearray(font)
        for i in range(num_tables):
            entry = 12 + 16 * i
            offset = struct.unpack(">I", font[entry + 8:entry + 12])[0]
            moved[entry + 8:entry + 12] = struct.pack(">I", offset + start)
        body += bytes(moved) + b"\0" * (-len(moved) % 4)
    return b"ttcf" + struct.pack(">HHI", 1, 0, len(fonts)) + b"".join(struct.pack(">I", s) for s in starts) + body
