#pragma once
// A panel that restores normal time when it is closed (bound to the panel's close button).
#include "engine/core/Component.h"

namespace vh {

class UIPanel : public Component {
public:
    // Restores the time scale at once, hides the panel's object and plays the click.
    void ClosePanel();
    // Brings the time scale back to 1; its first step runs at once.
    Routine ReturnTimeScaleNormal();
};

}  // namespace vh
