#pragma once
// Quitting on SIGINT and SIGTERM as a player quits: the signal is noted, and at the end of the
// next frame the App quits (every OnApplicationQuit runs), so that whatever loop drives the
// frames (a window, a script, the headless loop) stops after that frame.
#include "engine/core/EngineSystem.h"

namespace vh {

class QuitOnSignal : public EngineSystem {
public:
    // Installs the signal handlers.
    QuitOnSignal();
    void EndFrame(Scene& scene) override;
};

}  // namespace vh
