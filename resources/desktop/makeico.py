#!/usr/bin/env python3
"""Writes bunzora.ico, the Windows program icon, from the desktop icons in this
folder: one PNG-compressed entry for each size (16 to 256 pixels), the form
Windows Vista and later read. Run by makeicons.sh; commit the result."""
import pathlib
import struct

here = pathlib.Path(__file__).resolve().parent
sizes = [16, 32, 48, 64, 128, 256]
images = [(size, (here / f"bunzora-{size}.png").read_bytes()) for size in sizes]
for size, png in images:
    width, height = struct.unpack(">II", png[16:24])
    if png[:8] != b"\x89PNG\r\n\x1a\n" or (width, height) != (size, size):
        raise SystemExit(f"bunzora-{size}.png is not a {size}x{size} PNG")

header = struct.pack("<HHH", 0, 1, len(images))
offset = len(header) + 16 * len(images)
entries = b""
for size, png in images:
    # Width and height 0 mean 256; 32 bits a pixel.
    entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
(here / "bunzora.ico").write_bytes(header + entries + b"".join(png for _, png in images))
