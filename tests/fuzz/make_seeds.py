#!/usr/bin/env python3
"""make_seeds.py - writes the hand-made seed inputs of the fuzz targets.

    tests/fuzz/make_seeds.py        # (re)writes tests/fuzz/corpus/*/seed-*

The module seeds are programs in the targets' move language (hud_fuzz.cpp,
gps_fuzz.cpp): every display mode and cue setting with every variable at one
edge value, or at a raw pattern, then frames. The flight seeds cover the
file format's features; the picture seeds are small valid bitmaps of each
accepted form, and the GPS dial's bitmap resources. The fuzzer's own finds
are merged in with `./run fuzz --merge`.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))


def write(target, name, data):
    d = os.path.join(HERE, "corpus", target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "seed-" + name), "wb") as f:
        f.write(data)


def raw(value):
    return bytes([0x40]) + struct.pack("<d", value)


def edge(index):
    return bytes([index])


HUD_TOKENS = 34  # kTokenCount in hud_fuzz.cpp; index 34 names a token in the next 4 bytes


def hud_seeds():
    set_value = lambda token_index, value: bytes([0, token_index]) + value
    click = lambda area: bytes([5, area, 0])
    frames = lambda n: bytes([7, n - 1])
    for mode in range(5):
        for cue in (0, 1):
            for edge_index in (0, 2, 6, 9, 10, 11, 14, 20, 35):
                program = b""
                if mode == 4:
                    program += click(1)
                else:
                    program += click(0) * mode
                program += click(2) * cue
                for t in range(HUD_TOKENS):
                    program += set_value(t, edge(edge_index))
                program += frames(2)
                write("hud_fuzz", f"mode{mode}-cue{cue}-edge{edge_index}", program)
    # A flight in mode 1 with plausible values, an approach in mode 2.
    flight = {0: 90.0, 1: -2.5, 2: 5.0, 3: 92.0, 4: 1.0, 10: 140.0, 11: 230.0, 12: -12.0, 13: 1500.0,
              14: 1.0, 16: 3.0, 17: 95.0, 18: 20.0, 26: 5000.0, 27: 0.0, 28: 12.5, 30: 150.0, 31: 2.0,
              32: 105.0, 33: 3000.0}
    for mode in (1, 2, 3):
        program = click(0) * mode + click(2)
        for t, v in flight.items():
            program += set_value(t, raw(v))
        program += frames(3) + bytes([2, 0xC1]) + raw(0)[1:5] + bytes([4])
        write("hud_fuzz", f"flight-mode{mode}", program)


def gps_seeds():
    set_value = lambda token_index, value: bytes([0, token_index]) + value
    for distance in (0.0, 0.001, -5.0, 18521.7592592593, 18428.5, 18446.0, 1e12, float("nan"), float("inf")):
        for bearing, heading in ((10.0, 350.0), (350.0, 10.0), (0.0, 359.5), (45.0, 45.0)):
            program = bytes([5, 1]) + struct.pack("<I", 7)  # standard routine 2
            program += set_value(0, raw(heading)) + set_value(1, raw(bearing)) + set_value(2, raw(distance))
            program += bytes([4, 4, 3, 1, 2, 1, 5, 6]) + struct.pack("<I", 0)  # updates, routine 7
            write("gps_fuzz", f"d{distance}-b{bearing}-h{heading}", program)


def flight_seeds():
    write("flight_fuzz", "names", b"pitch,bank,heading\n1,2,3\n4,,6\n")
    write("flight_fuzz", "tokens-crlf", b"# a comment\r\n0x4E, 0x50 ,0x343\r\n\r\n-1.5e3,2,\r\n,,7\r\n")
    write("flight_fuzz", "comments", b"  # lead\n\nairspeed,altitude\n  # inside\n120,1500\n121.5,1490\n")
    write("flight_fuzz", "bad-number", b"pitch\n1.2.3\n")
    write("flight_fuzz", "short-row", b"pitch,bank\n1\n")
    write("flight_fuzz", "unknown", b"pitch,warp_factor\n1,2\n")
    write("flight_fuzz", "twice", b"pitch,0x4E\n1,2\n")
    write("flight_fuzz", "header-only", b"gps_distance\n")
    write("flight_fuzz", "unusual-numbers", b"pitch,bank\nnan,inf\n-inf,1e308\n0x1p3,-0\n")
    write("flight_fuzz", "timed", b"time,heading,ground_flag,dme_distance\n0,350,0,-1\n0.3,10,1,\n0.3,,,5\n2.5,40,,6\n")
    write("flight_fuzz", "timed-backwards", b"time,pitch\n1,0\n0.5,1\n")
    write("flight_fuzz", "spreadsheet", b"\xef\xbb\xbf\"Time\";\"Pitch\";\"Ground Speed\"\r\n0;1,5;200\r\n\"1\";;\"210,5\"\r\n")
    write("flight_fuzz", "quotes", b"\"pitch\",bank\n\"1\" , \"\"\n\"2\"x,3\n")
    write("flight_fuzz", "cr-tabs", b"pitch\tbank\r1\t2\r\t3\r")
    path = os.path.join(ROOT, "flights", "approach.csv")
    if os.path.exists(path):
        with open(path, "rb") as f:
            lines = f.read().split(b"\n")
        write("flight_fuzz", "approach-head", b"\n".join(lines[:12]) + b"\n")


def dib(width, height, bits, pixels, palette=None, header_size=40, image_size=None):
    stride = (width * bits + 31) // 32 * 4
    body = bytearray()
    for row in range(abs(height)):
        line = bytes(pixels[row * width * bits // 8:(row + 1) * width * bits // 8])
        body += line + bytes(stride - len(line))
    colours = len(palette) // 4 if palette else 0
    header = struct.pack("<IiiHHIIiiII", header_size, width, height, 1, bits, 0,
                         len(body) if image_size is None else image_size, 2835, 2835, colours, 0)
    header += bytes(header_size - 40)
    return header + (palette or b"") + bytes(body)


def dib_seeds():
    palette = b"".join(struct.pack("<BBBB", i, 255 - i, i // 2, 0) for i in range(4))
    write("dib_fuzz", "8bit", dib(3, 2, 8, [0, 1, 2, 3, 2, 1], palette))
    write("dib_fuzz", "8bit-topdown", dib(3, -2, 8, [0, 1, 2, 3, 2, 1], palette, image_size=0))
    write("dib_fuzz", "24bit", dib(2, 2, 24, list(range(12))))
    write("dib_fuzz", "24bit-v4", dib(1, 1, 24, [9, 8, 7], header_size=108))
    write("dib_fuzz", "24bit-v5", dib(5, 1, 24, list(range(15)), header_size=124))
    for name in ("index_mark.bmp",):
        path = os.path.join(ROOT, "gps", "bitmaps", name)
        if os.path.exists(path):
            with open(path, "rb") as f:
                write("dib_fuzz", "gps-" + name.replace(".bmp", ""), f.read()[14:])  # without the file header


if __name__ == "__main__":
    hud_seeds()
    gps_seeds()
    flight_seeds()
    dib_seeds()
