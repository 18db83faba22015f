#!/usr/bin/env python3
"""Crafted files whose decoding would cost far more than the picture their header declares:
PNG whose pixel stream or text chunks inflate to gigabytes, a progressive JPEG of thousands
of scans, WebP whose coded frame is far larger than its canvas. Written into the folder given
(the fixtures'), which holds the WebP fixtures they are made from.
Usage: scripts/make-hostile-pictures.py FOLDER"""
import struct
import sys
import zlib

out = sys.argv[1]


def write(name, data):
    with open(f"{out}/{name}", "wb") as f:
        f.write(data)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, chunks_before_data, pixels_stream):
    header = png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    return b"\x89PNG\r\n\x1a\n" + header + b"".join(chunks_before_data) + png_chunk(b"IDAT", pixels_stream) + png_chunk(b"IEND", b"")


def zeros_stream(size):
    compressor = zlib.compressobj(9)
    block = bytes(1 << 20)
    data = b"".join(compressor.compress(block) for _ in range(size >> 20))
    return data + compressor.flush()


# A 16x16 picture whose pixel stream inflates to 1 GB.
write("inflating.png", png(16, 16, [], zeros_stream(1 << 30)))
# A 16x16 picture with 250 compressed text chunks of 4 MB each.
text = b"Comment\x00\x00" + zeros_stream(4 << 20)
write("text-bombs.png", png(16, 16, [png_chunk(b"zTXt", text)] * 250, zlib.compress(bytes(16 * 49))))


# A progressive 8192x8192 grey JPEG of 5000 scans, each skipping every block with end-of-band
# runs: a few bytes a scan, a pass over 2^20 blocks each for the decoder.
def jpeg_segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def eob_runs(blocks):
    # One Huffman code, "0", for EOB14 (runs of 16384 to 32767 blocks, 14 more bits).
    bits, count = "", 0
    while count < blocks:
        run = min(32767, blocks - count)
        if run < 16384:
            break
        bits += "0" + format(run - 16384, "014b")
        count += run
    bits += "1" * (-len(bits) % 8)
    data = bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))
    return data.replace(b"\xff", b"\xff\x00")


side = 8192
quant = jpeg_segment(0xDB, bytes([0]) + bytes([1] * 64))
frame = jpeg_segment(0xC2, struct.pack(">BHHB", 8, side, side, 1) + bytes([1, 0x11, 0]))
table = jpeg_segment(0xC4, bytes([0x10, 1] + [0] * 15 + [0xE0]))
scan = jpeg_segment(0xDA, bytes([1, 1, 0x00, 1, 63, 0x00])) + eob_runs((side // 8) ** 2)
write("many-scans.jpg", b"\xff\xd8" + quant + frame + table + scan * 5000 + b"\xff\xd9")


# WebP files whose canvas (the extended header's) is 120x90 and whose coded frame says 16383x16383.
def riff(chunks):
    body = b"WEBP" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


def webp_chunk(kind, data):
    return kind + struct.pack("<I", len(data)) + data + (b"\x00" if len(data) & 1 else b"")


def chunks_of(data):
    at, found = 12, []
    while at + 8 <= len(data):
        kind, size = data[at:at + 4], struct.unpack("<I", data[at + 4:at + 8])[0]
        found.append((kind, data[at + 8:at + 8 + size]))
        at += 8 + size + (size & 1)
    return dict(found)


canvas = webp_chunk(b"VP8X", bytes([0, 0, 0, 0]) + (119).to_bytes(3, "little") + (89).to_bytes(3, "little"))
lossy = bytearray(chunks_of(open(f"{out}/dated-portrait.webp", "rb").read())[b"VP8 "])
lossy[6:10] = struct.pack("<HH", 16383, 16383)  # past the frame tag and start code
write("frame-larger.webp", riff([canvas, webp_chunk(b"VP8 ", bytes(lossy))]))
lossless = bytearray(chunks_of(open(f"{out}/wide.webp", "rb").read())[b"VP8L"])
# Past the signature byte: 14 bits of width - 1, 14 of height - 1, then the rest of the bits.
rest = int.from_bytes(lossless[1:5], "little") >> 28
lossless[1:5] = (16382 | 16382 << 14 | rest << 28).to_bytes(4, "little")
write("lossless-frame-larger.webp", riff([canvas, webp_chunk(b"VP8L", bytes(lossless))]))
