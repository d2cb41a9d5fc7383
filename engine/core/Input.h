#pragma once
// The primary pointer (touch or left mouse) and the back key, as the game reads them each frame.
// The window feeds it; tests, scripts and bots inject into it. Positions are screen pixels with the
// origin at the bottom left.
#include <vector>

#include "engine/core/Math.h"

namespace vh {

class Input {
public:
    // Per-frame state, valid from the start of the frame.
    bool PointerDown() const { return down && !consumed; }
    bool PointerHeld() const { return held && !consumed; }
    bool PointerUp() const { return up && !consumed; }
    Vector2 PointerPosition() const { return position; }
    bool BackKeyDown() const { return back && !consumed; }

    // Events; they take effect at the start of the next frame, in the order given.
    void PressPointer(Vector2 at);
    void MovePointer(Vector2 to);
    void ReleasePointer();
    void PressBack();

    // Called by the App at the start of each frame.
    void BeginFrame();
    // Takes this frame's pointer and back key away from everything after the caller (a modal
    // screen on top of the game has them); the pointer position stays.
    void Consume() { consumed = true; }

private:
    enum class Kind { Press, Move, Release, Back };
    struct Event {
        Kind kind;
        Vector2 at;
    };
    std::vector<Event> queue;
    bool down = false, held = false, up = false, back = false;
    bool consumed = false;  // this frame's input was taken by a modal screen
    Vector2 position;
};

}  // namespace vh
