#pragma once
// A short line that rises and fades over a moment, the visible answer to a hit, a new record, a
// purchase or a reward. The component sits on the text's own object, which is hidden between
// pops; it runs on unscaled time, so a pop shown on a stopped game still plays.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class RectTransform;
class Text;

class Pop : public Component {
public:
    // The line that pops.
    Text* text = nullptr;
    // The colour the line pops in.
    Color color{1, 1, 1, 1};
    // Seconds a pop lasts, and how far it rises in that time (reference pixels).
    float seconds = 0.9f;
    float rise = 60;

    // Shows `line` from the text's place; a pop still running starts again.
    void Show(const std::string& line);
    void Update() override;

private:
    RectTransform* rect = nullptr;
    Vector2 home;
    float age = 0;
};

}  // namespace vh
