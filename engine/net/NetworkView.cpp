/*
 * Gives a view its identity by one of two routes, a spawn under way at construction or the
 * authored scene id in Awake, and drops its registration on destruction.
 */
#include "engine/net/NetworkView.h"

#include "engine/core/App.h"
#include "protocol/Protocol.h"

namespace vh {

NetworkView::NetworkView() {
    if (App* current = App::CurrentOrNull()) current->Service<NetService>().TakeSpawnedId(*this);
}

NetService& NetworkView::Net() const { return app().Service<NetService>(); }

bool NetworkView::IsMine() const { return Net().IsMine(*this); }

void NetworkView::Awake() {
    // An id taken from a spawn wins over an authored one.
    if (id != 0 || sceneViewId == 0) return;
    if (!protocol::IsSceneId(sceneViewId)) {
        app().log.Error("[net] a scene object's view id must lie in 1 to 999");
        return;
    }
    id = sceneViewId;
    owner = protocol::kRoomOwner;
    Net().Register(*this);
}

void NetworkView::OnDestroy() {
    if (id != 0) Net().Unregister(*this);
}

}  // namespace vh
