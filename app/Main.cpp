// vornhelm: the game. Headless with --headless (or when no display is found), in a window
// otherwise; a script, the bots and the options drive it for tests, demos and benchmarks.
#include <CLI/CLI.hpp>
#include <fmt/core.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/EmbeddedServerStarter.h"
#include "app/QuitOnSignal.h"
#include "automation/Bots.h"
#include "automation/Demo.h"
#include "automation/GamePrinters.h"
#include "automation/ScriptRunner.h"
#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/ads/AdSystem.h"
#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/net/NetSettings.h"
#include "engine/render/WindowLoop.h"
#include "engine/store/ProfileStore.h"
#include "game/foundation/BuildSettings.h"

namespace {

struct Options {
    bool headless = false;
    std::string profile;
    std::optional<uint64_t> seed;
    std::string clock;
    std::string scene;
    std::string script;
    long frames = -1;
    bool bot = false;
    int fps = 60;
    std::string screenshot;
    std::vector<std::string> servers;
    std::string settings;
    bool verbose = false;
};

int Fail(const std::string& line, int status = 2) {
    fmt::print(stderr, "vornhelm: {}\n", line);
    return status;
}

std::optional<std::array<int, 3>> ParseClock(const std::string& text) {
    std::smatch m;
    static const std::regex pattern(R"((\d{1,2}):(\d{2}):(\d{2}))");
    if (!std::regex_match(text, m, pattern)) return std::nullopt;
    int h = std::stoi(m[1]), mi = std::stoi(m[2]), s = std::stoi(m[3]);
    if (h > 23 || mi > 59 || s > 59) return std::nullopt;
    return std::array<int, 3>{h, mi, s};
}

// A seed of this run's own, for a run given no --seed: games that meet in a room, bots
// included, then make random choices of their own rather than all the same ones.
uint64_t SeedOfItsOwn() {
    std::random_device device;
    return (static_cast<uint64_t>(device()) << 32) ^ device();
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App cli{"Vornhelm: a gun that travels by the recoil of its own shots."};
    cli.add_flag("--headless", o.headless, "run without a window");
    cli.add_option("--profile", o.profile, "profile file (default: the user's data directory)");
    cli.add_option("--seed", o.seed, "seed of every random draw of the run (default: one of the run's own)");
    cli.add_option("--clock", o.clock, "local clock at start, HH:MM:SS");
    cli.add_option("--scene", o.scene, "start in this scene instead of the splash");
    cli.add_option("--script", o.script, "script to play ('-' for standard input)");
    cli.add_option("--frames", o.frames, "stop after this many frames")->check(CLI::NonNegativeNumber);
    cli.add_flag("--bot", o.bot, "the bot plays every gameplay scene it meets");
    cli.add_option("--fps", o.fps, "headless frame rate")->check(CLI::Range(1, 1000));
    cli.add_option("--screenshot", o.screenshot, "write the last frame drawn to this PNG file");
    cli.add_option("--server", o.servers, "room server HOST:PORT (repeatable)");
    cli.add_option("--settings", o.settings, "build settings file");
    cli.add_flag("--verbose", o.verbose, "print the engine's log");
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(e.what());
    }

    std::optional<std::array<int, 3>> clock;
    if (!o.clock.empty() && !(clock = ParseClock(o.clock))) return Fail("--clock: expected HH:MM:SS, got '" + o.clock + "'");

    std::string settingsError;
    auto settings = vh::BuildSettings::Load(o.settings.empty() ? vh::BuildSettings::DefaultPath() : o.settings, settingsError);
    if (!settings) return Fail(settingsError);
    if (!o.servers.empty()) settings->servers = o.servers;
    vh::NetSettings netSettings;
    netSettings.startLocalServer = vh::EmbeddedServerStarter();
    for (const std::string& server : settings->servers) {
        auto endpoint = vh::NetEndpoint::Parse(server);
        if (!endpoint) return Fail("--server: expected HOST:PORT, got '" + server + "'");
        netSettings.servers.push_back(*endpoint);
    }

    std::unique_ptr<std::istream> scriptStream;
    if (!o.script.empty() && o.script != "-") {
        auto file = std::make_unique<std::ifstream>(o.script);
        if (!*file) return Fail("cannot read script " + o.script);
        scriptStream = std::move(file);
    }

    const uint64_t seed = o.seed ? *o.seed : SeedOfItsOwn();
    if (o.verbose) fmt::print(stderr, "vornhelm: seed {} (--seed {} repeats this run's random draws)\n", seed, seed);

    // The demo: the bots play each game type's first level, headless, from a fresh profile.
    if (o.bot && o.headless && o.scene.empty() && o.script.empty() && o.frames < 0)
        return vh::RunBotDemo(*settings, seed, std::cout) == 0 ? 0 : 1;

    vh::AppOptions appOptions;
    appOptions.seed = seed;
    appOptions.frameTime = 1.0f / static_cast<float>(o.fps);
    appOptions.profilePath = o.profile.empty() ? vh::ProfileStore::DefaultPath() : o.profile;
    // Warnings and errors reach the player's terminal; the rest only when asked for.
    appOptions.log = [verbose = o.verbose](vh::LogLevel level, std::string_view line) {
        if (verbose || level != vh::LogLevel::Info) fmt::print(stderr, "vornhelm: {}: {}\n", vh::ToString(level), line);
    };
    vh::App app(appOptions);
    app.SetService(std::make_shared<vh::BuildSettings>(*settings));
    if (clock) app.clock.Set((*clock)[0], (*clock)[1], (*clock)[2]);
    vh::InstallEngine(app);
    app.Service<vh::NetService>().Configure(netSettings);
    auto botSystem = std::make_unique<vh::BotSystem>();
    vh::BotSystem* bots = botSystem.get();
    bots->on = o.bot;
    app.Install(std::move(botSystem));
    app.Install(std::make_unique<vh::QuitOnSignal>());
    vh::RegisterContent(app);

    if (!o.scene.empty() && app.SceneIndex(o.scene) < 0) return Fail("unknown scene '" + o.scene + "'");

    vh::ScriptRunner runner(app, std::cout);
    vh::AddGamePrinters(runner);
    vh::AddGameCommands(runner, app);
    runner.setBot = [bots](bool on) { bots->on = on; };
    if (!o.script.empty()) {
        runner.Load(o.script == "-" ? std::cin : *scriptStream);
        if (!runner.RunPrelude()) return 1;
    }

    // The window, unless asked to run without one.
    std::unique_ptr<vh::WindowRun> window;
    if (!o.headless) {
        vh::WindowOptions windowOptions;
        windowOptions.frames = o.frames;
        windowOptions.screenshotPath = o.screenshot;
        windowOptions.fixedFrameTime = !o.script.empty();  // scripts play the same at any speed
        // ... but a room runs in real time: a connected client keeps its frames to the wall clock.
        windowOptions.keepToWallClock = [&app] {
            return app.Service<vh::NetService>().client().State() != vh::ConnectionState::Disconnected;
        };
        std::string error;
        window = vh::WindowRun::Open(app, windowOptions, error);
        if (!window) {
            fmt::print(stderr, "vornhelm: {}\nvornhelm: to play without a window: ./run --headless (add --bot to "
                               "watch the bots play)\n", error);
            return vh::kNoDisplayExitCode;
        }
        // In a window the player closes the ads; a script plays them as it does headless.
        if (o.script.empty()) app.FindService<vh::AdSystem>()->SetInteractive(true);
        runner.stepFrame = [&window] { window->Frame(); };
        runner.screenshot = [&window](const std::string& path) {
            window->RequestScreenshot(path);
            window->Frame();
            return std::ifstream(path).good();
        };
        if (!o.screenshot.empty())
            runner.beforeQuit = [&window, &o] {
                window->RequestScreenshot(o.screenshot);
                window->Frame();
            };
    } else if (!o.screenshot.empty()) {
        return Fail("--screenshot needs a window; leave out --headless");
    }

    // Headless frames run as fast as they can, except while connected to a room server: the room
    // runs in real time, so a connected client keeps its frames to the wall clock.
    auto nextFrameAt = std::chrono::steady_clock::now();
    auto headlessStep = [&app, &nextFrameAt] {
        app.Step();
        auto now = std::chrono::steady_clock::now();
        if (app.Service<vh::NetService>().client().State() == vh::ConnectionState::Disconnected) {
            nextFrameAt = now;
            return;
        }
        nextFrameAt += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(app.options.frameTime));
        if (nextFrameAt > now) std::this_thread::sleep_until(nextFrameAt);
        else if (now - nextFrameAt > std::chrono::milliseconds(250)) nextFrameAt = now;  // fell behind: no catching up
    };
    if (!window) runner.stepFrame = headlessStep;

    app.LoadScene(o.scene.empty() ? app.SceneName(0) : o.scene);
    auto frame = [&] {
        if (window) return window->Frame();
        headlessStep();
        return !app.quitRequested;
    };

    int status = 0;
    if (!o.script.empty()) {
        status = runner.Run() ? 0 : 1;
        for (long i = 0; status == 0 && i < o.frames && frame(); ++i) {
        }
    } else {
        for (long i = 0; (o.frames < 0 || i < o.frames) && frame(); ++i) {
        }
    }
    // Leaving the game as a player would: the quit handlers run.
    if (!app.quitRequested) app.Quit();
    return status;
}
