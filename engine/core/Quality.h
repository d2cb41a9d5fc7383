#pragma once
// The graphics quality levels and the target frame rate.
#include <array>
#include <string>

namespace vh {

struct QualitySettings {
    static constexpr std::array<const char*, 6> names = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    int level = 3;
    int targetFrameRate = 60;  // -1: as fast as the display allows

    void SetQualityLevel(int value) { level = value < 0 ? 0 : (value > 5 ? 5 : value); }
    std::string LevelName() const { return names[level]; }
};

}  // namespace vh
