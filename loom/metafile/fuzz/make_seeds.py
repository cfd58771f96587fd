#!/usr/bin/env python3
"""Writes the seed inputs of the metafile fuzz targets (record streams without their headers)."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))


def emf_rec(t, *ints, raw=b""):
    body = struct.pack("<%di" % len(ints), *ints) + raw
    body += b"\0" * (-len(body) % 4)
    return struct.pack("<II", t, 8 + len(body)) + body


def plus(t, flags, data):
    return struct.pack("<HHII", t, flags, 12 + len(data), len(data)) + data


def wmf_rec(fn, *shorts):
    return struct.pack("<IH", 3 + len(shorts), fn) + struct.pack("<%dh" % len(shorts), *shorts)


def write(kind, name, data):
    os.makedirs(os.path.join(here, "seeds", kind), exist_ok=True)
    with open(os.path.join(here, "seeds", kind, name), "wb") as f:
        f.write(data)


font = struct.pack("<Iiiiii", 3, -20, 0, 0, 0, 700) + b"\1\0\0\0" + b"\0" * 4 + "Arial".encode("utf-16le") + b"\0\0"
text = struct.pack("<iiiiIff", 0, 0, 0, 0, 1, 1, 1) + struct.pack("<iiIIIII", 10, 20, 2, 64, 0x100, 0, 0) + "Hi".encode("utf-16le")
write("emf", "shapes", emf_rec(39, 2, 0, 0x0000FF) + emf_rec(37, 2) + emf_rec(43, 0, 0, 100, 50) + emf_rec(42, 10, 10, 90, 40)
      + emf_rec(44, 0, 0, 50, 50, 10, 10) + emf_rec(46, 0, 0, 50, 50, 50, 25, 0, 25) + emf_rec(14, 0, 0, 20))
write("emf", "paths", emf_rec(59) + emf_rec(27, 0, 0) + emf_rec(54, 50, 50) + emf_rec(61) + emf_rec(60) + emf_rec(67, 5)
      + emf_rec(30, 0, 0, 40, 40) + emf_rec(3, 0, 0, 0, 0, 3, 0, 0, 10, 0, 10, 10) + emf_rec(14, 0, 0, 20))
write("emf", "text", emf_rec(82, raw=font) + emf_rec(37, 3) + emf_rec(84, raw=text) + emf_rec(33) + emf_rec(34, -1)
      + emf_rec(35, raw=struct.pack("<6f", 2, 0, 0, 2, 5, 5)) + emf_rec(14, 0, 0, 20))
brush = struct.pack("<III", 0xDBC01002, 0, 0xFF00FF00)
pen = struct.pack("<IIIIf", 0xDBC01002, 0, 0, 0, 2) + brush
path = struct.pack("<III", 0xDBC01002, 3, 0) + struct.pack("<6f", 0, 0, 10, 0, 10, 10) + bytes([0, 1, 0x81])
write("emfplus", "objects", plus(0x4001, 1, struct.pack("<IIII", 0xDBC01002, 1, 96, 96)) + plus(0x4008, 0x0103, brush)
      + plus(0x4008, 0x0201, pen) + plus(0x4008, 0x0302, path) + plus(0x400A, 3, struct.pack("<II4f", 3, 1, 0, 0, 10, 10))
      + b"\xff\xfe" + plus(0x4015, 2, struct.pack("<I", 1)) + plus(0x4014, 0x8002, struct.pack("<I", 0xFFFF0000)))
write("emfplus", "state", plus(0x4001, 1, struct.pack("<IIII", 0xDBC01002, 1, 96, 96)) + plus(0x4025, 0, struct.pack("<I", 1))
      + plus(0x402E, 0, struct.pack("<2f", 2, 2)) + plus(0x4032, 0, struct.pack("<4f", 0, 0, 5, 5))
      + plus(0x400A, 0x8000, struct.pack("<II4f", 0xFF0000FF, 1, 0, 0, 10, 10)) + plus(0x4026, 0, struct.pack("<I", 1))
      + plus(0x4004, 0, b""))
write("wmf", "shapes", wmf_rec(0x02FC, 0, 0xFF, 0) + wmf_rec(0x012D, 0) + wmf_rec(0x041B, 100, 100, 0, 0)
      + wmf_rec(0x0418, 50, 80, 10, 10) + wmf_rec(0x0324, 3, 0, 0, 10, 0, 10, 10) + wmf_rec(0x0000))
write("wmf", "mapping", wmf_rec(0x0103, 8) + wmf_rec(0x020B, 0, 0) + wmf_rec(0x020C, 1000, 1000) + wmf_rec(0x0416, 500, 500, 0, 0)
      + wmf_rec(0x001E) + wmf_rec(0x0127, -1) + wmf_rec(0x041B, 100, 100, 0, 0) + wmf_rec(0x0000))
be = lambda *v: struct.pack(">%dH" % len(v), *[x & 0xFFFF for x in v])
write("pict", "shapes", be(0x0007, 2, 2) + be(0x0030, 10, 10, 40, 80) + be(0x0051, 0, 0, 20, 10) + be(0x0020, 10, 10, 10, 20)
      + be(0x0021, 20, 20) + be(0x000E) + struct.pack(">I", 205) + be(0x0061, 0, 0, 40, 40, 0, 90) + be(0x00FF))
write("pict", "text", be(0x0003, 21, 0x000D, 12) + be(0x0028, 30, 10) + bytes([2]) + b"ab" + b"\0" + be(0x0001, 10, 0, 0, 20, 20)
      + be(0x0031, 0, 0, 20, 10) + be(0x00FF))
