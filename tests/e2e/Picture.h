#pragma once
// Screenshots read back from their PNG files, and the broad measures the window tests judge them
// by: variety, brightness, text standing out from what it lies on, the difference of two moments.
// Never pixel by pixel.
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vh::e2e {

// A rectangle of the 1280×720 reference layout, from the top left (as scripts give points).
struct Region {
    int x, y, width, height;
};
inline constexpr Region kWhole{0, 0, 1280, 720};

// A screenshot read back from its PNG file.
class Picture {
public:
    explicit Picture(const std::string& path);
    bool Loaded() const { return !pixels.empty(); }

    // Calls `visit(r, g, b)` for every pixel of the region, scaled to the picture's size.
    template <class Visit>
    void ForEach(Region r, Visit visit) const {
        int x0 = r.x * width / 1280, x1 = (r.x + r.width) * width / 1280;
        int y0 = r.y * height / 720, y1 = (r.y + r.height) * height / 720;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 3];
                visit(p[0], p[1], p[2]);
            }
    }

    int width = 0, height = 0;
    std::vector<unsigned char> pixels;  // rows from the top, RGB
};

float Luminance(int r, int g, int b);
// The share of the region's pixels for which `holds(r, g, b)`.
template <class Holds>
float Share(const Picture& p, Region r, Holds holds) {
    long yes = 0, n = 0;
    p.ForEach(r, [&](int red, int green, int blue) {
        yes += holds(red, green, blue) ? 1 : 0;
        ++n;
    });
    return n ? static_cast<float>(yes) / n : 0;
}
// How many different colours the region holds (each channel taken to 5 bits).
size_t Colours(const Picture& p, Region r);
// The standard deviation of the region's luminance, 0..255.
float Spread(const Picture& p, Region r);
float MeanLuminance(const Picture& p, Region r);
// The share of the region's pixels brighter than `level` (0..255 luminance).
float BrightShare(const Picture& p, Region r, float level);
// The share of the region's pixels darker than `level` (0..255 luminance).
float DarkShare(const Picture& p, Region r, float level);
// A colour as the picture holds it, 0..255 per channel.
struct Rgb {
    int r, g, b;
};
// The mean distance of the region's pixels from `colour` in RGB, 0..442: near 0 where the region
// is drawn in that colour at full strength, larger where what lies behind shows through.
float ColourDistance(const Picture& p, Region r, Rgb colour);
// The mean difference of two pictures of the same size over a region, per channel, 0..255.
float Difference(const Picture& a, const Picture& b, Region r);
// What every screenshot of the game shows: a whole picture, of many colours, not one flat fill.
void ExpectDrawn(const Picture& p, const std::string& what);

}  // namespace vh::e2e
