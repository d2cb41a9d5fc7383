// vornhelm: the game.
#include <cstdio>

#include "engine/core/App.h"

int main(int argc, char** argv) {
    vh::App app;
    std::printf("Vornhelm: no window yet, running headless; the game's scenes are still being built.\n");
    return 0;
}
