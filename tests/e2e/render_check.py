#!/usr/bin/env python3
"""Rasterises the preview of real runs of the tool and checks their pixels.

For the square-cornered shadow (/f1) and the round-cornered one (/f2) on the
bundled sample: inside the box the white sheet; the shadow band below and to
the right of the box, darker near the box than at its outer edge and fading
outward; the gap between box and shadow left white; a frame pixel in the pen
colour; nothing of the shadow above or to the left of the box.

usage: render_check.py SHADOWBOX SHADOWBOX-PREVIEW SAMPLE
Exits 77 (skipped) when rsvg-convert is not installed.
"""

import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

# The tool's defaults: shadow depth 3 x 0.8, gap 2 x 0.2, corner radius 4.
SHADOW_X = 2.4
OFFSET_X = 0.4
R_MEN = 4.0
FRAME_PEN_3 = (0xFF, 0x00, 0xFF)  # pen 3 in the preview's palette
WHITE = (0xFF, 0xFF, 0xFF)
PIXELS_WIDE = 1600


def decode_png(path):
    """Returns (width, height, rows) of an 8-bit RGB or RGBA PNG without
    interlacing; each row is a bytes object of width * channels bytes."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, colour_type, _, _, interlace = header
    if depth != 8 or colour_type not in (2, 6) or interlace != 0:
        raise ValueError("unsupported PNG form %r" % (header,))
    channels = 4 if colour_type == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - channels] if i >= channels else 0
            up = previous[i]
            up_left = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - up_left
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - up_left)
                pred = left if pa <= pb and pa <= pc else up if pb <= pc else up_left
                line[i] = (line[i] + pred) & 0xFF
        rows.append(bytes(line))
        previous = line
    return width, height, channels, rows


class Picture:
    """A rasterised preview, read at drawing coordinates (y growing upward)."""

    def __init__(self, svg_path, png_path):
        with open(svg_path) as f:
            svg = f.read()
        view = re.search(r'viewBox="([^"]+)"', svg).group(1)
        self.vx, self.vy, self.vw, self.vh = (float(v) for v in view.split())
        # Lines are this wide; fills have an outline half as wide.
        self.line_width = float(re.search(r'<g stroke-width="([^"]+)"', svg).group(1))
        self.width, self.height, self.channels, self.rows = decode_png(png_path)

    def units_per_pixel(self):
        return self.vw / self.width

    def column_of(self, x):
        return int((x - self.vx) / self.vw * self.width)

    def row_of(self, y):
        return int((-y - self.vy) / self.vh * self.height)

    def at(self, x, y):
        return self.pixel(self.column_of(x), self.row_of(y))

    def pixel(self, px, py):
        i = px * self.channels
        return tuple(self.rows[py][i:i + 3])


def grey(rgb):
    return sum(rgb) / 3.0


def near(rgb, want, tolerance):
    return all(abs(a - b) <= tolerance for a, b in zip(rgb, want))


def read_box(sample):
    with open(sample, "rb") as f:
        for line in f.read().decode("latin-1").splitlines():
            if line.startswith("hn"):
                x1, y1, x2, y2 = (float(v) for v in line[2:].split()[:4])
                left, bottom = min(x1, x2), min(y1, y2)
                # The tool enlarges a smaller range to 26 by 18 from its lower left.
                return (left, bottom, max(max(x1, x2), left + 26.0),
                        max(max(y1, y2), bottom + 18.0))
    raise ValueError("no hn record in the sample")


def render(tool, preview, sample, words, scratch):
    shutil.copy(sample, os.path.join(scratch, "vxk_temp.txt"))
    subprocess.run([tool] + words, cwd=scratch, check=True)
    svg = os.path.join(scratch, "preview.svg")
    png = os.path.join(scratch, "preview.png")
    subprocess.run([preview, os.path.join(scratch, "vxk_temp.txt"), svg], check=True)
    subprocess.run(["rsvg-convert", "-w", str(PIXELS_WIDE), "-o", png, svg], check=True)
    return Picture(svg, png)


class Checks:
    def __init__(self, name):
        self.name, self.failures = name, []

    def expect(self, ok, what):
        if not ok:
            self.failures.append(what)

    def report(self):
        for f in self.failures:
            print("FAIL %s: %s" % (self.name, f))
        if not self.failures:
            print("ok   %s" % self.name)
        return not self.failures


def inside_rounded(x, y, box, inset, radius):
    """True inside the box inset by `inset`, with corners rounded by `radius`
    about the frame's corner centres."""
    x1, y1, x2, y2 = box
    if not (x1 + inset <= x <= x2 - inset and y1 + inset <= y <= y2 - inset):
        return False
    cx = min(max(x, x1 + radius), x2 - radius)
    cy = min(max(y, y1 + radius), y2 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= (radius - inset) ** 2 or radius == 0


def band_profile(pic, points):
    """Grey values from the box outward; checks darkness falls off."""
    return [grey(pic.at(x, y)) for x, y in points]


def check_picture(pic, box, round_corners, c):
    x1, y1, x2, y2 = box
    inner_x, inner_y = x2 + OFFSET_X, y1 - OFFSET_X
    shadow_right, shadow_bottom = inner_x + SHADOW_X, inner_y - SHADOW_X
    radius = R_MEN if round_corners else 0.0
    unit = pic.units_per_pixel()
    edge = 3 * unit  # keep clear of antialiased edges

    # Inside the box: the sheet.
    steps = 40
    for i in range(steps + 1):
        for j in range(steps + 1):
            x = x1 + (x2 - x1) * i / steps
            y = y1 + (y2 - y1) * j / steps
            if inside_rounded(x, y, box, 1.0, radius):
                rgb = pic.at(x, y)
                c.expect(near(rgb, WHITE, 2), "inside the box at (%.2f, %.2f): %r" % (x, y, rgb))

    # The shadow band, sampled from the box outward below it and to its right.
    for label, points in (
            ("below", [((x1 + x2) / 2, inner_y - edge - k * (SHADOW_X - 2 * edge) / 10)
                       for k in range(11)]),
            ("right", [(inner_x + edge + k * (SHADOW_X - 2 * edge) / 10, (y1 + y2) / 2)
                       for k in range(11)])):
        profile = band_profile(pic, points)
        c.expect(all(g < 250 for g in profile), "%s: band not all shadow %r" % (label, profile))
        c.expect(profile[0] + 100 < profile[-1],
                 "%s: not darker near the box than outside %r" % (label, profile))
        c.expect(all(b >= a - 3 for a, b in zip(profile, profile[1:])),
                 "%s: darkness does not fall off outward %r" % (label, profile))
        print("     %s %s band from the box outward: %s" %
              (c.name, label, " ".join("%.0f" % g for g in profile)))

    # The gap between box and shadow stays white, between the frame line and
    # the shadow's outline.
    gap_middle = (pic.line_width / 2 + (OFFSET_X - pic.line_width / 4)) / 2
    for x, y in (((x1 + x2) / 2, y1 - gap_middle), (x2 + gap_middle, (y1 + y2) / 2)):
        rgb = pic.at(x, y)
        c.expect(near(rgb, WHITE, 8), "gap at (%.2f, %.2f): %r" % (x, y, rgb))

    # Round corners: the ring round the corner, and the corner's own quarter
    # circle left white.
    if round_corners:
        cx, cy = inner_x - R_MEN, inner_y + R_MEN
        for distance, shadow in ((R_MEN + SHADOW_X / 2, True), (R_MEN - 0.2, False)):
            x, y = cx + distance * 0.7071, cy - distance * 0.7071
            rgb = pic.at(x, y)
            c.expect((grey(rgb) < 250) == shadow,
                     "corner at (%.2f, %.2f): %r, shadow expected: %s" % (x, y, rgb, shadow))

    # The frame in pen 3, on the left and the top edges.
    for x, y in ((x1, (y1 + y2) / 2), ((x1 + x2) / 2, y2)):
        rgb = pic.at(x, y)
        c.expect(near(rgb, FRAME_PEN_3, 8), "frame at (%.2f, %.2f): %r" % (x, y, rgb))

    # Nothing above the box or to its left but the white sheet.
    clear = 0.5  # beyond the frame line's half width
    top_rows = pic.row_of(y2 + clear)  # the rows above the box
    left_columns = pic.column_of(x1 - clear)  # the columns left of it
    stray = 0
    for py in range(pic.height):
        columns = pic.width if py < top_rows else left_columns
        stray += sum(1 for v in pic.rows[py][:columns * pic.channels] if v < 253)
    c.expect(top_rows > 10 and left_columns > 10, "no room above or left of the box")
    c.expect(stray == 0, "%d colour values drawn above or left of the box" % stray)
    # And the shadow reaches no farther than its own rectangle.
    for x, y in ((shadow_right + 2 * edge, (y1 + y2) / 2), ((x1 + x2) / 2, shadow_bottom - 2 * edge)):
        rgb = pic.at(x, y)
        c.expect(near(rgb, WHITE, 2), "beyond the shadow at (%.2f, %.2f): %r" % (x, y, rgb))


def main():
    if len(sys.argv) != 4:
        print(__doc__)
        return 2
    tool, preview, sample = (os.path.abspath(a) for a in sys.argv[1:])
    if shutil.which("rsvg-convert") is None:
        print("rsvg-convert is not installed (Debian package librsvg2-bin): skipped")
        return 77
    box = read_box(sample)
    ok = True
    with tempfile.TemporaryDirectory(prefix="shadowbox-render-") as scratch:
        for name, words, round_corners in (("square shadow /f1", ["/f1"], False),
                                           ("round shadow /f2", ["/f2"], True)):
            run_dir = os.path.join(scratch, words[0].strip("/"))
            os.mkdir(run_dir)
            c = Checks(name)
            check_picture(render(tool, preview, sample, words, run_dir), box, round_corners, c)
            ok = c.report() and ok
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
