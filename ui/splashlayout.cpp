#include "ui/splashlayout.h"

#include <cmath>

namespace {
constexpr int kDesignWidth = 300;
constexpr int kDesignHeight = 80;
constexpr int kDesignFrame = 1;
constexpr int kDesignBar[] = {90, 56, 290, 58};  // left, top, right, bottom

// Half up, so that no length shrinks where it falls on a half pixel
// (90 at 125 % is 112.5: the bar starts at 113).
int Scaled(int designPixels, double scale) { return static_cast<int>(std::lround(designPixels * scale)); }
}  // namespace

SplashLayout SplashLayoutAt(double scale) {
    return SplashLayout{Scaled(kDesignWidth, scale),   Scaled(kDesignHeight, scale),
                        Scaled(kDesignFrame, scale),   Scaled(kDesignBar[0], scale),
                        Scaled(kDesignBar[1], scale),  Scaled(kDesignBar[2], scale),
                        Scaled(kDesignBar[3], scale)};
}

int SplashLayout::FillWidth(int percentage) const {
    return static_cast<int>(static_cast<double>(barRight - barLeft) * percentage / 100);
}
