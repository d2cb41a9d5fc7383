#pragma once
// Pumps the App's NetService once per frame, after input and before the updates: callbacks,
// spawns, remote calls and streams of other clients arrive there, and due streams are written.
#include "engine/core/EngineSystem.h"

namespace vh {

class NetSystem : public EngineSystem {
public:
    void BeforeUpdate(Scene& scene) override;
};

}  // namespace vh
