// The headless models of animators and audio sources.
#include <algorithm>

#include "engine/core/Animator.h"
#include "engine/core/App.h"
#include "engine/core/AudioSource.h"

namespace vh {

void Animator::Play(std::string_view state, int onLayer, float normalizedTime) {
    // An animator with an empty state list accepts any name. With a list, an unknown name returns
    // here, so the current state, its clock and the play count stay as they were.
    if (!states.empty() && std::find(states.begin(), states.end(), state) == states.end()) {
        app().log.Warn("animator on '" + gameObject().name + "' has no state '" + std::string(state) + "'");
        return;
    }
    current = state;
    layer = onLayer < 0 ? 0 : onLayer;
    startNormalized = normalizedTime;
    startedAt = app().time.time;
    ++plays;
}

float Animator::timeInState() const { return static_cast<float>(app().time.time - startedAt); }

void AudioSource::Awake() {
    if (playOnAwake) Play();
}

void AudioSource::Play() {
    playing = clip != nullptr;
    // Unscaled time keeps the clip advancing while the time scale is 0.
    startedAt = app().time.unscaledTime;
    mixerPosition = 0;
    ++playGeneration;
    ++plays;
}

void AudioSource::Stop() { playing = false; }

bool AudioSource::isPlaying() const {
    // Nothing clears the flag when a clip runs out; the end follows from elapsed time. A 2-second
    // clip without loop reports false from 2.0 on.
    if (!playing || !clip || isDestroyed()) return false;
    return loop || playbackTime() < clip->Length();
}

float AudioSource::playbackTime() const { return static_cast<float>(app().time.unscaledTime - startedAt); }

}  // namespace vh
