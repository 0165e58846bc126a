"""The pixels of a screenshot, and where the splash's parts fall in them at
any scale of the screen."""
import dataclasses
import math
import subprocess

SPLASH_SIZE = (300, 80)
SPLASH_BAR = (90, 56, 290, 58)  # left, top, right, bottom (exclusive)
SPLASH_BORDER = (160, 160, 160)
SPLASH_TRACK = (245, 245, 245)
SPLASH_BLUE = (37, 158, 206)
SPLASH_FILL = (0, 0, 0)


@dataclasses.dataclass(frozen=True)
class SplashLayout:
    """Where the splash's parts fall on a screen of `scale` screen pixels per
    design pixel (1.25 at 125 %): every length of the 300x80 design times the
    scale, rounded half up; the one-pixel frame becomes round(scale) pixels."""
    scale: float = 1

    def scaled(self, length):
        return int(math.floor(length * self.scale + 0.5))

    @property
    def size(self):
        return self.scaled(SPLASH_SIZE[0]), self.scaled(SPLASH_SIZE[1])

    @property
    def frame(self):
        return self.scaled(1)

    @property
    def bar(self):
        return tuple(self.scaled(v) for v in SPLASH_BAR)

    def fill(self, percentage):
        left, _, right, _ = self.bar
        return (right - left) * percentage // 100


class Screen:
    """The pixels of a screenshot, or of any picture after the given
    ImageMagick operations (a resize, say)."""

    def __init__(self, path, *operations):
        data = subprocess.run(["/usr/bin/convert", path, *operations, "-depth", "8", "ppm:-"],
                              capture_output=True, check=True).stdout
        fields, offset = [], 0
        while len(fields) < 4:  # magic, width, height, maximum
            while data[offset:offset + 1].isspace():
                offset += 1
            end = offset
            while not data[end:end + 1].isspace():
                end += 1
            fields.append(data[offset:end])
            offset = end
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[offset + 1:]

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self.pixels[i:i + 3])

    def row(self, y, x0, x1):
        return self.pixels[(y * self.width + x0) * 3:(y * self.width + x1) * 3]

    def count(self, colour, corner=(0, 0), size=None):
        """Pixels of exactly `colour` in the rectangle at `corner` (whole screen by default)."""
        x0, y0 = corner
        w, h = size or (self.width, self.height)
        needle = bytes(colour)
        total = 0
        for y in range(y0, y0 + h):
            row = self.row(y, x0, x0 + w)
            total += sum(1 for i in range(0, len(row), 3) if row[i:i + 3] == needle)
        return total

    def luminance(self, corner, size):
        """The rectangle's pixels as luminance (ITU-R BT.601), row by row."""
        x0, y0 = corner
        w, h = size
        values = []
        for y in range(y0, y0 + h):
            row = self.row(y, x0, x0 + w)
            values += [0.299 * row[i] + 0.587 * row[i + 1] + 0.114 * row[i + 2] for i in range(0, len(row), 3)]
        return values

    def find_splash(self, scale=1):
        """Top-left corner of a splash picture on screen (its grey frame), or
        None; on a screen of `scale` the picture is that many times larger."""
        w, h = SplashLayout(scale).size
        edge = bytes(SPLASH_BORDER) * w
        for y in range(0, self.height - h + 1):
            line = self.pixels[y * self.width * 3:(y + 1) * self.width * 3]
            start = line.find(edge)
            while start >= 0:
                if start % 3 == 0:
                    x = start // 3
                    if (self.row(y + h - 1, x, x + w) == edge and
                            all(self.pixel(x, y + i) == SPLASH_BORDER and
                                self.pixel(x + w - 1, y + i) == SPLASH_BORDER for i in range(h))):
                        return x, y
                start = line.find(edge, start + 1)
        return None

    def splash_fill(self, corner, scale=1):
        """Width in pixels of the bar's black fill, or None when the strip shows
        anything other than fill followed by track on every row of the bar."""
        x0, y0 = corner
        left, top, right, bottom = SplashLayout(scale).bar
        widths = set()
        for y in range(y0 + top, y0 + bottom):
            strip = [self.pixel(x, y) for x in range(x0 + left, x0 + right)]
            fill = 0
            while fill < len(strip) and strip[fill] == SPLASH_FILL:
                fill += 1
            if any(p != SPLASH_TRACK for p in strip[fill:]):
                return None
            widths.add(fill)
        return widths.pop() if len(widths) == 1 else None

    def splash_frame(self, corner, size):
        """How many rings of the splash at `corner`, from its edge inwards, are
        wholly the frame's grey: the frame's thickness."""
        x0, y0 = corner
        w, h = size
        ring = 0
        while 2 * ring < min(w, h):
            left, top, right, bottom = x0 + ring, y0 + ring, x0 + w - 1 - ring, y0 + h - 1 - ring
            edge = bytes(SPLASH_BORDER) * (right - left + 1)
            if not (self.row(top, left, right + 1) == edge and self.row(bottom, left, right + 1) == edge and
                    all(self.pixel(left, y) == SPLASH_BORDER and self.pixel(right, y) == SPLASH_BORDER
                        for y in range(top, bottom + 1))):
                break
            ring += 1
        return ring

    def splash_bar(self, corner, size):
        """The bar as drawn in the splash at `corner`: the rectangle its black
        fill and its track cover together, relative to the corner with right and
        bottom exclusive, and the fill's width; None unless they make one clean
        rectangle: on every row fill then track, and neither of them on the
        pixels around it. Pure black shows nowhere else in the picture."""
        x0, y0 = corner
        w, h = size
        black = [(x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)
                 if self.pixel(x, y) == SPLASH_FILL]
        if not black:
            return None
        left, top = min(x for x, _ in black), min(y for _, y in black)
        fill, bottom = max(x for x, _ in black) + 1 - left, max(y for _, y in black) + 1
        right = left + fill
        while right < x0 + w and self.pixel(right, top) == SPLASH_TRACK:
            right += 1
        expected = [SPLASH_FILL] * fill + [SPLASH_TRACK] * (right - left - fill)
        if any([self.pixel(x, y) for x in range(left, right)] != expected for y in range(top, bottom)):
            return None
        around = [(x, y) for x in range(left - 1, right + 1) for y in (top - 1, bottom)] + \
                 [(x, y) for x in (left - 1, right) for y in range(top, bottom)]
        if any(self.pixel(x, y) in (SPLASH_FILL, SPLASH_TRACK) for x, y in around):
            return None
        return (left - x0, top - y0, right - x0, bottom - y0), fill
