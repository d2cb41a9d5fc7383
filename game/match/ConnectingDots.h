#pragma once
// The animated dots of the connection and waiting texts: " ." repeated 0, 1, 2, 3 times in turn,
// changing three times a second.
#include <cmath>
#include <string>

namespace vh {

// The dots `secondsSinceLoad` after the scene loaded.
inline std::string ConnectingDots(float secondsSinceLoad) {
    int n = static_cast<int>(std::floor(std::fmod(secondsSinceLoad * 3, 4.0f)));
    std::string dots;
    for (int i = 0; i < n; ++i) dots += " .";
    return dots;
}

}  // namespace vh
