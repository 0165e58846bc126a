"""How sharp the splash's picture is on screen, and whether it is the artwork
made for twice the density: above 100 % the program must show that artwork
brought to the screen's size, not the plain 300x80 picture enlarged.

Two measures over the picture's cloud and caption (the design's x 4 to 296 and
y 4 to 76, without the rows around the bar), on luminance:

- Edge steepness: the differences between neighbouring pixels, across and
  down, each weighted by itself (the sum of their squares over the sum of their
  sizes). An edge crossed in one step of height h adds h to it, the same edge
  blurred over k pixels h/k; flat areas add nothing, so the measure tells how
  sharp the edges are, not how many there are. An enlarged plain picture has
  blurred edges. It must not: its steepness must be well above that of the
  plain picture enlarged to the same size (ImageMagick's default enlargement).
- Difference from the artwork: the mean difference from the artwork made for
  twice the density, brought to the same size by ImageMagick (averaged where
  it shrinks). Enlarging the plain picture by repeating pixels keeps its edges
  steep but puts them in the wrong places; the picture on screen must be much
  closer to the artwork than the plain picture enlarged is.
"""
import os

from rig import pixels

RES = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "res"))
PLAIN = os.path.join(RES, "splash.png")
DENSE = os.path.join(RES, "splash@2x.png")

# The picture on screen is sharper than the plain one enlarged by this much
# at least (measured under Wine: 1.27 times at 125 %, 1.58 at 150 %, 1.53 at
# 175 %, 2.5 at 200 %; the plain picture enlarged by the toolkit's bicubic or
# bilinear filter, 1.01 times and less)...
SHARPER_THAN_PLAIN = 1.15
# ...and differs from the artwork by at most this part of what the plain one
# enlarged differs (measured under Wine: 0.41 at 125 %, 0.42 at 150 %, 0.51 at
# 175 %, 0 at 200 %; the plain picture enlarged by any of the toolkit's
# filters, pixel repetition included, 0.86 and more).
CLOSER_THAN_PLAIN = 0.65


def measured_area(layout):
    """The pixels (x, y) of the picture that the measures look at."""
    x0, x1 = layout.scaled(4), layout.scaled(296)
    y0, y1 = layout.scaled(4), layout.scaled(76)
    bar0, bar1 = layout.scaled(54), layout.scaled(60)
    return [(x, y) for y in range(y0, y1) if not bar0 <= y < bar1 for x in range(x0, x1)]


def steepness(values, width, area):
    squares = sizes = 0.0
    for x, y in area:
        here = values[y * width + x]
        for step in (values[y * width + x + 1] - here, values[(y + 1) * width + x] - here):
            squares += step * step
            sizes += abs(step)
    return squares / sizes if sizes else 0.0


def difference(values, other, width, area):
    return sum(abs(values[y * width + x] - other[y * width + x]) for x, y in area) / len(area)


def artwork(path, density, layout):
    """Luminance of the artwork made for `density` brought to the layout's size."""
    width, height = layout.size
    how = "-scale" if layout.scale < density else "-resize"
    return pixels.Screen(path, how, "%dx%d!" % (width, height)).luminance((0, 0), (width, height))


def measure(screen, corner, layout):
    """The measures of the picture at `corner`, beside those of the plain
    picture enlarged to its size."""
    width, height = layout.size
    shown = screen.luminance(corner, (width, height))
    dense, plain = artwork(DENSE, 2, layout), artwork(PLAIN, 1, layout)
    area = measured_area(layout)
    return dict(steepness=steepness(shown, width, area), plain_steepness=steepness(plain, width, area),
                difference=difference(shown, dense, width, area),
                plain_difference=difference(plain, dense, width, area))


def plain_at_one(screen, corner):
    """Pixels of the picture at `corner`, inside its frame and outside the
    bar's rows, that differ from the plain picture: at 100 % it is shown as it is."""
    layout = pixels.SplashLayout(1)
    width, height = layout.size
    shown = screen.luminance(corner, (width, height))
    plain = pixels.Screen(PLAIN).luminance((0, 0), (width, height))
    return sum(1 for x, y in measured_area(layout) if shown[y * width + x] != plain[y * width + x])
