// The gun in online matches. Every client holds a copy of every player's gun: the copy this
// client owns (its main player) alone reads taps, applies recoil and decides its own death, and
// tells the others by remote calls; the other copies wait frozen, move only by replication and
// change only through the handlers below.
#include <algorithm>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Light.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetService.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DisplayText.h"
#include "game/foundation/ProfileKeys.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/Bullet.h"
#include "game/world/Enemy.h"

namespace vh {

namespace {
// Alpha of the turn display's image of the player who is not shooting (125/255).
constexpr float kDimmed = 0.49019608f;
// Squared distance below which a gun stands on the firing spot.
constexpr float kOnSpot = 1e-10f;
// Layers and light bits that keep other players' guns out of this player's own lights.
constexpr int kRaceOwnLightBit = 1 << 9, kRaceOtherLightBit = 1 << 20, kRaceOtherLayer = 20;
constexpr int kSurvivalOwnLightBit = 1 << 10, kSurvivalOtherLayer = 10;
// A climbing gun that stays this close (units) to one point is at rest, however its contacts
// jitter; with no ammunition left it is out once it has been at rest this long (seconds).
constexpr float kRestRadius = 0.1f;
constexpr float kRestSeconds = 3;

template <class... A>
void Send(Player& gun, std::string_view name, RpcTarget target, const A&... args) {
    if (gun.netView) SendRpc(*gun.netView, name, target, args...);
}

void SetAlpha(Image* image, float alpha) {
    if (image) image->color.a = alpha;
}

void SetActiveAt(Transform& root, const char* path, bool active) {
    if (Transform* t = root.Find(path)) t->gameObject().SetActive(active);
}
}  // namespace

Player::Player() {
    RegisterRpc("SyncHP", &Player::SyncHP);
    RegisterRpc("SetDeathPlayer", &Player::SetDeathPlayer);
    RegisterRpc("SetIsYourTurn", &Player::SetIsYourTurn);
    RegisterRpc("SyncScore", &Player::SyncScore);
    RegisterRpc("SetMainPlayer", &Player::SetMainPlayer);
    RegisterRpc("SyncTimePlaying", &Player::SyncTimePlaying);
    RegisterRpc("SetRotation", &Player::SetRotation);
    RegisterRpc("SetAnimationGun", &Player::SetAnimationGun);
    RegisterRpc("InstantiateSPRVFX", &Player::InstantiateSPRVFX);
    RegisterRpc("SetEndGame", &Player::SetEndGame);
    RegisterRpc("SetPosition", &Player::SetPosition);
    RegisterRpc("SyncDistance", &Player::SyncDistance);
    RegisterRpc("DestroyMultiplayer", &Player::DestroyMultiplayer);
    RegisterRpc("SetStatusNothing", &Player::SetStatusNothing);
    RegisterRpc("SetIDStartPositionAndSkin", &Player::SetIDStartPositionAndSkin);
    RegisterRpc("SetStatusGameManager", &Player::SetStatusGameManager);
    RegisterRpc("SetUI1", &Player::SetUI1);
    RegisterRpc("SetUI2", &Player::SetUI2);
    RegisterRpc("SyncPosition", &Player::SyncPosition);
}

bool Player::IsOwnId(int idNetwork) const { return netView && netView->viewId() == idNetwork; }

void Player::OnlineStart() {
    // Other players' guns are lit by lights of their own, not by this player's.
    if (!isMainPlayer && (RoadRace() || Survival())) {
        const int ownBit = Survival() ? kSurvivalOwnLightBit : kRaceOwnLightBit;
        const int layer = Survival() ? kSurvivalOtherLayer : kRaceOtherLayer;
        if (Transform* lights = transform().Find("ParentSpotLight"))
            for (int i = 0; i < lights->childCount(); ++i)
                if (auto* light = lights->GetChild(i).gameObject().GetComponent<Light>()) {
                    light->cullingMask &= ~ownBit;
                    if (RoadRace()) light->cullingMask |= kRaceOtherLightBit;
                }
        SetLayerRecursively(&gameObject(), layer);
    }
    if (Survival()) SyncHP_RPC(hp);
    // The hit points stand at the screen's corner: only this player's own, and only in survival.
    SetActiveAt(transform(), "Canvas/Heart", Survival() && isMainPlayer);
    if (Shooting()) {
        SetActiveAt(transform(), "Canvas/You", isMainPlayer);
        SetActiveAt(transform(), "Canvas/Opponent", !isMainPlayer);
    }
}

void Player::OnlineUpdate() {
    if (statusPlayer == StatusPlayer::Start) WaitingRules();
    if (!isMainPlayer) return;
    if (Survival()) SurvivalClock();
    if (statusPlayer == StatusPlayer::Playing) {
        if (Shooting()) OnlineShooting();
        else PhysicsRules();
        if (Climb()) ClimbStall();
    }
    if (statusPlayer == StatusPlayer::End && onceTime4) OnlineEndOfRun();
}

void Player::WaitingRules() {
    if (!Shooting()) HoldStill();
    // Once the match is over a copy keeps the final distance its owner sends, which every client
    // then places alike, rather than one from its own lagging copy of the position.
    auto& manager = GameManager::Instance();
    const bool matchOver = manager && manager->statusGame == GameManager::StatusGame::End;
    if (isGameplay2Multiplayer && !matchOver) distance = RaceStartZ() - myTransform->position().z;
    if (isGameplay4Multiplayer && !matchOver) distance = ClimbHeight();
    if (!isMainPlayer) return;
    if (Survival() && hp < 1) SetDeathPlayer_RPC();
    if (!Shooting()) return;
    auto& room = RoomManager::Instance();
    bool onFiringSpot = room && !room->startPositionPlayer.empty() &&
                        (myTransform->position() - room->startPositionPlayer[0]).SqrMagnitude() < kOnSpot;
    if (onFiringSpot) {
        if (!isYourTurn) SetIsYourTurn_RPC(true);
        if (onceTime1) {
            SyncScore_RPC(score);
            SetMainPlayer_RPC();
            SetTurnColours();
            onceTime1 = false;
        }
    } else if (onceTime2) {
        SyncScore_RPC(score);
        SetTurnColours();
        onceTime2 = false;
    }
}

void Player::OnlineShooting() {
    if (isYourTurn) {
        timePlaying += app().time.deltaTime;
        SyncTimePlaying_RPC(timePlaying);
        if (timePlaying >= GameManager::kTurnSeconds) SetDeathPlayer_RPC();
    }
    SetTurnColours();
    if (statusPlayer == StatusPlayer::Playing) OnlineShootingTap();
}

void Player::OnlineShootingTap() {
    Transform* targetRoot = AimedTarget();
    if (!targetRoot) return;
    // Each handler runs here at once, so the bullet leaves from the turned muzzle.
    Quaternion look = Quaternion::LookRotation(myTransform->position() - targetRoot->position(), Vector3::Up());
    SetRotation_RPC(look.x, look.y, look.z, look.w);
    SetAnimationGun_RPC(AnimationType());
    if (positionBullet) SpawnBulletOnline(positionBullet->rotation());
    InstantiateSPRVFX_RPC();
}

void Player::SurvivalClock() {
    // The master client keeps the match clock whatever its own gun's state, so that the match
    // ends at 90 s even after the master's gun is out; a new master goes on from the shown time.
    auto& manager = GameManager::Instance();
    if (!manager || manager->statusGame != GameManager::StatusGame::Playing || !IsMasterClient(app())) return;
    timePlaying = std::max(timePlaying, manager->timePlaying) + app().time.deltaTime;
    SyncTimePlaying_RPC(timePlaying);
    if (timePlaying >= GameManager::kSurvivalSeconds) SetEndGame_RPC();
}

void Player::ClimbStall() {
    // A climber with no ammunition that has come to rest (on another player's frozen gun, say)
    // can never move again; it is out, so that the match's ending rules can fire.
    const Vector3 at = myTransform->position();
    if (statusPlayer != StatusPlayer::Playing || isStop || bullets > 0 ||
        (at - restPoint).SqrMagnitude() > kRestRadius * kRestRadius) {
        restPoint = at;
        timeAtRestEmpty = 0;
        return;
    }
    timeAtRestEmpty += app().time.deltaTime;
    if (timeAtRestEmpty >= kRestSeconds) SetDeathPlayer_RPC();
}

void Player::OnlineEndOfRun() {
    if (Shooting() || Survival()) {
        SyncScore_RPC(score);
    } else {
        SyncDistance_RPC(distance);
        if (Climb() && rig) {
            rig->useGravity = false;
            rig->SetVelocity(Vector3::Zero());
            rig->SetAngularVelocity(Vector3::Zero());
        }
    }
    EndOfRun();
    auto& manager = GameManager::Instance();
    if (!Shooting() || !manager || !isYourTurn || !onceTime3 || !manager->isHandleEndTurn ||
        manager->statusGame == GameManager::StatusGame::End)
        return;
    onceTime3 = false;
    // With nobody left to shoot after this player the match is over.
    if (NextShooter()) StartRoutine(HandleEndTurn());
    else SetEndGame_RPC();
}

Player* Player::NextShooter() const {
    auto& room = RoomManager::Instance();
    if (!room) return nullptr;
    auto& list = room->listPlayer;
    auto self = std::find_if(list.begin(), list.end(), [this](const Ref<Player>& gun) { return gun.Get() == this; });
    if (self == list.end()) return nullptr;
    for (auto it = self + 1; it != list.end(); ++it)
        if (*it) return it->Get();
    return nullptr;
}

Routine Player::HandleEndTurn() {
    auto& manager = GameManager::Instance();
    auto& room = RoomManager::Instance();
    auto over = [&] { return !manager || manager->statusGame == GameManager::StatusGame::End; };
    SetUI2_RPC(true);
    co_await WaitSeconds{1};
    if (over() || !room || room->startPositionPlayer.size() < 2) co_return;

    if (netView && netView->IsMine()) {
        for (Enemy* target : scene().FindObjectsOfType<Enemy>()) target->DestroyOnline_RPC();
        SetUI2_RPC(false);
        Vector3 waiting = room->startPositionPlayer[1];
        SetPosition_RPC(waiting.x, waiting.y, waiting.z);
        SetStatusGameManager_RPC(1);
        co_await WaitSeconds{2};
    }
    if (over()) co_return;

    Ref<Player> next = NextShooter();
    if (!next) {
        SetEndGame_RPC();
        co_return;
    }
    Vector3 firing = room->startPositionPlayer[0];
    next->SetPosition_RPC(firing.x, firing.y, firing.z);
    next->SyncTimePlaying_RPC(next->timePlaying);
    SetIsYourTurn_RPC(false);
    SetTurnColours();
    SetUI1_RPC();
    co_await WaitSeconds{3};
    if (over()) co_return;

    // The next shooter may have left during the waits.
    if (!next) {
        SetEndGame_RPC();
        co_return;
    }
    SetStatusGameManager_RPC(0);
    next->SetMainPlayer_RPC();
    next->SetIsYourTurn_RPC(true);
}

Routine Player::DestroyAfterSecond(int idNetwork, float seconds) {
    co_await WaitSeconds{seconds};
    if (IsOwnId(idNetwork) && netView->IsMine()) app().Service<NetService>().Destroy(gameObject());
}

void Player::SetTurnColours() {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    SetAlpha(manager->backgroundPlayer, isYourTurn ? 1.0f : kDimmed);
    SetAlpha(manager->backgroundEnemy, isYourTurn ? kDimmed : 1.0f);
}

void Player::SpawnBulletOnline(Quaternion rotation) {
    auto& manager = GameManager::Instance();
    if (!manager || !positionBullet || !netView) return;
    Ref<GameObject> shot = app().Service<NetService>().Spawn(manager->bullet, positionBullet->position(), rotation);
    if (!shot) return;
    if (auto* bullet = shot->GetComponent<Bullet>()) {
        bullet->SetOwner_RPC(static_cast<int>(Bullet::Owner::Player));
        bullet->SetPlayer_RPC(netView->viewId());
    }
}

// --- Senders ---

void Player::SyncHP_RPC(int HP) { Send(*this, "SyncHP", RpcTarget::All, HP); }
void Player::SetDeathPlayer_RPC() { Send(*this, "SetDeathPlayer", RpcTarget::All); }
void Player::SetIsYourTurn_RPC(bool value) { Send(*this, "SetIsYourTurn", RpcTarget::All, value); }
void Player::SyncScore_RPC(int value) { Send(*this, "SyncScore", RpcTarget::All, value); }
void Player::SetMainPlayer_RPC() { Send(*this, "SetMainPlayer", RpcTarget::AllKept); }
void Player::SyncTimePlaying_RPC(float t) { Send(*this, "SyncTimePlaying", RpcTarget::All, t); }
void Player::SetRotation_RPC(float x, float y, float z, float w) { Send(*this, "SetRotation", RpcTarget::All, x, y, z, w); }
void Player::SetAnimationGun_RPC(int type) { Send(*this, "SetAnimationGun", RpcTarget::All, type); }
void Player::InstantiateSPRVFX_RPC() { Send(*this, "InstantiateSPRVFX", RpcTarget::All); }
void Player::SetEndGame_RPC() { Send(*this, "SetEndGame", RpcTarget::All); }
void Player::SetPosition_RPC(float x, float y, float z) { Send(*this, "SetPosition", RpcTarget::All, x, y, z); }
void Player::SyncDistance_RPC(float d) { Send(*this, "SyncDistance", RpcTarget::All, d); }
void Player::DestroyMultiplayer_RPC(float seconds) { Send(*this, "DestroyMultiplayer", RpcTarget::All, seconds); }
void Player::SetStatusNothing_RPC() { Send(*this, "SetStatusNothing", RpcTarget::All); }
void Player::SetIDStartPositionAndSkin_RPC(int idStart, const std::string& name) {
    Send(*this, "SetIDStartPositionAndSkin", RpcTarget::AllKept, idStart, name);
}
void Player::SetStatusGameManager_RPC(int type) { Send(*this, "SetStatusGameManager", RpcTarget::All, type); }
void Player::SetUI1_RPC() { Send(*this, "SetUI1", RpcTarget::All); }
void Player::SetUI2_RPC(bool value) { Send(*this, "SetUI2", RpcTarget::All, value); }
void Player::SyncPosition_RPC(int place) { Send(*this, "SyncPosition", RpcTarget::All, place); }

// --- Handlers ---

void Player::SyncHP(int idNetwork, int HP) {
    if (!IsOwnId(idNetwork)) return;
    hp = HP;
    SetText(hpText, std::to_string(HP));
}

void Player::SetDeathPlayer(int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    statusPlayer = StatusPlayer::End;
    if (isGameplay2Multiplayer || isGameplay3Multiplayer || isGameplay4Multiplayer) {
        if (namePlayerText) namePlayerText->gameObject().SetActive(false);
        if (deathText) deathText->gameObject().SetActive(true);
    }
}

void Player::SetIsYourTurn(bool isYourTurnInput, int idNetwork) {
    if (IsOwnId(idNetwork)) isYourTurn = isYourTurnInput;
}

void Player::SyncScore(int idNetwork, int value) {
    if (!IsOwnId(idNetwork)) return;
    score = value;
    if (!isGameplay1Multiplayer) return;
    if (auto& manager = GameManager::Instance())
        SetText(isMainPlayer ? manager->myScoreText : manager->enemyScoreText, std::to_string(value));
}

void Player::SetMainPlayer(int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    if (auto& manager = GameManager::Instance()) manager->mainPlayer = this;
}

void Player::SyncTimePlaying(int idNetwork, float TimePlaying) {
    if (!IsOwnId(idNetwork)) return;
    if (auto& manager = GameManager::Instance()) manager->timePlaying = TimePlaying;
}

void Player::SetRotation(float x, float y, float z, float w, int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    Quaternion q;
    q.x = x, q.y = y, q.z = z, q.w = w;
    transform().SetRotation(q);
}

void Player::SetAnimationGun(int type, int idNetwork) {
    if (IsOwnId(idNetwork)) SetAnimationGunType(type);
}

void Player::InstantiateSPRVFX(int idNetwork) {
    if (IsOwnId(idNetwork)) SpawnMuzzleFlash();
}

void Player::SetPosition(float x, float y, float z, int idNetwork) {
    if (IsOwnId(idNetwork)) transform().SetPosition({x, y, z});
}

void Player::SyncDistance(int idNetwork, float value) {
    if (IsOwnId(idNetwork)) distance = value;
}

void Player::DestroyMultiplayer(int idNetwork, float seconds) {
    auto& manager = GameManager::Instance();
    if (manager && manager->statusGame != GameManager::StatusGame::End)
        StartRoutine(DestroyAfterSecond(idNetwork, seconds));
}

void Player::SetStatusNothing(int idNetwork) {
    if (IsOwnId(idNetwork)) statusPlayer = StatusPlayer::Nothing;
}

void Player::SetIDStartPositionAndSkin(int idNetwork, int idStart, std::string name) {
    if (!IsOwnId(idNetwork)) return;
    auto& room = RoomManager::Instance();
    if (!room || !room->TakeSlot(*this, idStart, name)) return;
    namePlayer = name;
    SetText(namePlayerText, name);
    if (!isGameplay1Multiplayer) return;
    if (auto& manager = GameManager::Instance()) SetText(isMainPlayer ? manager->namePlayerText : manager->nameEnemyText, name);
}

void Player::SetStatusGameManager(int type, int idNetwork) {
    if (!IsOwnId(idNetwork)) return;
    auto& manager = GameManager::Instance();
    // A match that has ended stays ended.
    if (!manager || manager->statusGame == GameManager::StatusGame::End) return;
    manager->statusGame = GameManager::StatusGame::Start;
    if (type == 0) manager->onceTime1 = true;
    manager->isHandleEndTurn = false;
    // In rooms of more than two every turn hands on to the next player; a room of two has one
    // hand-over.
    if (type == 0 && app().store().GetInt(Keys::SizeRoom) > 2) manager->isHandleEndTurn = true;
}

void Player::SetUI1() {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    if (manager->timeSearchingForPlayer)
        if (Transform* panel = manager->timeSearchingForPlayer->transform().parent()) panel->gameObject().SetActive(true);
    SetText(manager->statusNetworkText, "READY");
}

void Player::SetUI2(bool value) {
    if (auto& manager = GameManager::Instance(); manager && manager->endTurnGO) manager->endTurnGO->SetActive(value);
}

void Player::SyncPosition(int idNetwork, int place) {
    if (IsOwnId(idNetwork)) positionGoal = place;
}

}  // namespace vh
