#!/usr/bin/env python3
"""Draws the program's button bitmap and icon; the outputs are committed.

    python3 resources/make_images.py   (writes resources/buttons.bmp and resources/vortaxa.ico)

The button bitmap is 64x16 at 4 bits a pixel: four 16x16 images (select zoom
area, zoom out, zoom previous, display off) on the 0xC0C0C0 grey that the
toolbar maps to the button face colour.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

# The 16 colours of the classic VGA palette, as (r, g, b).
VGA = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, GREY, DARK, BLUE, WHITE, RED, NAVY = 0, 7, 8, 12, 15, 9, 4


def blank(width, height, colour):
    return [[colour] * width for _ in range(height)]


def line(img, x0, y0, x1, y1, colour, ox=0):
    steps = max(abs(x1 - x0), abs(y1 - y0))
    for i in range(steps + 1):
        x = x0 + (x1 - x0) * i // max(steps, 1)
        y = y0 + (y1 - y0) * i // max(steps, 1)
        img[y][x + ox] = colour


def select_image(img, ox):
    # A dashed selection frame with a solid corner handle.
    for i in range(2, 14):
        if i % 3 != 1:
            img[2][ox + i] = BLACK
            img[13][ox + i] = BLACK
            img[i][ox + 2] = BLACK
            img[i][ox + 13] = BLACK
    for y in range(11, 15):
        for x in range(11, 15):
            img[y][ox + x] = BLUE


def magnifier(img, ox):
    for y in range(16):
        for x in range(16):
            d = (x - 6) ** 2 + (y - 6) ** 2
            if 16 <= d <= 30:
                img[y][ox + x] = BLACK
            elif d < 16:
                img[y][ox + x] = WHITE
    for i in range(4):
        line(img, 10 + i, 10 + i, 10 + i, 11 + i, DARK, ox)
        line(img, 11 + i, 10 + i, 11 + i, 10 + i, BLACK, ox)


def zoom_out_image(img, ox):
    magnifier(img, ox)
    line(img, 4, 6, 8, 6, BLACK, ox)


def previous_image(img, ox):
    # A left arrow: back to the earlier view.
    for x in range(5, 14):
        img[7][ox + x] = NAVY
        img[8][ox + x] = NAVY
    for i in range(5):
        line(img, 2 + i, 7 - i, 2 + i, 8 + i, NAVY, ox)


def display_off_image(img, ox):
    # A dark screen on a stand with a red power mark.
    for y in range(2, 11):
        for x in range(1, 15):
            img[y][ox + x] = BLACK if (y in (2, 10) or x in (1, 14)) else DARK
    line(img, 7, 11, 8, 11, BLACK, ox)
    line(img, 4, 12, 11, 12, BLACK, ox)
    for y in range(4, 9):
        for x in range(5, 11):
            d = (x - 7.5) ** 2 + (y - 6.5) ** 2
            if 3 <= d <= 6.5 and not (y < 6 and 7 <= x <= 8):
                img[y][ox + x] = RED
    line(img, 7, 3, 7, 6, RED, ox)
    line(img, 8, 3, 8, 6, RED, ox)


def bmp_4bpp(img):
    height, width = len(img), len(img[0])
    row_bytes = ((width * 4 + 31) // 32) * 4
    bits = b""
    for y in reversed(range(height)):
        row = bytearray(row_bytes)
        for x in range(width):
            row[x // 2] |= img[y][x] << (4 if x % 2 == 0 else 0)
        bits += bytes(row)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in VGA)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 4, 0, len(bits), 2835, 2835, 16, 0)
    offset = 14 + len(info) + len(palette)
    header = struct.pack("<2sIHHI", b"BM", offset + len(bits), 0, 0, offset)
    return header + info + palette + bits


def icon_pixels(size, colours):
    """A small escape-time picture: the index of the colour for each pixel."""
    img = []
    for row in range(size):
        line_ = []
        for col in range(size):
            cr = -2.1 + 2.8 * (col + 0.5) / size
            ci = 1.4 - 2.8 * (row + 0.5) / size
            zr = zi = 0.0
            n = 0
            while n < 48 and zr * zr + zi * zi <= 4.0:
                zr, zi = zr * zr - zi * zi + cr, 2 * zr * zi + ci
                n += 1
            line_.append(0 if n == 48 else 1 + n % (colours - 1))
        img.append(line_)
    return img


def icon_image(size, bpp):
    colours = 1 << bpp
    if bpp == 4:
        palette_rgb = VGA[:]
        palette_rgb[0] = (0, 0, 64)
    else:
        palette_rgb = [(0, 0, 64)] + [
            (min(255, 4 * i), min(255, 2 * i), max(0, 255 - 3 * i)) for i in range(1, 256)]
    pixels = icon_pixels(size, colours)
    row_bytes = ((size * bpp + 31) // 32) * 4
    xor = b""
    for y in reversed(range(size)):
        row = bytearray(row_bytes)
        for x in range(size):
            if bpp == 8:
                row[x] = pixels[y][x]
            else:
                row[x // 2] |= pixels[y][x] << (4 if x % 2 == 0 else 0)
        xor += bytes(row)
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # every pixel opaque
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0, len(xor) + len(mask), 0, 0,
                       colours, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette_rgb)
    return info + palette + xor + mask


def ico(images):
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries, data = b"", b""
    for size, bpp, blob in images:
        entries += struct.pack("<BBBBHHII", size, size, 16 if bpp == 4 else 0, 0, 1, bpp,
                               len(blob), offset + len(data))
        data += blob
    return header + entries + data


def main():
    buttons = blank(64, 16, GREY)
    for index, draw in enumerate([select_image, zoom_out_image, previous_image,
                                  display_off_image]):
        draw(buttons, 16 * index)
    with open(os.path.join(HERE, "buttons.bmp"), "wb") as f:
        f.write(bmp_4bpp(buttons))
    with open(os.path.join(HERE, "vortaxa.ico"), "wb") as f:
        f.write(ico([(16, 4, icon_image(16, 4)), (32, 8, icon_image(32, 8))]))


if __name__ == "__main__":
    main()
