#pragma once
// The room server a client starts on this machine when none is configured: the real server on
// a loopback port, on a thread of its own. The game's main hands it to the engine's client.
#include "engine/net/LocalServer.h"

namespace vh {

LocalServerStarter EmbeddedServerStarter();

}  // namespace vh
