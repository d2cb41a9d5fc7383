#pragma once
// Turns the primary pointer's drag into at most one swipe event per touch: as soon as the drag
// passes `maxDistanceSwipe` pixels from where the touch began, one direction is recognised (and,
// for a horizontal swipe, left waiting for the skin carousel to consume it).
#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Swipe : public Component {
public:
    // The pointer went down in this frame.
    bool tap = false;
    // A swipe in that direction was recognised in this frame.
    bool swipeLeft = false, swipeRight = false, swipeUp = false, swipeDown = false;
    // A touch is in progress.
    bool isDraging = false;
    // Where the touch began, screen pixels.
    Vector2 startTouch;
    // The pointer's offset from startTouch, screen pixels.
    Vector2 swipeDelta;
    // The drag length in pixels beyond which a drag is a swipe (set to 15 at start).
    float maxDistanceSwipe = 30;
    // This touch's swipe has been recognised.
    bool isEventHandle = false;
    // A horizontal swipe waits to be consumed (cleared by the consumer).
    bool isEventHandleLeft = false, isEventHandleRight = false;
    // A swipe may still be recognised in this touch.
    bool onceTime = true;

    bool Tap() const { return tap; }
    Vector2 SwipeDelta() const { return swipeDelta; }
    bool SwipeLeft() const { return swipeLeft; }
    bool SwipeRight() const { return swipeRight; }
    bool SwipeUp() const { return swipeUp; }
    bool SwipeDown() const { return swipeDown; }
    bool IsDraging() const { return isDraging; }

    void Start() override;
    void Update() override;
    // Forgets the touch: start and offset zero, no drag, no pending event, a swipe allowed again.
    void Reset();

private:
    // Sets the one direction flag of swipeDelta; a horizontal swipe also waits to be consumed
    // when `queueHorizontal` is set.
    void Recognise(bool queueHorizontal);
};

}  // namespace vh
