#include "game/match/PlayFeedback.h"

#include <string>

#include "engine/core/App.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/Pop.h"
#include "game/foundation/ProfileKeys.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"

namespace vh {

namespace {
bool CountsScore(GameType type) { return type == GameType::Shoot || type == GameType::Survival; }

// The stored best of a game type, in the measure its end panel shows.
float StoredBest(const ProfileStore& store, GameType type) {
    switch (type) {
        case GameType::Shoot: return static_cast<float>(store.GetInt(Keys::BestScore1));
        case GameType::Racing1: return static_cast<float>(Mathf::Truncate(store.GetFloat(Keys::BestDistance1)));
        case GameType::Survival: return static_cast<float>(store.GetInt(Keys::BestScore2));
        case GameType::Racing2: return static_cast<float>(Mathf::Truncate(store.GetFloat(Keys::BestDistance2)));
    }
    return 0;
}

void PlaySoundCoin() {
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundCoin();
}
}  // namespace

void PlayFeedback::Start() {
    auto& manager = GameManager::Instance();
    if (manager && manager->gameType) best = StoredBest(app().store(), *manager->gameType);
}

float PlayFeedback::Result() const {
    const Player& gun = *GameManager::Instance()->mainPlayer;
    return CountsScore(*GameManager::Instance()->gameType) ? static_cast<float>(gun.score)
                                                           : static_cast<float>(Mathf::Truncate(gun.distance));
}

void PlayFeedback::Update() {
    auto& manager = GameManager::Instance();
    if (!manager || !manager->mainPlayer || !manager->gameType) return;
    Player& gun = *manager->mainPlayer;

    if (gun.score > lastScore && hitPop) hitPop->Show("+" + std::to_string(gun.score - lastScore));
    lastScore = gun.score;

    // An online match settles its own end, in its own time; its panel shows what it paid.
    if (gun.statusPlayer != Player::StatusPlayer::End || manager->statusNetwork != GameManager::StatusNetwork::Offline)
        return;
    // The run pays its own coins as it ends, within a frame or two; what comes later is a reward.
    ++framesEnded;
    if (framesEnded == 1 && app().store().GetString(Keys::OfflineMode) == Keys::Endless && Result() > best) {
        // Only an endless run keeps a record.
        if (endPop) endPop->Show("NEW BEST!");
        PlaySoundCoin();
    }
    if (framesEnded > 2 && gun.coin > lastCoin) {
        if (endPop) endPop->Show("+" + std::to_string(gun.coin - lastCoin) + " COINS");
        PlaySoundCoin();
    }
    lastCoin = gun.coin;
}

}  // namespace vh
