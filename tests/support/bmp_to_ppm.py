#!/usr/bin/env python3
"""Writes the pixels of a 24-bit picture file as a binary PPM (to standard
output, or to the second argument).

The picture file's header counts the pixels but not the trailer behind them;
some ImageMagick versions refuse such a file, so the tests read it here, by
the pixel offset, as the program's own reader does. Exits 1 with a message on
anything that is not a complete uncompressed 24-bit bitmap: a comparison must
never go on with nothing.
"""
import struct
import sys

FILE_HEADER_BYTES = 14
INFO_HEADER_BYTES = 40


def fail(message):
    sys.stderr.write(f"bmp_to_ppm: {message}\n")
    sys.exit(1)


def decode(data, name):
    if len(data) < FILE_HEADER_BYTES + INFO_HEADER_BYTES or data[:2] != b"BM":
        fail(f"{name}: not a bitmap")
    (offset,) = struct.unpack_from("<I", data, 10)
    header_size, width, height, planes, bits, compression = struct.unpack_from("<IiiHHI", data, 14)
    if header_size < INFO_HEADER_BYTES or planes != 1 or bits != 24 or compression != 0:
        fail(f"{name}: not an uncompressed 24-bit bitmap")
    if width <= 0 or height == 0:
        fail(f"{name}: size {width}x{height}")
    bottom_up = height > 0
    height = abs(height)
    row_bytes = (width * 3 + 3) & ~3
    if offset + row_bytes * height > len(data):
        fail(f"{name}: the pixels end past the file ({len(data)} bytes)")
    rows = []
    for y in range(height):
        start = offset + row_bytes * y
        bgr = data[start:start + width * 3]
        rgb = bytearray(len(bgr))
        rgb[0::3], rgb[1::3], rgb[2::3] = bgr[2::3], bgr[1::3], bgr[0::3]
        rows.append(bytes(rgb))
    if bottom_up:
        rows.reverse()
    return b"P6\n%d %d\n255\n" % (width, height) + b"".join(rows)


def main():
    if len(sys.argv) not in (2, 3):
        fail("usage: bmp_to_ppm.py IN.bmp [OUT.ppm]")
    try:
        with open(sys.argv[1], "rb") as f:
            data = f.read()
    except OSError as e:
        fail(f"{sys.argv[1]}: {e.strerror}")
    ppm = decode(data, sys.argv[1])
    if len(sys.argv) == 3:
        with open(sys.argv[2], "wb") as f:
            f.write(ppm)
    else:
        sys.stdout.buffer.write(ppm)


if __name__ == "__main__":
    main()
