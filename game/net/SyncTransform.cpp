/*
 * Turns a request to place an object into a remote call, and applies that call to the matching
 * object on each receiving client. The _RPC methods change nothing themselves: they go through
 * Send, and the transform moves only when a handler runs. Awake must come first, since without the
 * view nothing is sent or applied.
 */
#include "game/net/SyncTransform.h"

#include "engine/core/Transform.h"
#include "engine/net/NetworkView.h"
#include "game/net/RpcCatalogue.h"

namespace vh {

SyncTransform::SyncTransform() {
    RegisterRpc("SetPosition", &SyncTransform::SetPosition);
    RegisterRpc("SetEulerAngles", &SyncTransform::SetEulerAngles);
    RegisterRpc("SetScale", &SyncTransform::SetScale);
}

void SyncTransform::Awake() {
    netView = GetComponent<NetworkView>();
    myTransform = &transform();
}

// The three floats are passed without an id; the catalogue adds the view's id as the fourth
// argument, which the handlers receive as `idNetwork`.
void SyncTransform::Send(const char* name, bool kept, float x, float y, float z) {
    if (netView) SendRpc(*netView, name, kept ? RpcTarget::AllKept : RpcTarget::All, x, y, z);
}

void SyncTransform::SetPosition_RPC(float x, float y, float z) { Send("SetPosition", false, x, y, z); }
void SyncTransform::SetEulerAngles_RPC(float x, float y, float z) { Send("SetEulerAngles", false, x, y, z); }
void SyncTransform::SetScale_RPC(float x, float y, float z) { Send("SetScale", false, x, y, z); }
void SyncTransform::SetPosition_RPC_Buffered(float x, float y, float z) { Send("SetPosition", true, x, y, z); }
void SyncTransform::SetEulerAngles_RPC_Buffered(float x, float y, float z) { Send("SetEulerAngles", true, x, y, z); }
void SyncTransform::SetScale_RPC_Buffered(float x, float y, float z) { Send("SetScale", true, x, y, z); }

void SyncTransform::SetPosition(float x, float y, float z, int idNetwork) {
    // A matching id implies that Awake found the view, and so that `myTransform` is set too.
    if (IsFor(netView, idNetwork)) myTransform->SetPosition({x, y, z});
}

void SyncTransform::SetEulerAngles(float x, float y, float z, int idNetwork) {
    if (IsFor(netView, idNetwork)) myTransform->SetEulerAngles({x, y, z});
}

void SyncTransform::SetScale(float x, float y, float z, int idNetwork) {
    if (IsFor(netView, idNetwork)) myTransform->SetLocalScale({x, y, z});
}

}  // namespace vh
