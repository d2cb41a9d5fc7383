#pragma once
// Places a networked object once by remote calls (world position, world Euler angles in degrees,
// local scale), usually kept for later joiners: the world spawners place room objects with it.
#include "engine/core/Component.h"
#include "engine/net/RpcReceiver.h"

namespace vh {

class NetworkView;
class Transform;

class SyncTransform : public Component, public RpcReceiver {
public:
    SyncTransform();

    NetworkView* netView = nullptr;
    Transform* myTransform = nullptr;

    void Awake() override;

    // To every client of the room; the _Buffered forms also to every later joiner.
    void SetPosition_RPC(float x, float y, float z);
    void SetEulerAngles_RPC(float x, float y, float z);
    void SetScale_RPC(float x, float y, float z);
    void SetPosition_RPC_Buffered(float x, float y, float z);
    void SetEulerAngles_RPC_Buffered(float x, float y, float z);
    void SetScale_RPC_Buffered(float x, float y, float z);

    // Handlers.
    void SetPosition(float x, float y, float z, int idNetwork);
    void SetEulerAngles(float x, float y, float z, int idNetwork);
    void SetScale(float x, float y, float z, int idNetwork);

private:
    void Send(const char* name, bool kept, float x, float y, float z);
};

}  // namespace vh
