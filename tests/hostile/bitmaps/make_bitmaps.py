#!/usr/bin/env python3
"""make_bitmaps.py - writes the bitmap files of the hostile test modules.

    tests/hostile/bitmaps/make_bitmaps.py     # (re)writes tests/hostile/bitmaps/*.bmp

good.bmp is a valid 8 x 8 8-bit picture; every other file is wrong in one
way that a bitmap resource can be wrong (the resource compiler keeps the
bytes after the 14-byte file header as they are).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def info_header(width, height, bits, compression=0, image_size=None, colours=0, size=40):
    stride = (width * bits + 31) // 32 * 4 if width > 0 else 0
    body = stride * abs(height)
    header = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression,
                         body if image_size is None else image_size, 2835, 2835, colours, 0)
    return header + bytes(size - 40)


def write(name, dib):
    # BITMAPFILEHEADER: "BM", file size, reserved, offset to the pixels (not read by the host).
    data = b"BM" + struct.pack("<IHHI", 14 + len(dib), 0, 0, 14 + 40) + dib
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


palette = struct.pack("<4I", 0x000000, 0x46FD63, 0xC81E1E, 0x010101)
rows = bytes([1, 1, 2, 2, 1, 1, 2, 2]) * 8

write("good.bmp", info_header(8, 8, 8, colours=4) + palette + rows)
# A 12-byte OS/2 core header instead of the 40-byte one.
write("core_header.bmp", struct.pack("<IHHHH", 12, 8, 8, 1, 24) + bytes(8 * 24))
# 32 bits per pixel: a depth the modules' bitmaps never use.
write("depth32.bmp", info_header(8, 8, 32) + bytes(8 * 8 * 4))
# Run-length compressed.
write("rle8.bmp", info_header(8, 8, 8, compression=1, image_size=8, colours=4) + palette + bytes(8))
# The header's image size disagrees with its rows.
write("size_mismatch.bmp", info_header(8, 8, 8, image_size=1000, colours=4) + palette + rows)
# A size far beyond its data.
write("huge.bmp", info_header(100000, 100000, 8, image_size=0, colours=4) + palette + rows)
# 200 palette colours named, 4 given.
write("short_palette.bmp", info_header(8, 8, 8, colours=200) + palette)
# Pixels use colour 7 of a 4-colour palette.
write("index_beyond_palette.bmp", info_header(8, 8, 8, colours=4) + palette + bytes([7]) * 64)
# No pixels at all: width 0.
write("zero_width.bmp", info_header(0, 8, 8, colours=4) + palette)
