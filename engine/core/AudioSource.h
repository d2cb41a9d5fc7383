#pragma once
// A sound clip and the source that plays it. Headless, plays are recorded; with an audio device
// the mixer plays every source that is playing and not muted.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Component.h"

namespace vh {

struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    std::vector<float> samples;  // mono, -1..1
    float Length() const { return samples.empty() ? 0.0f : static_cast<float>(samples.size()) / sampleRate; }
};

class AudioSource : public Component {
public:
    std::shared_ptr<const AudioClip> clip;
    bool mute = false;
    bool playOnAwake = false;
    bool loop = false;
    float volume = 1.0f;

    // Starts the clip from its beginning (a clip already playing is cut off and restarted).
    void Play();
    void Stop();
    bool isPlaying() const;
    // Unscaled seconds since the clip started.
    float playbackTime() const;
    int playCount() const { return plays; }
    // The sample offset the mixer has reached; kept by the mixer.
    size_t mixerPosition = 0;
    unsigned playGeneration = 0;  // changes on each Play so the mixer restarts

    void Awake() override;

private:
    bool playing = false;
    double startedAt = 0;
    int plays = 0;
};

}  // namespace vh
