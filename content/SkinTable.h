#pragma once
// The fifteen gun skins: how each looks (built from primitive shapes) and the tuning of the gun
// per game type. The gameplay guns of every game type and the menu's carousel are made from this
// one table, so the skin shown in the menu is the gun that plays.
#include <array>
#include <string>

#include "engine/core/Math.h"
#include "game/foundation/GameType.h"
#include "game/foundation/ProfileKeys.h"  // kSkinCount

namespace vh {

class GameObject;
class Scene;

// What sits on top of the receiver.
enum class SightStyle { Post, Scope, Ring, Orb };
// What hangs below it.
enum class MagazineStyle { None, Box, Long, Drum, Cylinder };

// The look of one skin, in the gun's model frame: the barrel points along +z, up is +y, and the
// origin is the middle of the receiver (the gun's centre of mass). Lengths in world units.
struct SkinLook {
    const char* name;
    Vector3 bodyColor;    // receiver and grip
    Vector3 trimColor;    // sight, magazine, stock and other parts
    Vector3 barrelColor;
    Vector3 glow;         // emission of the sight and trim (zero: none)
    float bodyLength, bodyHeight, bodyWidth;
    float barrelLength, barrelRadius;
    int barrels;          // side by side (1..3)
    float gripTilt;       // degrees the grip leans back
    SightStyle sight;
    MagazineStyle magazine;
    bool stock;
    bool muzzleBrake;
    float metallic;
};

// Skin index 0..14 (skin number - 1, the value under "MainIDSkin").
const SkinLook& Skin(int skinIndex);

// How a gun is set up in one game type: its rigid body, recoil scale, start pose, size and the
// point the camera starts from.
struct GunTuning {
    float mass;
    float drag;
    float angularDrag;
    float maxAngularVelocity;  // rad/s
    float force;               // recoil scale
    bool kinematic;
    Vector3 startPosition;
    Vector3 startRotation;     // Euler degrees
    Vector3 cameraOffset;      // world offset of the camera's start point from the gun at its start pose
    float leftZ = 0, rightZ = 0;  // lanes of the climbing race (the other game types have none)
    float scale = 1;           // of the whole gun, its colliders included
};

// Game type 0..3.
const GunTuning& Tuning(int typeGame);
inline const GunTuning& Tuning(GameType type) { return Tuning(ToInt(type)); }

// The template name of a gun: "Gameplay" + (game type + 1) + "Player" + (skin index + 1).
std::string GunTemplateName(int typeGame, int skinIndex);

// Builds the visible parts of a skin under `parent` ("Model" and its pieces), barrel along the
// parent's +z. Returns the "Model" object.
GameObject& BuildGunModel(Scene& scene, GameObject& parent, int skinIndex);
// The muzzle tip of a skin in the model frame.
Vector3 MuzzlePoint(int skinIndex);

}  // namespace vh
