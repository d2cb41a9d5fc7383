#pragma once
// A networked object's identity on one of its GameObjects: the id that is the same on every
// client of the room, the owner, and whether this client drives it. A template may hold several
// (a target and its hit box); a spawn numbers them in the order the template creates them. A
// scene object carries an authored id instead.
#include <string_view>

#include "engine/core/Component.h"
#include "engine/net/NetService.h"
#include "engine/net/RpcTarget.h"

namespace vh {

class NetworkView : public Component {
public:
    // Takes its id and owner from a networked spawn under way, if there is one.
    NetworkView();

    // A scene object's fixed id, 1 to 999, the same in every client's copy of the scene; 0 on
    // templates.
    int sceneViewId = 0;

    // 0 until the object is networked.
    int viewId() const { return id; }
    // The owning actor; protocol::kRoomOwner for room and scene objects; -1 until networked.
    int ownerActor() const { return owner; }
    bool IsRoomObject() const { return owner == protocol::kRoomOwner; }
    // True when this client drives the object: its owner, or the master client for room and
    // scene objects.
    bool IsMine() const;

    // A remote call to this object on every client (see NetService::Rpc).
    template <class... A>
    bool Rpc(std::string_view name, RpcTarget target, const A&... args) {
        return Net().Rpc(*this, name, target, args...);
    }

    void Awake() override;
    void OnDestroy() override;

private:
    friend class NetService;
    // The room service of this object's App.
    NetService& Net() const;
    int id = 0;
    int owner = -1;
};

}  // namespace vh
