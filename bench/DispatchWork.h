#pragma once
// The work of the dispatch benchmark, defined in a translation unit of its own so that the
// compiler of the timing loops sees neither class and must call through the virtual table.
#include <memory>
#include <vector>

#include "engine/core/Component.h"

namespace vh::bench {

// A plain polymorphic object, the baseline.
struct Work {
    virtual ~Work() = default;
    virtual void Update() = 0;
};
std::vector<std::unique_ptr<Work>> MakeSpinners(int count);

// The same work as a component; adds one to each object of a fresh scene.
void AddSpinnerComponent(GameObject& object);

}  // namespace vh::bench
