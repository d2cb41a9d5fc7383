// The mixer: what the playing sources add to the output, and how the mixer copes with having
// no audio device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/audio/AudioMixer.h"
#include "engine/core/App.h"
#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"

using namespace vh;

namespace {

// A clip whose samples are 1, 2, 3, ... / 100, at `rate` samples per second.
std::shared_ptr<AudioClip> Ramp(int count, int rate = AudioMixer::kSampleRate) {
    // The clip is shared by pointer with the source it is given to. Each value is a whole number
    // divided once, so it rounds to the same float as the literal 0.03f, and tests may compare
    // exactly.
    auto clip = std::make_shared<AudioClip>();
    clip->name = "ramp";
    clip->sampleRate = rate;
    for (int i = 1; i <= count; ++i) clip->samples.push_back(static_cast<float>(i) / 100.0f);
    return clip;
}

// Tests call Mix by hand to pull samples, so how much time passes depends only on the counts they
// ask for.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The scene builder runs inside LoadScene and fills both pointers, so the clips can be set
        // only after that call.
        app.RegisterScene("S", [this](Scene& s) {
            first = &s.CreateObject("first").AddComponent<AudioSource>();
            second = &s.CreateObject("second").AddComponent<AudioSource>();
        });
        app.LoadScene("S");
        first->clip = Ramp(4);
        second->clip = Ramp(4);
    }
    std::vector<float> Mix(int count) {
        // The buffer starts at zero, so samples to which no source adds read as silence.
        std::vector<float> out(static_cast<size_t>(count), 0.0f);
        mixer.Mix(*app.activeScene(), out.data(), count);
        return out;
    }
    App app;
    // Declared after the App it refers to, so it is built after it and destroyed before it.
    AudioMixer mixer{app, false};
    AudioSource* first = nullptr;
    AudioSource* second = nullptr;
};

using Samples = std::vector<float>;

TEST_F(MixerTest, APlayingSourceAddsItsClipOnceThenSilence) {
    first->Play();
    // Six samples are asked of a clip of four: the last two stay zero, and the next call must not
    // start the clip over.
    EXPECT_EQ(Mix(6), (Samples{0.01f, 0.02f, 0.03f, 0.04f, 0, 0}));
    EXPECT_EQ(Mix(2), (Samples{0, 0}));
}

TEST_F(MixerTest, SourcesThatAreNotHeardAddNothing) {
    first->mute = true;
    first->Play();
    EXPECT_EQ(Mix(3), (Samples{0, 0, 0}));  // muted
    // The mute is lifted before the stop, so the next silence has to come from the stop.
    first->mute = false;
    first->Stop();
    EXPECT_EQ(Mix(3), (Samples{0, 0, 0}));  // stopped
    first->gameObject().SetActive(false);
    first->Play();
    EXPECT_EQ(Mix(3), (Samples{0, 0, 0}));  // on an inactive object
}

TEST_F(MixerTest, SourcesAddUpWithTheirVolumes) {
    first->Play();
    second->volume = 0.5f;
    second->Play();
    Samples out = Mix(2);
    // The first sample is 0.01 + 0.5 * 0.01 = 0.015 and the second 0.02 + 0.5 * 0.02 = 0.03.
    EXPECT_FLOAT_EQ(out[0], 0.015f);
    EXPECT_FLOAT_EQ(out[1], 0.03f);
}

TEST_F(MixerTest, PlayingAgainRestartsFromTheBeginning) {
    first->Play();
    // This leaves the source in mid-clip; merely going on would give 0.03 next.
    EXPECT_EQ(Mix(2), (Samples{0.01f, 0.02f}));
    first->Play();
    EXPECT_EQ(Mix(3), (Samples{0.01f, 0.02f, 0.03f}));
}

TEST_F(MixerTest, ALoopingSourceWrapsAround) {
    first->loop = true;
    first->Play();
    EXPECT_EQ(Mix(6), (Samples{0.01f, 0.02f, 0.03f, 0.04f, 0.01f, 0.02f}));
}

TEST_F(MixerTest, AClipAtHalfTheRateIsStretched) {
    // At half the rate each clip sample fills two output samples, repeated and not blended: two
    // samples give four, and the fifth is silence.
    first->clip = Ramp(2, AudioMixer::kSampleRate / 2);
    first->Play();
    EXPECT_EQ(Mix(5), (Samples{0.01f, 0.01f, 0.02f, 0.02f, 0}));
}

struct DriverCase {
    const char* driver;
    bool opens;
};

void PrintTo(const DriverCase& c, std::ostream* os) { *os << c.driver; }

class MixerDeviceTest : public ::testing::TestWithParam<DriverCase> {};

// Whatever the machine has, start-up goes on; without a device the mixer says so once.
TEST_P(MixerDeviceTest, OpensTheDeviceOrRunsSilently) {
    // SDL reads this variable when it picks an audio driver, so it has to be set before the mixer
    // is made.
    setenv("SDL_AUDIODRIVER", GetParam().driver, 1);
    App app;
    app.RegisterScene("S", [](Scene& s) {
        auto& source = s.CreateObject("click").AddComponent<AudioSource>();
        source.clip = Ramp(100);
        source.playOnAwake = true;
    });
    app.LoadScene("S");
    auto made = std::make_unique<AudioMixer>(app, true);
    // Install takes ownership, so the plain pointer is taken first; it is used only while the App
    // lives.
    AudioMixer* mixer = made.get();
    app.Install(std::move(made));
    // Several frames run so that a message repeated per frame would be counted more than once.
    app.StepFrames(3);
    EXPECT_EQ(mixer->hasDevice(), GetParam().opens);
    int lines = 0;
    for (auto& line : app.log.Lines()) lines += line.find("no audio device") != std::string::npos;
    EXPECT_EQ(lines, GetParam().opens ? 0 : 1);
    unsetenv("SDL_AUDIODRIVER");
}

INSTANTIATE_TEST_SUITE_P(Drivers, MixerDeviceTest,
                         ::testing::Values(DriverCase{"dummy", true}, DriverCase{"no-such-driver", false}),
                         [](const ::testing::TestParamInfo<DriverCase>& info) {
                             // GoogleTest allows no hyphens in these names, so the driver's own
                             // name cannot serve.
                             return std::string(info.param.opens ? "Dummy" : "Missing");
                         });

}  // namespace
