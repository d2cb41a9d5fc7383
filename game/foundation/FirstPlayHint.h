#pragma once
// A one-line hint the first time a game type is played: it tells a new player what the game type
// wants, stays for a few seconds of play and fades out. The profile remembers that it was shown
// (the key "FirstPlayHint" + game type), so it never comes back.
#include <string>

#include "engine/core/Component.h"

namespace vh {

class Image;
class Text;

class FirstPlayHint : public Component {
public:
    // The game type whose first play this hint belongs to (authored with the scene).
    int typeGame = 0;
    // The strip behind the hint and the hint's line; the strip's object is shown and hidden.
    Image* strip = nullptr;
    Text* hintText = nullptr;
    // Seconds of play (scaled time) the hint stays, then the seconds of its fade.
    float seconds = 6;
    float fadeSeconds = 0.6f;

    // Shows the hint if this game type has never shown it, and remembers that it has.
    void Start() override;
    // Counts the hint's time and fades it; hides the strip at the end.
    void Update() override;

private:
    float shownFor = 0;
    float stripAlpha = 1;
    float textAlpha = 1;
};

}  // namespace vh
