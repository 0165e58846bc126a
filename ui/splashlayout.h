// Where the splash's parts fall on a screen of any scale, so that it looks the
// size it was designed at (300x80) on every screen: each length of the design
// times the scale, rounded half up.
#pragma once

struct SplashLayout {
    // The window and its picture.
    int width, height;
    // Thickness of the grey frame, the design's one pixel: the scale rounded.
    int frame;
    // The progress bar, right and bottom exclusive.
    int barLeft, barTop, barRight, barBottom;

    // Width of the bar's fill at `percentage`, truncated toward zero; not
    // clamped, as the percentage is not.
    int FillWidth(int percentage) const;
};

// The layout at `scale` pixels per design pixel (1.25 on a screen at 125 %).
SplashLayout SplashLayoutAt(double scale);
