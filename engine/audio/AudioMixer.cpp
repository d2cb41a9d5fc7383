/*
 * Mixes the scene's clips into mono float samples and pushes them to an SDL device queue. EndFrame
 * works out how many samples the queue lacks and has Mix produce that many, while Mix keeps a
 * fractional read position per source between calls. A device id of 0 stands for no device, and
 * EndFrame and Shutdown then return at once.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/AudioSource.h"

namespace vh {

AudioMixer::AudioMixer(App& app, bool openDevice) {
    if (!openDevice) return;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        app.log.Info(std::string("no audio device (") + SDL_GetError() + "): the game runs silently");
        return;
    }
    // A driver that lists no output device (ALSA without a sound card) is not asked to open
    // one: the attempt fails anyway and floods standard error.
    if (SDL_GetNumAudioDevices(0) == 0) {
        app.log.Info(std::string("no audio device (") + SDL_GetCurrentAudioDriver() + " lists none): the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    SDL_AudioSpec want{};
    want.freq = kSampleRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = 512;
    SDL_AudioSpec have{};
    // With no callback set, SDL takes samples through SDL_QueueAudio. Allowing no changes (the
    // last 0) makes SDL convert for the hardware, so Mix can rely on mono floats at kSampleRate.
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        app.log.Info(std::string("no audio device (") + SDL_GetError() + "): the game runs silently");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    // SDL opens devices paused; without this call nothing queued would play.
    SDL_PauseAudioDevice(device, 0);
}

AudioMixer::~AudioMixer() { Shutdown(); }

void AudioMixer::Shutdown() {
    if (device == 0) return;
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    device = 0;
}

void AudioMixer::Mix(Scene& scene, float* out, int count) {
    std::map<const AudioSource*, Voice> still;
    for (AudioSource* source : scene.FindObjectsOfType<AudioSource>()) {
        auto found = voices.find(source);
        Voice voice = found != voices.end() ? found->second : Voice{};
        // A new voice or a changed playGeneration starts from the source's mixerPosition;
        // otherwise the voice's own position, with its fraction, goes on.
        if (found == voices.end() || voice.generation != source->playGeneration) {
            voice.generation = source->playGeneration;
            voice.position = static_cast<double>(source->mixerPosition);
        }
        const AudioClip* clip = source->clip.get();
        if (clip && !clip->samples.empty() && source->isPlaying() && !source->mute) {
            // Clip samples per output sample: a 22050 Hz clip steps by 0.5, so each of its samples
            // is used twice.
            double step = static_cast<double>(clip->sampleRate) / kSampleRate;
            double length = static_cast<double>(clip->samples.size());
            float volume = source->volume;
            for (int i = 0; i < count; ++i) {
                if (voice.position >= length) {
                    if (!source->loop) break;
                    // Keeps the overshoot, so loops stay in time: position 1000.5 in a 1000-sample
                    // clip goes on at 0.5.
                    voice.position = std::fmod(voice.position, length);
                }
                out[i] += clip->samples[static_cast<size_t>(voice.position)] * volume;
                voice.position += step;
            }
            source->mixerPosition = static_cast<size_t>(voice.position);
        }
        still[source] = voice;
    }
    // Voices of sources not found in this call are dropped here, so the map does not collect stale
    // pointers.
    voices = std::move(still);
}

void AudioMixer::EndFrame(Scene& scene) {
    // A paused App is silent; its sources go on from where they were when it resumes.
    if (device == 0 || scene.app().paused()) return;
    // Keep a little more than two frames queued, so that a slow frame does not leave a gap.
    float lead = std::clamp(scene.app().time.unscaledDeltaTime * 2.5f, 0.04f, 0.25f);
    // At 60 frames a second the lead is about 0.0417 s, or 1837 samples; with 600 still queued,
    // 1237 are mixed.
    int target = static_cast<int>(lead * kSampleRate);
    int queued = static_cast<int>(SDL_GetQueuedAudioSize(device) / sizeof(float));
    int count = target - queued;
    if (count <= 0) return;
    buffer.assign(static_cast<size_t>(count), 0.0f);
    Mix(scene, buffer.data(), count);
    // Mix adds sources together, so the sum can leave -1..1.
    for (float& s : buffer) s = std::clamp(s, -1.0f, 1.0f);
    SDL_QueueAudio(device, buffer.data(), static_cast<Uint32>(count * sizeof(float)));
}

}  // namespace vh
