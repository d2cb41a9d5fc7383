/*
 * Drives one gun through all four game types, from the tap that fires it to the coins its run
 * pays. Awake turns the scene's name into mode flags, Start finds the gun's parts and drops the
 * networked ones offline, and the later methods branch on those flags. Offline, Update either aims
 * and shoots at a tapped enemy or applies the physics rules, where the recoil of each tap is what
 * moves the gun. A run ends by setting statusPlayer to End, which Update answers with a single
 * payout. Bullets, effects and result panels are reached through the GameManager, and most steps
 * are skipped when it is absent.
 */
#include "game/gun/Player.h"

#include <algorithm>
#include <string>

#include "engine/core/Camera.h"
#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/ads/AdManager.h"
#include "game/foundation/DisplayText.h"
#include "game/foundation/ProfileKeys.h"
#include "game/foundation/SoundManager.h"
#include "game/gun/AnimationGun.h"
#include "game/match/GameManager.h"
#include "game/net/NetworkRigidbody.h"
#include "game/net/NetworkSmoothing.h"
#include "game/net/RoomManager.h"
#include "game/net/RpcCatalogue.h"
#include "game/world/Bullet.h"
#include "game/world/EnemyGameplay3.h"

namespace vh {

namespace {
// How far the shooting tap's ray reaches, world units.
constexpr float kShootingRange = 100;
// Hit points of a survival gun, offline and online.
constexpr int kSurvivalHPOffline = 12;
constexpr int kSurvivalHPOnline = 10;
// Ammunition of a climbing gun at creation.
constexpr int kClimbAmmunition = 7;
// Road-race speed caps by skin tier, units per second.
constexpr float kSpeedCaps[] = {2, 4, 6, 8, 10};
// The tilt of the spread's outer shots, degrees.
constexpr float kSpreadMin = 8, kSpreadMax = 16;

Text* TextAt(Transform& root, const char* path) {
    Transform* t = root.Find(path);
    return t ? t->gameObject().GetComponent<Text>() : nullptr;
}

void PlaySoundJump() {
    if (auto& sound = SoundManager::Instance()) sound->PlaySoundJump();
}
}  // namespace

// The tier selects the speed cap, the firing pattern and the fire animation together. A skinNumber
// of 9 is tier 2: cap 6, bursts of two shots and the third animation. The result must stay within
// 0..4, since it indexes kSpeedCaps directly.
int Player::SkinTier() const {
    if (skinNumber <= 4) return 0;
    if (skinNumber <= 7) return 1;
    if (skinNumber <= 10) return 2;
    if (skinNumber <= 13) return 3;
    return 4;
}

float Player::SpeedCap() const { return kSpeedCaps[SkinTier()]; }

void Player::Awake() {
    auto gameplay = ParseGameplayScene(app().activeScene()->name());
    if (gameplay) gameType = gameplay->type;
    online = gameplay && gameplay->online;
    // Game type and network status must both match, so one flag at most is true. A scene name that
    // does not parse counts as offline and leaves gameType as it was.
    auto is = [&](GameType type, bool inOnline) { return gameType == type && online == inOnline; };
    isGameplay1 = is(GameType::Shoot, false);
    isGameplay1Multiplayer = is(GameType::Shoot, true);
    isGameplay2 = is(GameType::Racing1, false);
    isGameplay2Multiplayer = is(GameType::Racing1, true);
    isGameplay3 = is(GameType::Survival, false);
    isGameplay3Multiplayer = is(GameType::Survival, true);
    isGameplay4 = is(GameType::Racing2, false);
    isGameplay4Multiplayer = is(GameType::Racing2, true);

    namePlayerText = TextAt(transform(), "Canvas/NamePlayer");
    netView = GetComponent<NetworkView>();
    // Online only the copy this machine owns becomes the main player here; an offline gun gets the
    // flag in Start.
    if (netView && netView->IsMine()) {
        isMainPlayer = true;
        // In the online shooting match the controller's main player is whoever holds the turn: a
        // player who joins after the first shooter has claimed it has already learnt that gun from
        // the room's kept messages, and keeps it until the hand-over names the next shooter.
        auto& manager = GameManager::Instance();
        if (manager && !(isGameplay1Multiplayer && manager->mainPlayer)) manager->mainPlayer = this;
    }
    if (isGameplay2Multiplayer || isGameplay3Multiplayer || isGameplay4Multiplayer)
        deathText = TextAt(transform(), "Canvas/Death");

    if (isGameplay3Multiplayer) hp = maxHP = kSurvivalHPOnline;
    else if (isGameplay3) hp = maxHP = kSurvivalHPOffline;
}

void Player::Start() {
    myTransform = &transform();
    animationGun = GetComponent<AnimationGun>();
    rig = GetComponent<Rigidbody>();
    positionBullet = transform().Find("PositionBullet");
    positionSpr = transform().Find("PositionSpr");
    // The origin for climb height and, when there is no common start line, for road distance, so
    // it is taken before the gun moves.
    firstPosition = transform().position();
    if (isGameplay3 || isGameplay3Multiplayer) hpText = TextAt(transform(), "Canvas/Heart/HPText");

    if (!IsOnline()) {
        statusPlayer = StatusPlayer::Playing;
        // Offline the name label goes; survival keeps the hit-point label.
        if (isGameplay3) {
            if (Transform* label = transform().Find("Canvas/NamePlayer")) scene().Destroy(label->gameObject());
        } else if (Transform* canvas = transform().Find("Canvas")) {
            scene().Destroy(canvas->gameObject());
            hpText = nullptr;
        }
        namePlayerText = nullptr;
        // Offline the gun is nobody's networked object.
        if (auto* smoothing = GetComponent<NetworkSmoothing>()) scene().Destroy(*smoothing);
        if (auto* replication = GetComponent<NetworkRigidbody>()) scene().Destroy(*replication);
        if (netView) scene().Destroy(*netView);
        netView = nullptr;
        // AimedTarget ignores taps without the turn, and Update pays out only a main player, so
        // the lone offline gun needs both flags.
        isYourTurn = true;
        isMainPlayer = true;
    }

    if (isGameplay4 || isGameplay4Multiplayer) bullets = maxBullet = kClimbAmmunition;
    // Runs last, so the online setup finds the parts, labels and ammunition already in place.
    if (IsOnline()) OnlineStart();
}

void Player::Update() {
    if (IsOnline()) {
        OnlineUpdate();
        return;
    }
    if (statusPlayer == StatusPlayer::Playing) {
        if (isGameplay1) ShootingTap();
        else if (isGameplay2 || isGameplay3 || isGameplay4) PhysicsRules();
    }
    // Tested after the rules, so a survival death found above is paid in the same frame. EndOfRun
    // clears onceTime4, which keeps later frames from paying again.
    if (statusPlayer == StatusPlayer::End && onceTime4 && isMainPlayer) EndOfRun();
}

// Gives the root of the tapped enemy, or null when there is no tap, the time scale is not exactly
// 1, it is not this gun's turn, or the ray's hit within 100 units is not tagged "Enemy".
Transform* Player::AimedTarget() {
    if (!app().input.PointerDown() || app().time.timeScale != 1.0f || !isYourTurn) return nullptr;
    Camera* camera = Camera::main();
    if (!camera) return nullptr;
    RaycastHit hit;
    Ray ray = camera->ScreenPointToRay(app().input.PointerPosition());
    if (!Physics::Raycast(scene(), ray, kShootingRange, hit)) return nullptr;
    GameObject& struck = *hit.gameObject;
    if (!struck.CompareTag("Enemy")) return nullptr;
    // Enemies may be hit on a child part, so the struck object's direct parent stands for the
    // whole; an object without a parent stands for itself.
    return struck.transform().parent() ? struck.transform().parent() : &struck.transform();
}

void Player::ShootingTap() {
    Transform* targetRoot = AimedTarget();
    if (!targetRoot) return;
    // The direction runs from the target to the gun, so the gun's forward axis points away from
    // the enemy. Turning comes before the shot because the bullet takes its rotation from
    // positionBullet, which turns with the gun.
    myTransform->SetRotation(Quaternion::LookRotation(myTransform->position() - targetRoot->position(), Vector3::Up()));
    FireAnimation();
    SpawnBullet(positionBullet->rotation());
    SpawnMuzzleFlash();
}

// Holding and speed limits come before the tap, so a tap can release a held gun in the same frame
// and its kick is added to a velocity already within limits.
void Player::PhysicsRules() {
    HoldStill();
    if (RoadRace()) RoadRaceLimits();
    // Online the death is announced by a remote call; offline the status alone is enough, because
    // Update looks at it right after these rules.
    if (Survival() && hp < 1) {
        if (IsOnline()) SetDeathPlayer_RPC();
        else statusPlayer = StatusPlayer::End;
    }
    if (Climb()) distance = ClimbHeight();
    if (app().input.PointerDown() && app().time.timeScale == 1.0f) TapFiring();
    if (Climb()) ClimbAfterTap();
}

// While isStop is set the body is frozen again every frame, against any push it has received. The
// next tap clears isStop and turns gravity back on.
void Player::HoldStill() {
    if (!isStop || !rig) return;
    rig->useGravity = false;
    rig->SetVelocity(Vector3::Zero());
    rig->SetAngularVelocity(Vector3::Zero());
}

void Player::RoadRaceLimits() {
    // The race runs toward negative z: from a start at 5, a gun at -20 has covered 25.
    distance = RaceStartZ() - myTransform->position().z;
    if (!rig) return;
    Vector3 v = rig->velocity();
    float cap = SpeedCap();
    // Keeps the z speed between -cap and 0. With a cap of 4, -7 becomes -4 and 1.5 becomes 0, so
    // the gun never travels backward; x and y are left alone.
    if (v.z < -cap) v.z = -cap;
    if (v.z > 0) v.z = 0;
    rig->SetVelocity(v);
}

float Player::ClimbHeight() const { return myTransform->position().y - firstPosition.y; }

// Runs after the tap, so the ammunition limit and the height include what the tap did. Each side
// flag is a one-time request: it is cleared as soon as it is served, or the gun would be moved
// again every frame.
void Player::ClimbAfterTap() {
    if (bullets >= maxBullet) bullets = maxBullet;
    distance = ClimbHeight();
    // Offline the gun moves itself; online every copy is moved by the remote call.
    auto moveTo = [this](float z) {
        Vector3 p = myTransform->position();
        if (IsOnline()) SetPosition_RPC(p.x, p.y, z);
        else myTransform->SetPosition({p.x, p.y, z});
    };
    // The sides cross over: the left flag sends the gun to rightZ and the right flag to leftZ,
    // with x and y unchanged.
    if (onceTimeLeft) {
        moveTo(rightZ);
        onceTimeLeft = false;
    }
    if (onceTimeRight) {
        moveTo(leftZ);
        onceTimeRight = false;
    }
}

float Player::RaceStartZ() const {
    // Online every racer measures from the room's common start line.
    if (auto& room = RoomManager::Instance(); room && IsOnline() && !room->startPositionPlayer.empty())
        return room->startPositionPlayer[0].z;
    // Also used online while there is no room or it lists no start positions.
    return firstPosition.z;
}

void Player::TapFiring() {
    isStop = false;
    if (rig) {
        rig->useGravity = true;
        // Old speed is cut before the kick so that quick taps do not add up. The offline climb
        // keeps a third, so 6 upward becomes 2; the other modes start from rest.
        rig->SetVelocity(isGameplay4 ? rig->velocity() / 3 : Vector3::Zero());
    }
    // A climbing gun without ammunition still gets this flash and the velocity change above; only
    // the push in RecoilKick depends on bullets.
    SpawnMuzzleFlash();
    if (Survival()) FirePattern();
    RecoilKick();
}

void Player::RecoilKick() {
    if (!rig || !positionBullet) return;
    // A unit vector from the muzzle back to the gun's centre, so forces along it push opposite to
    // the shot. With d.z at 0.8 the climb's z force is 0.8 * 220 = 176.
    Vector3 d = (myTransform->position() - positionBullet->position()).Normalized();
    // Road races and survival lift by a fixed amount whatever the aim, while the climb's lift
    // follows d.y and can point down when the muzzle is above the centre.
    if (RoadRace()) {
        // One float step above 246 (bit pattern 0x43760001).
        rig->AddForce({0, 246.00002f, d.z * force});
        rig->AddTorque({-100000, 0, 0});
        PlaySoundJump();
    } else if (Survival()) {
        rig->AddForce({0, 275, 0});
        PlaySoundJump();
        SurvivalNudge();
    } else if (Climb() && bullets > 0) {
        // A bullet is spent only together with a push, so the count stops at 0.
        rig->AddForce({0, d.y * force * 1.7f, d.z * 220});
        rig->AddTorque({0, 0, d.z * 220 * 1000000});
        --bullets;
        PlaySoundJump();
    }
}

// Pushes the gun along z toward the first opponent that still exists, and does nothing when there
// is none. It uses rig unchecked, as RecoilKick has already tested it.
void Player::SurvivalNudge() {
    Transform* target = nullptr;
    if (IsOnline()) {
        // Online the nudge goes toward the first other gun of the room.
        if (auto& room = RoomManager::Instance())
            for (const Ref<Player>& gun : room->listPlayer)
                if (gun && gun.Get() != this && !target) target = &gun->transform();
    } else {
        for (auto& enemy : enemies)
            if (enemy && !target) target = &enemy->transform();
    }
    if (target) {
        // A gun at z 5 with its target at z 2 has a difference of 3 and is pushed by -100. Equal
        // positions take the other branch.
        if (myTransform->position().z - target->position().z > 0) {
            rig->AddForce({0, 0, -100});
            rig->AddTorque({100000, 0, 0});
        } else {
            rig->AddForce({0, 0, 100});
            rig->AddTorque({-100000, 0, 0});
        }
    }
}

void Player::FirePattern() {
    const bool online = IsOnline();
    switch (SkinTier()) {
        case 0: Shoot(positionBullet->rotation(), online); break;
        case 1: {
            // With a muzzle pitch of 30 and draws of 10 and 14, the three shots leave at 40, 16
            // and 30 degrees. The two draws are separate, so the spread is rarely symmetrical.
            Vector3 e = positionBullet->eulerAngles();
            float a = app().random.Range(kSpreadMin, kSpreadMax);
            float b = app().random.Range(kSpreadMin, kSpreadMax);
            Shoot(Quaternion::Euler(e.x + a, e.y, e.z), online);
            Shoot(Quaternion::Euler(e.x - b, e.y, e.z), online);
            Shoot(positionBullet->rotation(), online);
            break;
        }
        default:
            if (!isReadyFire) break;
            // Cleared before the routine starts and set again when the burst is over. Taps in
            // between still kick the gun but start no second burst.
            isReadyFire = false;
            if (online) StartRoutine(SkinTier() == 2 ? Fire1Online() : SkinTier() == 3 ? Fire2Online() : Fire3Online());
            else StartRoutine(SkinTier() == 2 ? Fire1() : SkinTier() == 3 ? Fire2() : Fire3());
            break;
    }
}

Routine Player::Fire1() { return Burst(2, 0.1f, 0.2f, false); }
Routine Player::Fire2() { return Burst(4, 0.05f, 0.3f, false); }
Routine Player::Fire3() { return Burst(6, 0.05f, 0.3f, false); }
Routine Player::Fire1Online() { return Burst(2, 0.1f, 0.2f, true); }
Routine Player::Fire2Online() { return Burst(4, 0.05f, 0.3f, true); }
Routine Player::Fire3Online() { return Burst(6, 0.05f, 0.3f, true); }

// The last shot is followed by the longer wait, so four shots with 0.05 and 0.3 keep the gun busy
// for 3 * 0.05 + 0.3 = 0.45 seconds.
Routine Player::Burst(int shots, float between, float after, bool online) {
    for (int shot = 0; shot < shots; ++shot) {
        // The rotation is read anew for each shot, so a burst follows the gun as it tumbles.
        Shoot(positionBullet->rotation(), online);
        co_await WaitSeconds{shot + 1 < shots ? between : after};
    }
    isReadyFire = true;
}

void Player::Shoot(Quaternion rotation, bool online) {
    if (online) SpawnBulletOnline(rotation);
    else SpawnBullet(rotation);
}

void Player::FireAnimation() { SetAnimationGunType(AnimationType()); }

// There are five tiers but four fire animations, so tiers 3 and 4 share the last one.
int Player::AnimationType() const { return std::min(SkinTier(), 3); }

void Player::SetAnimationGunType(int type) {
    if (!animationGun) return;
    switch (type) {
        case 0: animationGun->AnimationFire1(); break;
        case 1: animationGun->AnimationFire2(); break;
        case 2: animationGun->AnimationFire3(); break;
        case 3: animationGun->AnimationFire4(); break;
        default: break;
    }
}

// The caller chooses the rotation while the position is always the muzzle, so spread shots fan out
// from one point.
void Player::SpawnBullet(Quaternion rotation) {
    auto& manager = GameManager::Instance();
    if (!manager || !positionBullet) return;
    Ref<GameObject> shot = scene().Instantiate(manager->bullet, positionBullet->position(), rotation);
    if (!shot) return;
    // The template does not know who fired it, so the owner and the gun are filled in after the
    // copy is made.
    if (auto* b = shot->GetComponent<Bullet>()) {
        b->owner = Bullet::Owner::Player;
        b->player = this;
    }
}

void Player::SpawnMuzzleFlash() {
    auto& manager = GameManager::Instance();
    if (!manager || !positionSpr) return;
    scene().Instantiate(manager->vfx_spr, positionSpr->position(), positionSpr->rotation());
}

void Player::OnCollisionEnter(const Collision& collision) {
    if (!collision.gameObject || !collision.gameObject->CompareTag("Goal")) return;
    // Online the first copy of any gun that reaches the goal ends the match for everybody.
    if (IsOnline()) {
        SetEndGame_RPC();
        return;
    }
    // RecordLevelWon moves one level on at each call, so a second contact with the goal must not
    // reach it. The win is also noted before the run ends, because the result panel reads isWin.
    if (onceTime) {
        RecordLevelWon(app().store());
        if (auto& manager = GameManager::Instance()) manager->isWin = true;
        onceTime = false;
    }
    SetEndGame();
}

// Offline this only marks the end, and the next Update pays and shows the result; online the
// manager closes the match as well.
void Player::SetEndGame() {
    statusPlayer = StatusPlayer::End;
    if (auto& manager = GameManager::Instance(); manager && IsOnline()) manager->EndMatch();
}

// Covers the whole subtree, since a layer set on the parent alone would leave its children on
// their old one.
void Player::SetLayerRecursively(GameObject* obj, int newLayer) {
    if (!obj) return;
    obj->layer = newLayer;
    Transform& t = obj->transform();
    for (int i = 0; i < t.childCount(); ++i) SetLayerRecursively(&t.GetChild(i).gameObject(), newLayer);
}

void Player::EndOfRun() {
    // Divisions drop the remainder: a score of 100 pays 12 coins in the shooting game and 25 in
    // survival, and a distance of 57.9 pays 57 / 10 = 5.
    ProfileStore& store = app().store();
    // Score games pay by score, races by distance, offline and online alike.
    if (Shooting() || Survival()) coin = score / (Shooting() ? 8 : 4);
    else coin = Mathf::Truncate(distance) / 10;
    AddCoin(store, coin);
    if (!IsOnline()) {
        // Needs coin to be set already, since the panel prints it.
        ResultPanel();
        CountFinishedRun(store);
        if (auto& ad = AdManager::Instance()) ad->ShowInterstitialAd();
    }
    onceTime4 = false;
}

// Fills the panel of the stored offline mode. Any other stored value shows no panel, though the
// coins have been paid by then.
void Player::ResultPanel() {
    auto& manager = GameManager::Instance();
    if (!manager) return;
    GameManager& m = *manager;
    ProfileStore& store = app().store();
    std::string mode = store.GetString(Keys::OfflineMode);
    if (mode == Keys::Endless) {
        if (m.endGamePanel) m.endGamePanel->SetActive(true);
        SetText(m.coinEndGameText, std::to_string(coin));
        if (isGameplay1 || isGameplay3) {
            const char* key = isGameplay1 ? Keys::BestScore1 : Keys::BestScore2;
            SetText(m.countScoreEndGameText, std::to_string(score));
            // The record is raised before it is read back, so a score of 55 over an old best of 40
            // shows 55 in both places.
            if (store.GetInt(key) < score) store.SetInt(key, score);
            SetText(m.bestCountScoreEndGameText, std::to_string(store.GetInt(key)));
        } else {
            const char* key = isGameplay2 ? Keys::BestDistance1 : Keys::BestDistance2;
            SetText(m.distanceEndGameText, Metres(distance));
            // Distance records are stored as floats, so the fraction counts when two runs are
            // compared.
            if (store.GetFloat(key) < distance) store.SetFloat(key, distance);
            SetText(m.bestDistanceEndGameText, Metres(store.GetFloat(key)));
        }
    } else if (mode == Keys::Level) {
        if (m.endGameLevelModePanel) m.endGameLevelModePanel->SetActive(true);
        SetText(m.coinEndGameLevelModeText, std::to_string(coin));
        SetText(m.resultGameText, m.isWin ? "WIN!" : "LOSE!");
        if (m.resultGameText) m.resultGameText->color = m.isWin ? m.winColor : m.loseColor;
        // Only a win offers the next level; after a loss the button is hidden.
        if (m.nextButtonGO) m.nextButtonGO->SetActive(m.isWin);
    }
}

}  // namespace vh
