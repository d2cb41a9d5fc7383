#pragma once
// The player's gun: a rigid body that travels by the recoil of its own shots. One per participant
// of a gameplay scene; offline exactly one, spawned by the match controller from the chosen skin.
// It reads taps by its game type's rules, fires bullets and muzzle flashes, measures its distance,
// and settles its own run (coins, records, level progress, result panel) when it reaches End.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/App.h"
#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/net/RpcReceiver.h"
#include "game/foundation/GameType.h"

namespace vh {

class AnimationGun;
class EnemyGameplay3;
class NetworkView;
class Rigidbody;
class Text;
class Transform;

class Player : public Component, public RpcReceiver {
public:
    enum class StatusPlayer : int { Nothing = 0, Start = 1, Playing = 2, End = 3 };

    // The gun's own transform (found at creation).
    Transform* myTransform = nullptr;
    // The fire-animation player on the same object (found at creation).
    AnimationGun* animationGun = nullptr;
    // The gun's rigid body; all recoil goes through it (found at creation).
    Rigidbody* rig = nullptr;
    // The muzzle (child "PositionBullet"): bullets leave from it; the recoil direction comes from it.
    Transform* positionBullet = nullptr;
    // Where the muzzle flash spawns (child "PositionSpr").
    Transform* positionSpr = nullptr;
    StatusPlayer statusPlayer = StatusPlayer::Start;
    // Recoil scale (authored).
    float force = 0;
    // While true the gun hangs motionless with gravity off; the first accepted tap clears it.
    bool isStop = true;
    // z of the left and right lanes of the climbing race (authored).
    float leftZ = 0;
    float rightZ = 0;
    // Lane requests raised by the camera's lane triggers; LEFT moves to rightZ, RIGHT to leftZ.
    bool onceTimeLeft = false;
    bool onceTimeRight = false;
    // The survival attackers alive; the wave spawner appends, destroyed entries are dropped.
    std::vector<Ref<EnemyGameplay3>> enemies;
    // Ammunition of the climbing race and its cap.
    int bullets = 7;
    int maxBullet = 7;
    // Distance made in the racing types, world units (shown as metres).
    float distance = 0;
    // Targets hit or attackers killed.
    int score = 0;
    // Reference point of `distance`: the world position at the second creation stage.
    Vector3 firstPosition;
    // The networked object this gun belongs to (online play). A plain pointer: it lives on the same
    // object, and a handle to it would keep the object alive forever.
    NetworkView* netView = nullptr;
    // True for the gun this device controls.
    bool isMainPlayer = false;
    // The player's name (online, from the start slot).
    std::string namePlayer;
    // The name label above the gun (child "Canvas/NamePlayer").
    Text* namePlayerText = nullptr;
    // This player's current place in an online race (1 = first).
    int positionGoal = 0;
    // Coins earned by the run.
    int coin = 0;
    // Hit points and their cap (12 in offline survival, 10 online, 5 elsewhere).
    int hp = 5;
    int maxHP = 5;
    // The hit-point label (child "Canvas/Heart/HPText", survival only).
    Text* hpText = nullptr;
    // The label shown when the player is out (child "Canvas/Death", online racing and survival).
    Text* deathText = nullptr;
    // Whether this gun may fire in the shooting type; always true offline.
    bool isYourTurn = false;
    // One-shot flags of the online shooting start (1, 2), the turn hand-over (3) and the
    // end-of-run processing (4).
    bool onceTime1 = true;
    bool onceTime2 = true;
    bool onceTime3 = true;
    bool onceTime4 = true;
    // Seconds used in the current online shooting turn, or the online survival match clock.
    float timePlaying = 0;
    // Start poses per game type (authored on the template; read from the template, not the copy).
    Vector3 startPositionOnline1;
    Vector3 startRotationOnline1;  // Euler degrees
    Vector3 startPositionOnline2;
    Vector3 startRotationOnline2;
    Vector3 startPositionOnline4;
    Vector3 startRotationOnline4;
    // The game type and network status of the scene the gun was created in (fixed at creation);
    // the eight scene flags below follow from them.
    std::optional<GameType> gameType;
    bool online = false;
    bool isGameplay1 = false;
    bool isGameplay1Multiplayer = false;
    bool isGameplay2 = false;
    bool isGameplay2Multiplayer = false;
    bool isGameplay3 = false;
    bool isGameplay3Multiplayer = false;
    bool isGameplay4 = false;
    bool isGameplay4Multiplayer = false;
    // False while a burst routine runs; a new burst starts only when true.
    bool isReadyFire = true;
    // The goal has not been counted yet.
    bool onceTime = true;

    // The skin number 1..15 of the template this gun was built from (authored on the template).
    int skinNumber = 1;

    // Registers the remote-call handlers below.
    Player();

    // Creation, first stage: the scene flags, the name label, the network identity, hit points.
    void Awake() override;
    // Creation, second stage: cached parts, the start point, the offline set-up.
    void Start() override;
    // One frame of the gun's rules; the end-of-run processing is its last step.
    void Update() override;
    // The goal rule.
    void OnCollisionEnter(const Collision& collision) override;

    // Ends the run: statusPlayer = End (online also the match controller's state).
    void SetEndGame();
    // Sets the layer of obj and of its whole subtree, depth first.
    void SetLayerRecursively(GameObject* obj, int newLayer);
    // The survival bursts: 2, 4 and 6 shots. The caller clears isReadyFire; they set it at the end.
    Routine Fire1();
    Routine Fire2();
    Routine Fire3();

    // The online survival bursts: the same shots and waits with networked bullets.
    Routine Fire1Online();
    Routine Fire2Online();
    Routine Fire3Online();
    // Online shooting: hands the turn from this gun, whose run just ended, to the next shooter.
    Routine HandleEndTurn();
    // Waits `seconds`, then destroys this gun on every client if `idNetwork` is its id.
    Routine DestroyAfterSecond(int idNetwork, float seconds);

    // Remote calls: each X_RPC sends "X" to every client of the room; X is its handler, which
    // acts only when `idNetwork` is this gun's networked id (where the message carries one).
    void SyncHP_RPC(int HP);
    void SyncHP(int idNetwork, int HP);
    void SetDeathPlayer_RPC();
    void SetDeathPlayer(int idNetwork);
    void SetIsYourTurn_RPC(bool isYourTurnInput);
    void SetIsYourTurn(bool isYourTurnInput, int idNetwork);
    void SyncScore_RPC(int score);
    void SyncScore(int idNetwork, int score);
    void SetMainPlayer_RPC();  // kept for later joiners
    void SetMainPlayer(int idNetwork);
    void SyncTimePlaying_RPC(float TimePlaying);
    void SyncTimePlaying(int idNetwork, float TimePlaying);
    void SetRotation_RPC(float x, float y, float z, float w);
    void SetRotation(float x, float y, float z, float w, int idNetwork);
    void SetAnimationGun_RPC(int type);
    void SetAnimationGun(int type, int idNetwork);
    void InstantiateSPRVFX_RPC();
    void InstantiateSPRVFX(int idNetwork);
    void SetEndGame_RPC();  // handled by SetEndGame() on every client
    void SetPosition_RPC(float x, float y, float z);
    void SetPosition(float x, float y, float z, int idNetwork);
    void SyncDistance_RPC(float distance);
    void SyncDistance(int idNetwork, float distance);
    void DestroyMultiplayer_RPC(float seconds);
    void DestroyMultiplayer(int idNetwork, float seconds);
    void SetStatusNothing_RPC();
    void SetStatusNothing(int idNetwork);
    // Announces this gun's start slot and the player's name (kept for later joiners); the
    // handler puts the gun into that slot of the room manager's list and shows the name.
    void SetIDStartPositionAndSkin_RPC(int idStart, const std::string& name);
    void SetIDStartPositionAndSkin(int idNetwork, int idStart, std::string name);
    void SetStatusGameManager_RPC(int type);
    void SetStatusGameManager(int type, int idNetwork);
    void SetUI1_RPC();
    void SetUI1();
    void SetUI2_RPC(bool value);
    void SetUI2(bool value);
    void SyncPosition_RPC(int Position);
    void SyncPosition(int idNetwork, int Position);

    // The skin tier 0..4 of skinNumber (1-4, 5-7, 8-10, 11-13, 14-15).
    int SkinTier() const;
    // The road-race speed cap of the skin tier, units per second.
    float SpeedCap() const;
    // True when the gun was created in an online scene.
    bool IsOnline() const { return online; }

    // The fire-animation type sent online: 0 for skins 1-4, 1 for 5-7, 2 for 8-10, 3 for 11-15.
    int AnimationType() const;
    // The gun that follows this one in slot order and is still in the room, or null.
    Player* NextShooter() const;

private:
    // The game type, offline or online.
    bool Shooting() const { return gameType == GameType::Shoot; }
    bool RoadRace() const { return gameType == GameType::Racing1; }
    bool Survival() const { return gameType == GameType::Survival; }
    bool Climb() const { return gameType == GameType::Racing2; }
    bool IsOwnId(int idNetwork) const;
    // Online (PlayerOnline.cpp).
    void OnlineStart();
    void OnlineUpdate();
    void WaitingRules();
    void OnlineShooting();
    void OnlineShootingTap();
    void SurvivalClock();
    void ClimbStall();
    void OnlineEndOfRun();
    void SetTurnColours();
    void SpawnBulletOnline(Quaternion rotation);
    // The target root under the pointer of a shooting tap, or null.
    Transform* AimedTarget();
    void ShootingTap();
    // The rules of a physics game type's frame in Playing, offline and online.
    void PhysicsRules();
    void HoldStill();
    void RoadRaceLimits();
    void ClimbAfterTap();
    void TapFiring();
    void RecoilKick();
    void SurvivalNudge();
    void FirePattern();
    void FireAnimation();
    // Plays the fire animation of a type 0..3; other values play nothing.
    void SetAnimationGunType(int type);
    void SpawnBullet(Quaternion rotation);
    void SpawnMuzzleFlash();
    void EndOfRun();
    void ResultPanel();
    Routine Burst(int shots, float between, float after, bool online);
    void Shoot(Quaternion rotation, bool online);
    float ClimbHeight() const;
    // The z the road race's distance is measured from.
    float RaceStartZ() const;

    // Where an online climbing gun with no ammunition left came to rest, and for how many seconds
    // it has stayed there.
    Vector3 restPoint;
    float timeAtRestEmpty = 0;
};

}  // namespace vh
