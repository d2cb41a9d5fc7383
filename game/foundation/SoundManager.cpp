/*
 * Sends sounds down two paths. Clicks replace the clip on the manager's own source, so a new click
 * cuts off the one before, while effects are separate objects in the active scene and can overlap.
 * The mute setting lives on the manager's source and is copied to each effect as it is made.
 */
#include "game/foundation/SoundManager.h"

#include "engine/core/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"

namespace vh {

namespace {
// How long an effect copy lives, scaled seconds.
constexpr float kEffectLifetime = 1.0f;
}  // namespace

void SoundManager::Awake() {
    auto& instance = Instance();
    // A later copy must leave before the lines below, or it would replace the surviving instance.
    if (instance && instance.Get() != this) {
        scene().Destroy(gameObject());
        return;
    }
    instance = this;
    scene().DontDestroyOnLoad(gameObject());
}

void SoundManager::Start() { audioSource = GetComponent<AudioSource>(); }

void SoundManager::PlayClickRight() { PlayClick(clickRight); }
void SoundManager::PlayClickWrong() { PlayClick(clickWrong); }
void SoundManager::PlaySoundJump() { PlayEffect(soundJump); }
void SoundManager::PlaySoundGunHit() { PlayEffect(soundGunHit); }
void SoundManager::PlaySoundCoin() { PlayEffect(soundCoin); }

void SoundManager::Mute() {
    if (audioSource) audioSource->mute = true;
}

void SoundManager::Normal() {
    if (audioSource) audioSource->mute = false;
}

void SoundManager::PlayClick(const std::shared_ptr<const AudioClip>& clip) {
    if (!audioSource) return;
    audioSource->clip = clip;
    audioSource->Play();
}

void SoundManager::PlayEffect(const std::string& effect) {
    Scene* active = app().activeScene();
    if (!active) return;
    Ref<GameObject> copy = active->Instantiate(effect, Vector3::Zero(), Quaternion::Identity());
    if (!copy) return;
    // The copy plays through its own source, which the manager's mute does not reach. Muting later
    // does not silence copies that already exist.
    if (audioSource && audioSource->mute)
        if (auto* source = copy->GetComponent<AudioSource>()) source->mute = true;
    active->Destroy(*copy, kEffectLifetime);
}

}  // namespace vh
