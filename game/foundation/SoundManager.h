#pragma once
// Plays every sound effect: the confirming and the refusing click on its own source, and the
// one-shot effects of play (jump, gun hit, coin) as short-lived copies of effect templates. The
// first one created survives scene loads; a later copy that a scene brings removes itself.
#include <memory>
#include <string>

#include "engine/core/App.h"
#include "engine/core/Component.h"

namespace vh {

class AudioSource;
struct AudioClip;

class SoundManager : public Component {
public:
    // The surviving sound manager.
    static Ref<SoundManager>& Instance() { return InstanceOf<SoundManager>(); }

    // Effect templates; each plays its clip once as soon as it exists.
    std::string soundGunHit;
    std::string soundJump;
    std::string soundCoin;
    // The manager's own source (found at start): plays the clicks, carries the mute setting.
    AudioSource* audioSource = nullptr;
    std::shared_ptr<const AudioClip> clickRight;
    std::shared_ptr<const AudioClip> clickWrong;

    void Awake() override;
    void Start() override;

    void PlayClickRight();
    void PlayClickWrong();
    void PlaySoundJump();
    void PlaySoundGunHit();
    void PlaySoundCoin();
    // Bound to the menu's sound buttons.
    void Mute();
    void Normal();

private:
    void PlayClick(const std::shared_ptr<const AudioClip>& clip);
    void PlayEffect(const std::string& effect);
};

}  // namespace vh
