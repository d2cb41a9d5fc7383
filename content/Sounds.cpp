// The sound manager and its clips: the two interface clicks and the three effects of play,
// synthesised from sine tones and noise under short envelopes.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "content/Content.h"
#include "engine/core/App.h"
#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/foundation/SoundManager.h"

namespace vh {

namespace {

constexpr int kRate = 44100;

// A clip of `seconds` whose samples are `wave(t)` for t in seconds.
template <class Wave>
std::shared_ptr<const AudioClip> Synthesise(const char* name, float seconds, Wave wave) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = name;
    clip->sampleRate = kRate;
    int n = static_cast<int>(seconds * kRate);
    clip->samples.resize(n);
    for (int i = 0; i < n; ++i) clip->samples[i] = std::clamp(wave(static_cast<float>(i) / kRate), -1.0f, 1.0f);
    return clip;
}

float Sine(float frequency, float t) { return std::sin(2 * kPi * frequency * t); }
// A fast attack (5 ms) and an exponential fall with time constant `decay`.
float Pluck(float t, float decay) { return std::min(1.0f, t / 0.005f) * std::exp(-t / decay); }

// Reproducible white noise, so that every build sounds the same.
class Noise {
public:
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / static_cast<float>(1u << 23) - 1.0f;
    }

private:
    uint32_t state = 12345;
};

std::shared_ptr<const AudioClip> ClickRight() {
    return Synthesise("ClickRight", 0.09f, [](float t) {
        return 0.5f * Pluck(t, 0.02f) * (Sine(1320, t) + 0.3f * Sine(2640, t));
    });
}

// Two falling notes, soft and short.
std::shared_ptr<const AudioClip> ClickWrong() {
    return Synthesise("ClickWrong", 0.24f, [](float t) {
        float first = t < 0.11f ? Pluck(t, 0.04f) * Sine(392, t) : 0;
        float second = t >= 0.1f ? Pluck(t - 0.1f, 0.05f) * Sine(294, t) : 0;
        return 0.45f * (first + second);
    });
}

// The recoil shot: a bright noise crack over a falling low thump.
std::shared_ptr<const AudioClip> Jump() {
    Noise noise;
    float smoothed = 0;
    return Synthesise("Jump", 0.32f, [noise, smoothed](float t) mutable {
        smoothed += (noise.Next() - smoothed) * 0.35f;
        float crack = smoothed * Pluck(t, 0.035f);
        float thump = Sine(140 - 220 * t, t) * Pluck(t, 0.09f);
        return 0.55f * crack + 0.6f * thump;
    });
}

// A metallic clank: two inharmonic partials and a touch of noise.
std::shared_ptr<const AudioClip> GunHit() {
    Noise noise;
    return Synthesise("GunHit", 0.28f, [noise](float t) mutable {
        float ring = Sine(730, t) + 0.6f * Sine(1187, t) + 0.35f * Sine(1960, t);
        return 0.32f * ring * Pluck(t, 0.06f) + 0.25f * noise.Next() * Pluck(t, 0.012f);
    });
}

// A two-note chime, rising a fourth.
std::shared_ptr<const AudioClip> Coin() {
    return Synthesise("Coin", 0.36f, [](float t) {
        float first = t < 0.09f ? Pluck(t, 0.05f) * Sine(988, t) : 0;
        float second = t >= 0.08f ? Pluck(t - 0.08f, 0.09f) * Sine(1319, t) : 0;
        return 0.42f * (first + 0.25f * Sine(1976, t) * (t < 0.09f ? Pluck(t, 0.03f) : 0) + second);
    });
}

void RegisterEffect(App& app, const char* name, std::shared_ptr<const AudioClip> clip) {
    app.RegisterTemplate(name, [name, clip](Scene& scene) -> GameObject& {
        GameObject& object = scene.CreateObject(name);
        auto& source = object.AddComponent<AudioSource>();
        source.clip = clip;
        source.playOnAwake = true;
        return object;
    });
}

}  // namespace

void RegisterSoundTemplates(App& app) {
    RegisterEffect(app, "SoundJump", Jump());
    RegisterEffect(app, "SoundGunHit", GunHit());
    RegisterEffect(app, "SoundCoin", Coin());
    auto right = ClickRight();
    auto wrong = ClickWrong();
    // Every scene carries one; the first created survives and later copies remove themselves.
    app.RegisterTemplate("SoundManager", [right, wrong](Scene& scene) -> GameObject& {
        GameObject& object = scene.CreateObject("SoundManager");
        object.AddComponent<AudioSource>();
        auto& manager = object.AddComponent<SoundManager>();
        manager.soundJump = "SoundJump";
        manager.soundGunHit = "SoundGunHit";
        manager.soundCoin = "SoundCoin";
        manager.clickRight = right;
        manager.clickWrong = wrong;
        return object;
    });
}

}  // namespace vh
