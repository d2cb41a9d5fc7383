/*
 * A signal handler may do very little, so it raises one process-wide flag and EndFrame later makes
 * the Quit call outside it.
 */
#include "app/QuitOnSignal.h"

#include <csignal>

#include "engine/core/App.h"

namespace vh {

namespace {
volatile std::sig_atomic_t quitSignal = 0;

extern "C" void NoteQuitSignal(int) { quitSignal = 1; }
}  // namespace

QuitOnSignal::QuitOnSignal() {
    std::signal(SIGINT, NoteQuitSignal);
    std::signal(SIGTERM, NoteQuitSignal);
}

void QuitOnSignal::EndFrame(Scene& scene) {
    App& app = scene.app();
    if (quitSignal && !app.quitRequested) app.Quit();
}

}  // namespace vh
