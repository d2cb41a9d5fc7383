/*
 * Checks the one sound manager that outlives scene loads, and its two ways of playing. Clicks
 * share the manager's own source, so a new one replaces the last; effects are separate objects
 * that overlap and remove themselves. The mute setting lives on the manager's source and is handed
 * to an effect when it is made. The last test bounds the clips so that they fit the lifetime of an
 * effect.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/AudioSource.h"
#include "game/foundation/SoundManager.h"
#include "tests/game/support/PlayFixture.h"

namespace vh::test {
namespace {

class SoundManagerTest : public PlayFixture {
protected:
    // Dereferences the instance unchecked, so a scene with a manager must have been loaded by Play
    // first.
    SoundManager& Sound() { return *SoundManager::Instance(); }
    AudioSource& Source() { return *Sound().audioSource; }
};

TEST_F(SoundManagerTest, TheFirstManagerSurvivesSceneLoadsWithItsMuteSetting) {
    Play(GameType::Shoot);
    SoundManager* first = SoundManager::Instance().Get();
    first->Mute();
    // This scene brings a manager of its own, which has to give way to the first.
    Load("Gameplay2");
    Frames(1);
    EXPECT_EQ(SoundManager::Instance().Get(), first);
    EXPECT_TRUE(Source().mute);
    EXPECT_EQ(Count("SoundManager"), 1) << "the new scene's copy removed itself";
}

TEST_F(SoundManagerTest, ClicksPlayTheirClipOnTheManagersSource) {
    Play(GameType::Shoot);
    Sound().PlayClickRight();
    EXPECT_EQ(Source().clip, Sound().clickRight);
    EXPECT_TRUE(Source().isPlaying());
    Sound().PlayClickWrong();
    EXPECT_EQ(Source().clip, Sound().clickWrong) << "a later click cuts the earlier one off";
    // The second click starts from its beginning and does not go on from where the first had got
    // to.
    EXPECT_EQ(Source().playbackTime(), 0.0f);
}

TEST_F(SoundManagerTest, EffectsAreCopiesAtTheOriginRemovedAfterOneSecond) {
    Play(GameType::Shoot);
    Sound().PlaySoundCoin();
    Sound().PlaySoundCoin();
    GameObject* copy = scene().Find("SoundCoin");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), Vector3::Zero());
    EXPECT_TRUE(copy->GetComponent<AudioSource>()->isPlaying());
    EXPECT_EQ(Count("SoundCoin"), 2) << "effects overlap";
    Seconds(0.9f);
    EXPECT_EQ(Count("SoundCoin"), 2);
    // 0.9 + 0.2 = 1.1 s, past the copies' one second of life.
    Seconds(0.2f);
    EXPECT_EQ(Count("SoundCoin"), 0);
}

TEST_F(SoundManagerTest, MutedManagerMutesNewEffectsAndUnmutingTakesEffectAtTheNextSound) {
    Play(GameType::Shoot);
    Sound().Mute();
    Sound().PlaySoundJump();
    EXPECT_TRUE(scene().Find("SoundJump")->GetComponent<AudioSource>()->mute);
    Sound().Normal();
    Sound().PlaySoundGunHit();
    // The new copy is checked beside the older one, which was made while muted: unmuting does not
    // reach back to it.
    EXPECT_FALSE(scene().Find("SoundGunHit")->GetComponent<AudioSource>()->mute);
    EXPECT_TRUE(scene().Find("SoundJump")->GetComponent<AudioSource>()->mute) << "a playing copy stays as it was";
    Sound().PlayClickRight();
    EXPECT_FALSE(Source().mute);
}

TEST_F(SoundManagerTest, EveryClipIsShortAndAudible) {
    Play(GameType::Shoot);
    std::vector<std::shared_ptr<const AudioClip>> clips = {Sound().clickRight, Sound().clickWrong};
    // Effects have no source on the manager, so their clips are read from the templates.
    for (const char* effect : {"SoundJump", "SoundGunHit", "SoundCoin"}) {
        Ref<GameObject> peek = app.PeekTemplate(effect);
        ASSERT_TRUE(peek.IsSet()) << effect;
        clips.push_back(peek->GetComponent<AudioSource>()->clip);
    }
    for (auto& clip : clips) {
        ASSERT_NE(clip, nullptr);
        SCOPED_TRACE(clip->name);
        EXPECT_GT(clip->Length(), 0.05f);
        EXPECT_LT(clip->Length(), 1.0f) << "an effect copy lives one second";
        // The largest absolute sample: above 0.2 the clip can be heard, and above 1 it would leave
        // the range of float samples.
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::fabs(s));
        EXPECT_GT(peak, 0.2f);
        EXPECT_LE(peak, 1.0f);
    }
}

}  // namespace
}  // namespace vh::test
