/*
 * Gathers keywords into ad requests, works out banner dimensions from the screen size, and names
 * error codes for messages.
 */
#include "engine/ads/AdService.h"

#include <algorithm>

namespace vh {

AdRequest::Builder& AdRequest::Builder::AddKeyword(std::string keyword)
{
    keywords.push_back(std::move(keyword));
    return *this;
}

AdRequest AdRequest::Builder::Build() const
{
    AdRequest request;
    request.keywords = keywords;
    return request;
}

AdSize AdSize::CurrentOrientationAnchoredAdaptiveBanner(int width)
{
    return AdSize{width};
}

int AdSize::PixelWidth(int screenWidth) const
{
    return width == FullWidth ? screenWidth : std::min(width, screenWidth);
}

int AdSize::PixelHeight(int screenWidth, int screenHeight) const
{
    // Multiplying before dividing keeps the ratio in integers: a full-width banner on a 1080 x
    // 1920 screen is 168 high, while on 1920 x 1080 the height limit cuts 300 to 162.
    const int byWidth = PixelWidth(screenWidth) * 50 / 320;
    return std::max(1, std::min(byWidth, screenHeight * 15 / 100));
}

const char* ToString(AdErrorCode code)
{
    switch (code) {
    case AdErrorCode::NoFill: return "no fill";
    case AdErrorCode::NetworkError: return "network error";
    case AdErrorCode::InvalidRequest: return "invalid request";
    }
    return "unknown";
}

}  // namespace vh
