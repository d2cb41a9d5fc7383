/*
 * Decodes a PNG once into a flat RGB buffer and boils regions of it down to single numbers that
 * tests hold against thresholds. The measures walk their region through Picture::ForEach, directly
 * or by way of Mean, Share or Values. A picture that failed to load has no pixels to visit, so
 * they give 0; ExpectDrawn therefore belongs before them.
 */
#include "tests/e2e/Picture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb_image.h>

namespace vh::e2e {

namespace {

// The region's channel values, pixel by pixel.
std::vector<int> Values(const Picture& p, Region r) {
    std::vector<int> values;
    p.ForEach(r, [&](int red, int green, int blue) { values.insert(values.end(), {red, green, blue}); });
    return values;
}

// The mean of `measure(r, g, b)` over the region's pixels.
template <class Measure>
float Mean(const Picture& p, Region r, Measure measure) {
    double sum = 0;
    long n = 0;
    p.ForEach(r, [&](int red, int green, int blue) {
        sum += measure(red, green, blue);
        ++n;
    });
    return n ? static_cast<float>(sum / n) : 0;
}

}  // namespace

Picture::Picture(const std::string& path) {
    int channels = 0;
    // Asking for 3 channels makes stb_image convert grey or RGBA files too; ForEach relies on
    // three bytes per pixel.
    if (unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3)) {
        pixels.assign(data, data + static_cast<size_t>(width) * height * 3);
        stbi_image_free(data);
    }
}

float Luminance(int r, int g, int b) { return 0.2126f * r + 0.7152f * g + 0.0722f * b; }

size_t Colours(const Picture& p, Region r) {
    std::set<int> seen;
    // Packs 5 bits per channel into one key: (255, 143, 31) gives 31, 17 and 3, so 32291.
    p.ForEach(r, [&](int red, int green, int blue) { seen.insert((red >> 3) << 10 | (green >> 3) << 5 | (blue >> 3)); });
    return seen.size();
}

float Spread(const Picture& p, Region r) {
    float mean = MeanLuminance(p, r);
    float squares = Mean(p, r, [](int red, int green, int blue) {
        float l = Luminance(red, green, blue);
        return l * l;
    });
    // Mean of squares less squared mean: on a flat region rounding can take it just below 0, where
    // sqrt gives NaN.
    return std::sqrt(std::max(0.0f, squares - mean * mean));
}

float MeanLuminance(const Picture& p, Region r) { return Mean(p, r, Luminance); }

float BrightShare(const Picture& p, Region r, float level) {
    return Share(p, r, [level](int red, int green, int blue) { return Luminance(red, green, blue) > level; });
}

float DarkShare(const Picture& p, Region r, float level) {
    return Share(p, r, [level](int red, int green, int blue) { return Luminance(red, green, blue) < level; });
}

float ColourDistance(const Picture& p, Region r, Rgb colour) {
    return Mean(p, r, [colour](int red, int green, int blue) {
        return std::hypot(red - colour.r, green - colour.g, blue - colour.b);
    });
}

float Difference(const Picture& a, const Picture& b, Region r) {
    std::vector<int> first = Values(a, r), second = Values(b, r);
    // A 0 from here means nothing could be compared, not that the pictures match.
    if (first.empty() || first.size() != second.size()) return 0;
    double sum = 0;
    for (size_t i = 0; i < first.size(); ++i) sum += std::abs(first[i] - second[i]);
    return static_cast<float>(sum / first.size());
}

void ExpectDrawn(const Picture& p, const std::string& what) {
    // A fatal failure leaves only this function, so the caller must check HasFatalFailure before
    // measuring further.
    ASSERT_TRUE(p.Loaded()) << what << ": no picture";
    EXPECT_EQ(p.width, 1280) << what;
    EXPECT_EQ(p.height, 720) << what;
    EXPECT_GT(Colours(p, kWhole), 60u) << what;
    EXPECT_GT(Spread(p, kWhole), 12.0f) << what;
}

}  // namespace vh::e2e
