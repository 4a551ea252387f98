#!/usr/bin/env python3
"""Draws the program's icon, an open eye on a dark tile, as SVG and as 16 and 32 pixel PNGs,
and as a Windows icon file with both sizes at 8 bits per pixel.

Run from anywhere; writes into hicolor/ and tarnweld.ico beside this script. Needs only the
standard library.
"""
import math
import struct
import zlib
from pathlib import Path

HERE = Path(__file__).resolve().parent

# The motif in a unit square, y downwards.
TILE = {"inset": 0.02, "radius": 0.22, "color": (0x1d, 0x35, 0x57)}
EYE_LEFT, EYE_RIGHT, EYE_TOP, EYE_BOTTOM = 0.07, 0.93, 0.24, 0.76
WHITE = (0xf1, 0xfa, 0xee)
IRIS = {"center": (0.5, 0.5), "radius": 0.2, "color": (0x2a, 0x9d, 0x8f)}
PUPIL = {"center": (0.5, 0.5), "radius": 0.09, "color": (0x0b, 0x13, 0x2b)}
GLINT = {"center": (0.43, 0.43), "radius": 0.045, "color": (0xff, 0xff, 0xff)}


def eye_arc():
    """Radius and centre heights of the two circles whose overlap is the eye."""
    half_width = (EYE_RIGHT - EYE_LEFT) / 2
    sagitta = (EYE_BOTTOM - EYE_TOP) / 2
    radius = (half_width**2 + sagitta**2) / (2 * sagitta)
    return radius, EYE_TOP + radius, EYE_BOTTOM - radius


def in_tile(x, y):
    inset, r = TILE["inset"], TILE["radius"]
    lo, hi = inset + r, 1 - inset - r
    dx = max(lo - x, 0, x - hi)
    dy = max(lo - y, 0, y - hi)
    return dx * dx + dy * dy <= r * r and inset <= x <= 1 - inset and inset <= y <= 1 - inset


def in_circle(x, y, shape):
    cx, cy = shape["center"]
    return (x - cx) ** 2 + (y - cy) ** 2 <= shape["radius"] ** 2


def in_eye(x, y):
    radius, lower_center, upper_center = eye_arc()
    return (x - 0.5) ** 2 + (y - lower_center) ** 2 <= radius**2 and (x - 0.5) ** 2 + (
        y - upper_center
    ) ** 2 <= radius**2


def color_at(x, y):
    """Colour and coverage (0 or 1) of one sample."""
    if not in_tile(x, y):
        return None
    if in_eye(x, y):
        for shape in (GLINT, PUPIL, IRIS):
            if in_circle(x, y, shape):
                return shape["color"]
        return WHITE
    return TILE["color"]


def render(size, samples=8):
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(samples):
                for sx in range(samples):
                    c = color_at((px + (sx + 0.5) / samples) / size, (py + (sy + 0.5) / samples) / size)
                    if c is not None:
                        r, g, b, covered = r + c[0], g + c[1], b + c[2], covered + 1
            if covered:
                row += bytes((round(r / covered), round(g / covered), round(b / covered),
                              round(255 * covered / samples**2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def write_png(path, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    size = len(rows)
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    raw = b"".join(b"\x00" + row for row in rows)
    path.write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                     chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def palette_of(images):
    """At most 256 colours for the opaque pixels of all images: channels are cut to fewer bits
    until the colours fit. Returns the palette and a function from a colour to its index."""
    for bits in range(8, 0, -1):
        def cut(c, shift=8 - bits):
            return tuple((v >> shift) << shift for v in c[:3])
        colours = sorted({cut(row[i:i + 4]) for rows in images for row in rows
                          for i in range(0, len(row), 4) if row[i + 3] >= 128})
        if len(colours) <= 256:
            index = {c: n for n, c in enumerate(colours)}
            return colours, lambda c: index[cut(c)]
    raise ValueError("no palette fits")


def write_ico(path, images):
    """One 8-bit image per size, with a 1-bit mask: a pixel at least half covered is opaque."""
    palette, index_of = palette_of(images)
    table = b"".join(bytes((b, g, r, 0)) for r, g, b in palette) + bytes(4 * (256 - len(palette)))
    entries, bodies = [], []
    offset = 6 + 16 * len(images)
    for rows in images:
        size = len(rows)
        colour_stride = (size + 3) // 4 * 4
        mask_stride = ((size + 31) // 32) * 4
        pixels, mask = bytearray(), bytearray()
        for row in reversed(rows):  # bottom-up, as bitmaps are stored
            line = bytearray(colour_stride)
            bits = bytearray(mask_stride)
            for x in range(size):
                pixel = row[4 * x:4 * x + 4]
                if pixel[3] >= 128:
                    line[x] = index_of(pixel)
                else:
                    bits[x // 8] |= 0x80 >> (x % 8)
            pixels += line
            mask += bits
        header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 8, 0, len(pixels) + len(mask),
                             0, 0, 256, 0)
        body = header + table + bytes(pixels) + bytes(mask)
        entries.append(struct.pack("<BBBBHHII", size, size, 0, 0, 1, 8, len(body), offset))
        bodies.append(body)
        offset += len(body)
    path.write_bytes(struct.pack("<HHH", 0, 1, len(images)) + b"".join(entries) + b"".join(bodies))


def hex_color(c):
    return "#%02x%02x%02x" % c


def svg():
    s = 32
    inset, r = TILE["inset"] * s, TILE["radius"] * s
    radius = eye_arc()[0] * s
    circles = "".join(
        f'  <circle cx="{shape["center"][0] * s:g}" cy="{shape["center"][1] * s:g}" '
        f'r="{shape["radius"] * s:g}" fill="{hex_color(shape["color"])}"/>\n'
        for shape in (IRIS, PUPIL, GLINT))
    return (
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{s}" height="{s}" viewBox="0 0 {s} {s}" stroke="none">\n'
        f'  <rect x="{inset:g}" y="{inset:g}" width="{s - 2 * inset:g}" height="{s - 2 * inset:g}" '
        f'rx="{r:g}" fill="{hex_color(TILE["color"])}"/>\n'
        f'  <path d="M {EYE_LEFT * s:g},{s / 2:g} A {radius:.4f} {radius:.4f} 0 0 1 '
        f'{EYE_RIGHT * s:g},{s / 2:g} A {radius:.4f} {radius:.4f} 0 0 1 {EYE_LEFT * s:g},{s / 2:g} Z" '
        f'fill="{hex_color(WHITE)}"/>\n'
        f"{circles}</svg>\n")


def main():
    images = {size: render(size) for size in (16, 32)}
    for size, rows in images.items():
        write_png(HERE / f"hicolor/{size}x{size}/apps/tarnweld.png", rows)
    write_ico(HERE / "tarnweld.ico", [images[16], images[32]])
    (HERE / "hicolor/scalable/apps/tarnweld.svg").write_text(svg())


if __name__ == "__main__":
    main()
