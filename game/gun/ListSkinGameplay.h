#pragma once
// The registry of gun templates of a gameplay scene: entry i is the gun of skin index i (the
// value stored under "MainIDSkin").
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class ListSkinGameplay : public Component {
public:
    // The scene's registry, set at creation.
    static Ref<ListSkinGameplay>& Instance() { return InstanceOf<ListSkinGameplay>(); }

    // Gun template names by skin index (authored).
    std::vector<std::string> listSkin;

    void Awake() override { Instance() = this; }
};

}  // namespace vh
