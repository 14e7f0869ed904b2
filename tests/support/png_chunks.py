#!/usr/bin/env python3
"""Prints the chunk types of a PNG file on one line, after checking every
chunk's CRC and that the IDAT chunks together form one valid zlib stream of
the size IHDR gives (8-bit RGB, one filter byte a row). Exit 1 with the
reason otherwise.
  png_chunks.py FILE"""
import struct
import sys
import zlib


def main(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: no PNG signature")
    pos, types, stream, size = 8, [], b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) != crc:
            sys.exit(f"{path}: bad CRC in {kind!r} at {pos}")
        if kind == b"IHDR":
            width, height = struct.unpack(">II", body[:8])
            size = height * (1 + 3 * width)
        if kind == b"IDAT":
            stream += body
        types.append(kind.decode("latin-1"))
        pos += 12 + length
    try:
        rows = zlib.decompress(stream)  # checks the Adler-32 too
    except zlib.error as error:
        sys.exit(f"{path}: image data: {error}")
    if size is None or len(rows) != size:
        sys.exit(f"{path}: {len(rows)} bytes of rows, IHDR wants {size}")
    print(" ".join(types))


if __name__ == "__main__":
    main(sys.argv[1])
