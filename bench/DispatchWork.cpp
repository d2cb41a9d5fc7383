/*
 * Two types add the same 0.5 per Update, one behind a plain virtual base and one as an engine
 * component, so their timings differ by dispatch alone.
 */
#include "bench/DispatchWork.h"

#include "engine/core/GameObject.h"

namespace vh::bench {

namespace {

struct Spinner : Work {
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

class SpinnerComponent : public Component {
public:
    float angle = 0;
    void Update() override { angle += 0.5f; }
};

}  // namespace

// The caller owns the objects, each allocated separately; a zero or negative count gives an empty
// vector.
std::vector<std::unique_ptr<Work>> MakeSpinners(int count) {
    std::vector<std::unique_ptr<Work>> items;
    for (int i = 0; i < count; ++i) items.push_back(std::make_unique<Spinner>());
    return items;
}

void AddSpinnerComponent(GameObject& object) { object.AddComponent<SpinnerComponent>(); }

}  // namespace vh::bench
