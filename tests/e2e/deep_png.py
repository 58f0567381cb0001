#!/usr/bin/env python3
"""Writes a large 16-bit RGBA PNG of one main colour with a faint sideways fade, the kind of
picture whose preview takes seconds of decoding.

Usage: deep_png.py PATH SIDE red|green
"""
import struct
import sys
import zlib


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    path, side, colour = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    main_channel = {"red": 0, "green": 1}[colour]
    pixels = bytearray()
    for x in range(side):
        samples = [x * 4096 // side, x * 4096 // side, x * 4096 // side, 0xFFFF]
        samples[main_channel] = 0xFFFF - x * 4096 // side
        pixels += struct.pack(">4H", *samples)
    first = b"\x00" + bytes(pixels)  # no filter
    rest = b"\x02" + bytes(len(pixels))  # "up": the same as the row above
    packer = zlib.compressobj(1)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", side, side, 16, 6, 0, 0, 0)))
        stream = bytearray()
        for y in range(side):
            stream += packer.compress(rest if y else first)
            if len(stream) > (1 << 20):
                out.write(chunk(b"IDAT", bytes(stream)))
                stream.clear()
        stream += packer.flush()
        out.write(chunk(b"IDAT", bytes(stream)))
        out.write(chunk(b"IEND", b""))


if __name__ == "__main__":
    main()
