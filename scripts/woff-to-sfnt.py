#!/usr/bin/env python3
"""Unpacks WOFF 1.0 fonts into plain TrueType/OpenType files: the same tables, uncompressed, so that the
program hands the font to FreeType without a decompression each time a face of it is opened.

    scripts/woff-to-sfnt.py IN.woff OUT.ttf [IN.woff OUT.ttf ...]
"""
import struct
import sys
import zlib


def unpack(woff: bytes) -> bytes:
    signature, flavor, _length, count = struct.unpack_from(">4sIIH", woff, 0)
    if signature != b"wOFF":
        raise ValueError("not a WOFF 1.0 file")
    tables = []
    for i in range(count):
        tag, offset, packed, size, checksum = struct.unpack_from(">4sIIII", woff, 44 + 20 * i)
        data = woff[offset:offset + packed]
        if packed < size:
            data = zlib.decompress(data)
        if len(data) != size:
            raise ValueError(f"table {tag!r} has {len(data)} bytes, not {size}")
        tables.append((tag, checksum, data))
    tables.sort(key=lambda table: table[0])

    power = 1
    while power * 2 <= count:
        power *= 2
    header = struct.pack(">IHHHH", flavor, count, power * 16, power.bit_length() - 1, count * 16 - power * 16)
    offset = len(header) + 16 * count
    records, body = b"", b""
    for tag, checksum, data in tables:
        records += struct.pack(">4sIII", tag, checksum, offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + records + body)

    # The head table's whole-font checksum adjustment, for the layout written here.
    for i, (tag, _checksum, _data) in enumerate(tables):
        if tag == b"head":
            at = struct.unpack_from(">I", font, len(header) + 16 * i + 8)[0] + 8
            struct.pack_into(">I", font, at, 0)
            total = sum(struct.unpack_from(f">{len(font) // 4}I", font)) & 0xFFFFFFFF
            struct.pack_into(">I", font, at, (0xB1B0AFBA - total) & 0xFFFFFFFF)
    return bytes(font)


def main(arguments):
    if not arguments or len(arguments) % 2:
        sys.exit(__doc__)
    for source, target in zip(arguments[::2], arguments[1::2]):
        with open(source, "rb") as woff, open(target, "wb") as out:
            out.write(unpack(woff.read()))


if __name__ == "__main__":
    main(sys.argv[1:])
