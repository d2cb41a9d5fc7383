/*
 * Finds the text on its own object once at start, then rewrites it each frame with the client's
 * current round-trip time.
 */
#include "game/match/ShowPing.h"

#include <string>

#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/DisplayText.h"

namespace vh {

void ShowPing::Start() { pingText = GetComponent<Text>(); }

void ShowPing::Update() {
    SetText(pingText, "PING: " + std::to_string(app().Service<NetService>().client().RoundTripTimeMs()));
}

}  // namespace vh
