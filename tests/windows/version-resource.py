#!/usr/bin/env python3
"""Prints what a Windows version resource holds, KEY=VALUE one a line.

Reads the resource's bytes (as `wrestool -x --raw --type=16 FILE` extracts
them) from standard input. Prints FixedFileVersion and FixedProductVersion
from its fixed part and every string of its StringFileInfo tables, e.g.

    FixedFileVersion=1.0.0.0
    ProductName=shadowbox
"""

import struct
import sys

TEXT = 1  # the value of a block with this type is a NUL-terminated UTF-16 string
FIXED_SIGNATURE = 0xFEEF04BD


def align4(offset):
    return (offset + 3) & ~3


def fixed_versions(value):
    """The file and product versions of the fixed part, as a.b.c.d."""
    signature, _, file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<6I", value)
    if signature != FIXED_SIGNATURE:
        sys.exit("version-resource.py: the fixed part has no signature")

    def dotted(ms, ls):
        return f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"

    return [("FixedFileVersion", dotted(file_ms, file_ls)),
            ("FixedProductVersion", dotted(product_ms, product_ls))]


def blocks(data, start, end, found):
    """Walks the blocks in data[start:end] and their children into found."""
    at = start
    while at + 6 <= end:
        length, value_length, kind = struct.unpack_from("<3H", data, at)
        if length < 6:
            break
        key_end = at + 6
        while data[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        key = data[at + 6:key_end].decode("utf-16-le")
        value_at = align4(key_end + 2)
        value_size = value_length * 2 if kind == TEXT else value_length
        value = data[value_at:value_at + value_size]
        if key == "VS_VERSION_INFO" and value:
            found += fixed_versions(value)
        elif kind == TEXT and value:
            found.append((key, value.decode("utf-16-le").rstrip("\0")))
        blocks(data, align4(value_at + value_size), at + length, found)
        at = align4(at + length)
    return found


def main():
    data = sys.stdin.buffer.read()
    for key, value in blocks(data, 0, len(data), []):
        print(f"{key}={value}")


if __name__ == "__main__":
    main()
