/*
 * Formats distances as whole-number labels and assigns strings to texts, doing nothing for a null
 * text.
 */
#include "game/foundation/DisplayText.h"

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace vh {

std::string Metres(float distance) { return std::to_string(Mathf::Truncate(distance)) + "M"; }

void SetText(Text* text, const std::string& value) {
    if (text) text->text = value;
}

}  // namespace vh
