#pragma once
// How the match's texts show values: distances truncated toward zero and followed by "M", and a
// write that skips a text the scene does not have.
#include <string>

namespace vh {

class Text;

// 12.9 reads "12M"; -0.5 reads "0M".
std::string Metres(float distance);
// Writes `value` into `text` when the scene has it.
void SetText(Text* text, const std::string& value);

}  // namespace vh
