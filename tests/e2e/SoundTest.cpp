// The game's sound as a player hears it: the real executable in a window mixes through SDL's
// disk audio driver, which writes the device's samples to a file in real time; the recording of
// a short session (menu, then survival play) is searched for the game's own shot and click clips.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Run.h"
#include "content/Content.h"
#include "engine/core/App.h"
#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/foundation/SoundManager.h"

using namespace vh;
using namespace vh::e2e;

namespace {

constexpr int kRate = 44100;       // the mixer's rate: mono 32-bit floats
constexpr float kSilence = 1e-4f;  // below this a sample is silent

// The clips the game plays, from its own content.
struct Clips {
    std::vector<float> shot, click;
};

Clips GameClips() {
    App app;
    RegisterContent(app);
    app.RegisterScene("Clips", [](Scene&) {});
    app.LoadScene("Clips");
    Scene& scene = *app.activeScene();
    Clips clips;
    if (auto jump = scene.Instantiate("SoundJump"); jump.IsSet())
        if (auto* source = jump->GetComponent<AudioSource>(); source && source->clip) clips.shot = source->clip->samples;
    if (auto manager = scene.Instantiate("SoundManager"); manager.IsSet())
        if (auto* sound = manager->GetComponent<SoundManager>(); sound && sound->clickRight)
            clips.click = sound->clickRight->samples;
    return clips;
}

std::vector<float> ReadSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<float> samples(in ? static_cast<size_t>(in.tellg()) / sizeof(float) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(samples.data()), static_cast<std::streamsize>(samples.size() * sizeof(float)));
    return samples;
}

// Where a sound starts: a sample that is heard after 10 ms of silence.
std::vector<size_t> Onsets(const std::vector<float>& r) {
    std::vector<size_t> onsets;
    size_t quietSince = 0;
    for (size_t i = 0; i < r.size(); ++i) {
        if (std::fabs(r[i]) < kSilence) continue;
        if (i - quietSince >= kRate / 100) onsets.push_back(i);
        quietSince = i + 1;
    }
    return onsets;
}

// How many samples are heard at all (a gap in the device's queue only adds silence).
size_t HeardSamples(const std::vector<float>& r) {
    size_t heard = 0;
    for (float s : r) heard += std::fabs(s) >= kSilence;
    return heard;
}

// How many of the recording's onsets begin with `clip`: its first 40 ms match the recording
// there (normalised correlation above 0.9, at any gain, within a few samples of the onset).
int Occurrences(const std::vector<float>& r, const std::vector<float>& clip) {
    const size_t length = std::min<size_t>(clip.size(), kRate / 25);
    double clipEnergy = 0;
    for (size_t i = 0; i < length; ++i) clipEnergy += clip[i] * clip[i];
    int found = 0;
    for (size_t onset : Onsets(r)) {
        double best = 0;
        for (size_t k = onset > 64 ? onset - 64 : 0; k <= onset + 8 && k + length <= r.size(); ++k) {
            double dot = 0, energy = 0;
            for (size_t i = 0; i < length; ++i) {
                dot += r[k + i] * clip[i];
                energy += r[k + i] * r[k + i];
            }
            if (energy > 0) best = std::max(best, dot / std::sqrt(energy * clipEnergy));
        }
        found += best > 0.9;
    }
    return found;
}

// A returning player opens the settings, turns the sound on or off, closes them, starts an
// endless survival run, taps three times, pauses and resumes.
std::string Session(const char* soundButton) {
    return std::string("set store string FirstPlayername OK\nset store string NamePlayer Tester\n"
                       "set store string FirstQualityGraphic OK\nset store int QualityGraphic 0\n"
                       "set store int TypeGame 2\n"
                       "frames 30\nclick ClosePanel\nframes 10\nclick PanelSetting\nframes 10\nclick ") +
           soundButton +
           "\nclick ClosePanel\nframes 10\nclick PanelModeGames\nframes 10\nclick EnterGameplayOffline1\n"
           "until-scene Gameplay3 20\nframes 30\n"
           "tap 640 400\nframes 25\ntap 640 400\nframes 25\ntap 640 400\nframes 25\n"
           "back\nframes 20\nclick ResumeGame\nframes 25\nquit\n";
}

std::vector<float> Record(const char* soundButton, const TempDir& dir) {
    const std::string file = dir.File(std::string(soundButton) + ".raw");
    Result r = RunWithScript("SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + file +
                                 " ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 " +
                                 std::string(VORNHELM_BIN) + " --profile " + dir.File("p.db") + " --scene Menu",
                             Session(soundButton), dir);
    EXPECT_EQ(r.status, 0) << r.out;
    return ReadSamples(file);
}

TEST(Sound, TheMixHoldsTheShotsAndClicksAndMuteSilencesThem) {
    Clips clips = GameClips();
    ASSERT_FALSE(clips.shot.empty());
    ASSERT_FALSE(clips.click.empty());

    TempDir on, off;
    std::vector<float> heard = Record("Normal", on);
    ASSERT_GT(heard.size(), static_cast<size_t>(kRate)) << "less than a second recorded";
    EXPECT_GE(Occurrences(heard, clips.shot), 2) << "the taps' shots";
    // Closing panels, entering play, pausing and resuming.
    EXPECT_GE(Occurrences(heard, clips.click), 4) << "the clicks";

    // Muted, only what sounded before the sound was turned off is heard: the two clicks of
    // closing the first panel and opening the settings, and no shot.
    std::vector<float> muted = Record("Mute", off);
    ASSERT_GT(muted.size(), static_cast<size_t>(kRate)) << "less than a second recorded";
    EXPECT_EQ(Occurrences(muted, clips.shot), 0);
    EXPECT_LE(HeardSamples(muted), 2 * clips.click.size());
}

}  // namespace
