#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Клетник developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes main_icon.ico: 32 x 32 pixels in 16 colours, a checkerboard of 8 x 8 squares of 4 x 4 pixels,
red and yellow, the top-left square red, fully opaque."""
import struct
import sys

# The standard 16-colour palette, as (red, green, blue).
PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
RED, YELLOW = 9, 11
SIZE, SQUARE = 32, 4


def colour_index(x, y):
    return RED if (x // SQUARE + y // SQUARE) % 2 == 0 else YELLOW


def main(path):
    rows = []
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        row = bytearray()
        for x in range(0, SIZE, 2):
            row.append(colour_index(x, y) << 4 | colour_index(x + 1, y))
        rows.append(bytes(row))
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    mask = bytes(SIZE * SIZE // 8)  # all zero: every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(b"".join(rows)) + len(mask), 0, 0, 16, 0)
    image = header + colours + b"".join(rows) + mask
    directory = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 22)
    with open(path, "wb") as out:
        out.write(directory + image)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "main_icon.ico")
