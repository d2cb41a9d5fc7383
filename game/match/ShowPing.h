#pragma once
// The round-trip time to the room service: "PING: " and milliseconds.
#include "engine/core/Component.h"

namespace vh {

class Text;

class ShowPing : public Component {
public:
    // The text on the same object (found at start).
    Text* pingText = nullptr;

    void Start() override;
    void Update() override;
};

}  // namespace vh
