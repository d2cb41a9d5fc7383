#pragma once
// Who receives a remote call: every client of the room (the sender runs its own handlers at
// once, inside the send), and with AllKept also every client that joins later.
namespace vh {

enum class RpcTarget { All, AllKept };

}  // namespace vh
