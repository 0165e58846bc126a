#!/usr/bin/python3
"""The committed res/VLQDownloader.ico is what res/render-icon draws from the
splash's artwork today, byte for byte, and every image in it is one Windows
reads: the sizes it asks for, 32-bit bitmaps with alpha and a matching mask,
the largest as PNG with nothing in it but the picture; each shows the cloud in
the splash's blue, centred with its margin.

    check_icon.py SOURCE_ROOT
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SIZES = [16, 20, 24, 32, 40, 48, 64, 256]
SPLASH_BLUE = (0x25, 0x9E, 0xCE)
PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def entries(data):
    reserved, kind, count = struct.unpack_from("<HHH", data)
    assert (reserved, kind) == (0, 1), "not an icon file"
    found = []
    for i in range(count):
        width, height, colours, _, planes, bits, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        found.append(dict(width=width or 256, height=height or 256, colours=colours, planes=planes, bits=bits,
                          data=data[offset:offset + length], complete=offset + length <= len(data)))
    return found


def png_chunks(data):
    chunks, at = [], len(PNG_SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack_from(">I", data, at + 8 + length)[0]
        chunks.append((kind, body, crc == zlib.crc32(kind + body)))
        at += 12 + length
    return chunks


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def png_rgba(chunks, size):
    """Rows of (r, g, b, a) from an 8-bit RGBA PNG, any row filter."""
    raw = zlib.decompress(b"".join(body for kind, body, _ in chunks if kind == b"IDAT"))
    stride, rows, previous = size * 4, [], bytes(size * 4)
    for y in range(size):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = line[i - 4] if i >= 4 else 0
            up, corner = previous[i], previous[i - 4] if i >= 4 else 0
            line[i] = (line[i] + (0, left, up, (left + up) // 2, paeth(left, up, corner))[kind]) & 0xFF
        rows.append([tuple(line[x:x + 4]) for x in range(0, stride, 4)])
        previous = line
    return rows


def dib_rgba(data, size):
    """Rows of (r, g, b, a), top first, and the 1-bit mask, from a 32-bit icon bitmap."""
    pixels = data[40:40 + size * size * 4]
    rows = [[(pixels[o + 2], pixels[o + 1], pixels[o], pixels[o + 3])
             for o in range((size - 1 - y) * size * 4, (size - y) * size * 4, 4)] for y in range(size)]
    stride = (size + 31) // 32 * 4
    mask_bytes = data[40 + size * size * 4:]
    mask = [[bool(mask_bytes[(size - 1 - y) * stride + x // 8] & (0x80 >> x % 8)) for x in range(size)]
            for y in range(size)]
    return rows, mask, len(mask_bytes) == stride * size


def picture_failures(size, rows):
    """The motif fills the square but for its margin, centred, opaque, in the splash's blue."""
    failures = []
    margin = max(1, size // 16)
    covered = [(x, y) for y, row in enumerate(rows) for x, p in enumerate(row) if p[3] > 0]
    if not covered:
        return ["%d: the picture is empty" % size]
    left, right = min(x for x, _ in covered), max(x for x, _ in covered)
    top, bottom = min(y for _, y in covered), max(y for _, y in covered)
    width, height = right - left + 1, bottom - top + 1
    if left < margin or top < margin or right > size - 1 - margin or bottom > size - 1 - margin:
        failures.append("%d: drawn at %d..%d x %d..%d, inside no margin of %d" % (size, left, right, top, bottom, margin))
    if max(width, height) < size - 2 * margin - 1:
        failures.append("%d: the picture is %dx%d, not as large as the square allows" % (size, width, height))
    if abs(left - (size - 1 - right)) > 1 or abs(top - (size - 1 - bottom)) > 1:
        failures.append("%d: not centred (%d..%d x %d..%d)" % (size, left, right, top, bottom))
    blue = sum(1 for row in rows for p in row
               if p[3] == 255 and all(abs(a - b) <= 8 for a, b in zip(p[:3], SPLASH_BLUE)))
    white = sum(1 for row in rows for p in row if p[3] == 255 and min(p[:3]) >= 248)
    # The cloud's outline is some two and a half sides long: a line of solid
    # colour along half of it at least, not a blur that fades into its edges.
    if blue < size * 1.25:
        failures.append("%d: %d opaque pixels in the splash's blue" % (size, blue))
    # The cloud's inside, white as on the splash, is more than its edges' blend.
    if white < size // 2:
        failures.append("%d: %d opaque white pixels (the cloud's inside)" % (size, white))
    return failures


def image_failures(entry):
    size, data = entry["width"], entry["data"]
    failures = []
    if entry["height"] != size or entry["planes"] != 1 or entry["bits"] != 32 or entry["colours"] != 0:
        failures.append("%d: directory entry %dx%d, %d planes, %d bits, %d colours"
                        % (size, size, entry["height"], entry["planes"], entry["bits"], entry["colours"]))
    if not entry["complete"]:
        return failures + ["%d: the image runs past the end of the file" % size]
    if size >= 256:
        if not data.startswith(PNG_SIGNATURE):
            return failures + ["%d: not PNG" % size]
        chunks = png_chunks(data)
        kinds = [kind for kind, _, _ in chunks]
        # Anything besides the picture (a date, a text, a colour profile)
        # would be a byte that changes between two renderings.
        if kinds[0] != b"IHDR" or kinds[-1] != b"IEND" or set(kinds[1:-1]) != {b"IDAT"}:
            failures.append("%d: PNG chunks %s" % (size, [k.decode() for k in kinds]))
        if not all(ok for _, _, ok in chunks):
            failures.append("%d: a PNG chunk's CRC is wrong" % size)
        width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[0][1])
        if (width, height, depth, colour, interlace) != (size, size, 8, 6, 0):
            return failures + ["%d: PNG %dx%d, depth %d, colour type %d, interlace %d"
                               % (size, width, height, depth, colour, interlace)]
        return failures + picture_failures(size, png_rgba(chunks, size))
    header = struct.unpack_from("<IiiHHI", data)
    if header != (40, size, 2 * size, 1, 32, 0):
        return failures + ["%d: bitmap header %s" % (size, header)]
    rows, mask, mask_complete = dib_rgba(data, size)
    if not mask_complete:
        return failures + ["%d: the mask is %d bytes short or long" % (size, len(data))]
    alphas = {p[3] for row in rows for p in row}
    if not {0, 255} <= alphas or len(alphas) < 3:
        failures.append("%d: alpha takes only the values %s" % (size, sorted(alphas)))
    if any(mask[y][x] != (rows[y][x][3] == 0) for y in range(size) for x in range(size)):
        failures.append("%d: the mask does not cover exactly the transparent pixels" % size)
    return failures + picture_failures(size, rows)


def main():
    root = os.path.abspath(sys.argv[1])
    committed = os.path.join(root, "res", "VLQDownloader.ico")
    with open(committed, "rb") as f:
        data = f.read()
    failures = []
    with tempfile.TemporaryDirectory(prefix="tessaloom-icon-") as scratch:
        fresh = os.path.join(scratch, "VLQDownloader.ico")
        subprocess.run([os.path.join(root, "res", "render-icon"), fresh], check=True)
        with open(fresh, "rb") as f:
            if f.read() != data:
                failures.append("res/render-icon draws another icon than the committed one: run it and commit")

    found = entries(data)
    sizes = [entry["width"] for entry in found]
    if sorted(sizes) != SIZES or len(sizes) != len(set(sizes)):
        failures.append("sizes %s, expected %s" % (sizes, SIZES))
    for entry in found:
        failures += image_failures(entry)

    for failure in failures:
        print("FAIL: " + failure)
    print("%s: %d bytes, sizes %s, %s" % (committed, len(data), sizes,
                                         "ok" if not failures else "%d failures" % len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
