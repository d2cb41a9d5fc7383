#pragma once
// A model of an animation state machine: which state plays on which layer, from which normalised
// time. Playing a state, also the one already playing, restarts it.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace vh {

class Animator : public Component {
public:
    std::vector<std::string> states;  // the states the controller knows (authored)
    float stateLength = 0.25f;        // seconds a state takes to play through

    // Plays `state` on `layer` from `normalizedTime`; unknown states log a line and are ignored.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);

    const std::string& currentState() const { return current; }
    int currentLayer() const { return layer; }
    int playCount() const { return plays; }
    // Scaled seconds since the current state started.
    float timeInState() const;

private:
    std::string current;
    int layer = 0;
    int plays = 0;
    double startedAt = 0;
    float startNormalized = 0;
};

}  // namespace vh
