/*
 * Moves the camera after a target gun by keeping a stored offset, target position minus camera
 * position. Each LateUpdate finds a target if there is none, lets the online shooting match switch
 * it, then eases toward target minus offset and limits the result per game type. The offset must
 * be measured before the first move, since the camera's place at that moment fixes the view.
 */
#include "game/match/FollowCamera.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/gun/Player.h"
#include "game/match/GameManager.h"
#include "game/net/RoomManager.h"

namespace vh {

void FollowCamera::Start() {
    myTransform = &transform();
    if (target) offset = target->position() - myTransform->position();
}

void FollowCamera::LateUpdate() {
    auto& manager = GameManager::Instance();
    if (onceTimeSetupCamera && manager) {
        manager->camera = this;
        onceTimeSetupCamera = false;
    }
    // Online, a main gun whose run has ended is not picked up, so the camera stays where it is;
    // offline the status doesn't matter.
    if (!target && manager) {
        bool offline = manager->statusNetwork == GameManager::StatusNetwork::Offline;
        bool mainRunning = manager->mainPlayer && manager->mainPlayer->statusPlayer != Player::StatusPlayer::End;
        if (mainRunning || offline) TakeMainPlayer();
    }
    if (gameplay == Gameplay::Gameplay1 && target && manager &&
        manager->statusNetwork == GameManager::StatusNetwork::Online)
        FollowShooter();
    if (onceTime1 && target) {
        offset = target->position() - myTransform->position();
        beforePositionY = 0;
        onceTime1 = false;
    }
    if (!target) return;
    Vector3 position = myTransform->position();
    Vector3 wanted = target->position() - offset;
    // smoothTime is the share of the remaining gap closed per frame, not seconds: at 0.1, a gap of
    // 10 units shrinks to 9.
    position += (wanted - position) * Mathf::Clamp01(smoothTime);
    Bound(position);
    myTransform->SetPosition(position);
}

void FollowCamera::FollowShooter() {
    // In the online shooting match the camera watches whoever's turn it is, and goes over to the
    // next shooter at the hand-over with the view it has of the firing spot; held on one gun, it
    // would follow the last shooter to the waiting spot and leave the next one's targets aside.
    auto& room = RoomManager::Instance();
    if (!room) return;
    for (const Ref<Player>& gun : room->listPlayer)
        if (gun && gun->isYourTurn && gun->statusPlayer != Player::StatusPlayer::End) {
            // The offset is left alone, so the new gun is seen from the same relative place.
            if (target.Get() != &gun->transform()) target = &gun->transform();
            return;
        }
}

// The caller must have checked that the manager exists. The jump to the gun's camera point comes
// before the offset is measured, so that point defines the view.
void FollowCamera::TakeMainPlayer() {
    auto& gun = GameManager::Instance()->mainPlayer;
    if (!gun) return;
    if (gameplay != Gameplay::Gameplay1)
        if (Transform* point = gun->transform().Find("FirstPositionCamera")) myTransform->SetPosition(point->position());
    target = &gun->transform();
    offset = target->position() - myTransform->position();
}

void FollowCamera::Bound(Vector3& position) {
    switch (gameplay) {
        case Gameplay::Gameplay1:
            if (position.y < -0.08999991f) position.y = -0.08999991f;
            break;
        case Gameplay::Gameplay2:
            if (position.y < 1.15f) position.y = 1.15f;
            if (position.y > 4.21f) position.y = 4.21f;
            if (position.z > 26.33f) position.z = 26.33f;
            if (position.z < 13.63f) position.z = 13.63f;
            break;
        case Gameplay::Gameplay3:
            if (position.y < 1.3f) position.y = 1.3f;
            break;
        case Gameplay::Gameplay4:
            position.z = 19.8f;
            // The height never drops: after reaching 5, a wanted 4.2 stays 5, while 6 becomes the
            // new floor.
            if (position.y <= beforePositionY) position.y = beforePositionY;
            if (position.y > beforePositionY) beforePositionY = position.y;
            break;
    }
}

}  // namespace vh
