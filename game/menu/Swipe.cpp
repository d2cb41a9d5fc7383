/*
 * Measures the pointer's drag frame by frame and turns a long enough one into direction flags. The
 * plain flags last one frame, while the queued left and right events stay up until a consumer
 * clears them or the touch ends in Reset.
 */
#include "game/menu/Swipe.h"

#include <cmath>

#include "engine/core/App.h"

namespace vh {

void Swipe::Start() {
    // Replaces whatever distance was set on the component before.
    maxDistanceSwipe = 15;
    Reset();
}

void Swipe::Reset() {
    startTouch = {};
    swipeDelta = {};
    isDraging = false;
    isEventHandle = false;
    isEventHandleLeft = false;
    isEventHandleRight = false;
    onceTime = true;
}

void Swipe::Update() {
    const Input& input = app().input;
    tap = swipeLeft = swipeRight = swipeUp = swipeDown = false;

    if (input.PointerDown()) {
        tap = true;
        isDraging = true;
        startTouch = input.PointerPosition();
    } else if (input.PointerUp()) {
        if (swipeDelta.Magnitude() > maxDistanceSwipe && isDraging) {
            // swipeDelta still holds the offset of the last held frame. Nothing is queued here, so
            // the release cannot step the carousel a second time.
            Recognise(false);
            isDraging = false;
        }
        Reset();
        return;
    }

    // A touch that began exactly at the screen origin is indistinguishable from no touch.
    bool touchStarted = startTouch.x * startTouch.x + startTouch.y * startTouch.y >= 9.9999994e-11f;
    if (touchStarted && input.PointerHeld()) {
        swipeDelta = input.PointerPosition() - startTouch;
        // Both latches stay set until Reset, so dragging on or turning back queues nothing more in
        // this touch.
        if (swipeDelta.Magnitude() > maxDistanceSwipe && !isEventHandle && onceTime) {
            Recognise(true);
            isEventHandle = true;
            onceTime = false;
        }
    }
}

void Swipe::Recognise(bool queueHorizontal) {
    float dx = swipeDelta.x, dy = swipeDelta.y;
    // The longer axis wins and a tie counts as vertical: (-20, 5) is left, (12, 12) is up.
    if (std::fabs(dx) > std::fabs(dy)) {
        if (dx < 0) {
            swipeLeft = true;
            if (queueHorizontal) isEventHandleLeft = true;
        } else {
            swipeRight = true;
            if (queueHorizontal) isEventHandleRight = true;
        }
    } else if (dy < 0) {
        swipeDown = true;
    } else {
        swipeUp = true;
    }
}

}  // namespace vh
