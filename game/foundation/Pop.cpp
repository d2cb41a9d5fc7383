/*
 * Drives a pop from its age alone: showing a line resets the age, and each update places, fades
 * and finally hides the text.
 */
#include "game/foundation/Pop.h"

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace vh {

void Pop::Show(const std::string& line) {
    if (!text) return;
    // The resting place is read at the first pop only, so a restart in mid-rise does not begin
    // from a raised position.
    if (!rect) {
        rect = GetComponent<RectTransform>();
        if (rect) home = rect->anchoredPosition;
    }
    text->text = line;
    age = 0;
    gameObject().SetActive(true);
    Update();
}

void Pop::Update() {
    // Halfway through, t is 0.5: the line has risen half its way and keeps 1 - 0.25, three
    // quarters of its alpha.
    const float t = Mathf::Clamp01(age / seconds);
    if (rect) rect->anchoredPosition = {home.x, home.y + rise * t};
    if (text) text->color = {color.r, color.g, color.b, color.a * (1 - t * t)};
    if (t >= 1) gameObject().SetActive(false);
    age += app().time.unscaledDeltaTime;
}

}  // namespace vh
