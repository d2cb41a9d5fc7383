#pragma once
// The engine system that plays the audio sources through SDL2's audio device: each frame it
// mixes every playing, unmuted source's clip into mono samples and queues them a little ahead
// of the device. A machine without an audio device runs silently, with one log line; headless
// Apps make the mixer without a device at all.
#include <map>
#include <vector>

#include "engine/core/EngineSystem.h"

namespace vh {

class App;
class AudioSource;

class AudioMixer : public EngineSystem {
public:
    static constexpr int kSampleRate = 44100;

    // Opens the default audio device when `openDevice` is true.
    explicit AudioMixer(App& app, bool openDevice = true);
    ~AudioMixer() override;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    void EndFrame(Scene& scene) override;
    // Adds `count` samples at kSampleRate of every playing, unmuted source to `out` and moves
    // the sources on; a source restarts from its beginning when it was played again.
    void Mix(Scene& scene, float* out, int count);
    bool hasDevice() const { return device != 0; }
    // Closes the device; later frames are silent.
    void Shutdown();

private:
    struct Voice {
        unsigned generation = 0;
        double position = 0;  // in the clip's samples
    };
    unsigned device = 0;
    std::map<const AudioSource*, Voice> voices;
    std::vector<float> buffer;
};

}  // namespace vh
