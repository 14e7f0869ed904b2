#!/usr/bin/env python3
"""Writes the palettes that ship with Vortaxa (palettes/*.pal) and a strip of
each for the README (docs/palettes/*.png).

A palette file is text: one colour a line, decimal red, green and blue. Each
palette here is 48 colours blended between a few stops and back to the first:
few, so that the low iteration counts of most pixels already run through every
stop, and cyclic, so that the program's cycling through the table has no seam.
The strips repeat each colour so that they are as wide as a picture.

    scripts/make-palettes.py           # writes both
    scripts/make-palettes.py --check   # fails when a written file differs
"""
import struct
import sys
import zlib
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
COUNT = 48
STRIP_HEIGHT = 16
STRIP_REPEAT = 5  # pixels a colour

# name: colour stops, spread evenly around the cycle
PALETTES = {
    "ember": [(0, 0, 0), (120, 10, 0), (230, 80, 0), (255, 200, 40), (255, 255, 220)],
    "ocean": [(0, 10, 40), (0, 70, 140), (20, 170, 200), (200, 245, 255), (10, 40, 90)],
    "aurora": [(10, 0, 40), (30, 180, 120), (140, 255, 160), (90, 40, 200), (220, 100, 255)],
    "grey": [(0, 0, 0), (255, 255, 255)],
    "candy": [(255, 80, 150), (255, 220, 80), (80, 220, 255), (160, 90, 255)],
}


def colours(stops):
    out = []
    for i in range(COUNT):
        position = i * len(stops) / COUNT
        k = int(position)
        t = position - k
        a, b = stops[k], stops[(k + 1) % len(stops)]
        out.append(tuple(round(a[c] + (b[c] - a[c]) * t) for c in range(3)))
    return out


def palette_text(table):
    return "".join(f"{r} {g} {b}\n" for r, g, b in table).encode("ascii")


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def strip_png(table):
    row = b"\0" + b"".join(bytes(c) * STRIP_REPEAT for c in table)
    header = struct.pack(">IIBBBBB", COUNT * STRIP_REPEAT, STRIP_HEIGHT, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header) +
            png_chunk(b"IDAT", zlib.compress(row * STRIP_HEIGHT, 9)) + png_chunk(b"IEND", b""))


def main():
    check = "--check" in sys.argv[1:]
    stale = []
    for name, stops in PALETTES.items():
        table = colours(stops)
        for path, data in ((ROOT / "palettes" / f"{name}.pal", palette_text(table)),
                           (ROOT / "docs" / "palettes" / f"{name}.png", strip_png(table))):
            if check:
                if not path.exists() or path.read_bytes() != data:
                    stale.append(str(path.relative_to(ROOT)))
            else:
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(data)
    if stale:
        print("out of date, run scripts/make-palettes.py:", *stale, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
