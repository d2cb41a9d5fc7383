#pragma once
// A headless game for tests: the engine installed, every scene and template registered, an
// in-memory profile, a fixed seed. Helpers act as a player would.
#include <gtest/gtest.h>

#include <string>

#include "content/Content.h"
#include "engine/Engine.h"
#include "engine/core/App.h"
#include "engine/net/NetService.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"
#include "game/foundation/BuildSettings.h"

namespace vh::test {

class GameFixture : public ::testing::Test {
protected:
    GameFixture() : app(AppOptions{}) {
        std::string error;
        auto settings = BuildSettings::Load(BuildSettings::DefaultPath(), error);
        if (!settings) ADD_FAILURE() << error;
        else app.SetService(std::make_shared<BuildSettings>(*settings));
        InstallEngine(app);
        // An online scene hosts its own room server on a free port: tests never meet.
        NetSettings net;
        net.embeddedPort = 0;
        app.Service<NetService>().Configure(net);
        RegisterContent(app);
    }

    ProfileStore& store() { return app.store(); }
    Scene& scene() { return *app.activeScene(); }

    // Loads a scene as the game would (after the frame), and runs its first frame.
    void Load(const std::string& name) {
        app.LoadScene(name);
        app.Step();
    }
    void Frames(int n) { app.StepFrames(n); }
    void Seconds(float s) { app.StepSeconds(s); }

    // A tap at a screen point: down for one frame, up the next.
    void Tap(Vector2 at = {640, 360}) {
        app.input.PressPointer(at);
        app.input.ReleasePointer();
        app.StepFrames(2);
    }
    void Back() {
        app.input.PressBack();
        app.Step();
    }
    // Clicks the active button object with this name, as a player would; fails the test if absent.
    bool Click(const std::string& name) {
        GameObject* o = scene().Find(name);
        if (!o) {
            ADD_FAILURE() << "no active object named " << name;
            return false;
        }
        Button* b = o->GetComponent<Button>();
        if (!b) {
            ADD_FAILURE() << name << " is not a button";
            return false;
        }
        return ClickButton(*b);
    }
    // Clicks the active button `name` below the active object `under`, for names that several
    // panels share ("ClosePanel"); fails the test if absent.
    bool ClickIn(const std::string& under, const std::string& name) {
        GameObject* root = scene().Find(under);
        Button* found = nullptr;
        if (root)
            for (Button* b : root->GetComponentsInChildren<Button>())
                if (!found && b->gameObject().name == name) found = b;
        if (!found) {
            ADD_FAILURE() << "no active button " << name << " below " << under;
            return false;
        }
        return ClickButton(*found);
    }
    // A click arrives within a frame, as the canvas delivers a tap: a scene load it asks for
    // takes effect after that frame rather than under the running click. Then the frame runs.
    bool ClickButton(Button& button) {
        app.inFrame = true;
        bool clicked = button.Click();
        app.inFrame = false;
        app.Step();
        return clicked;
    }
    std::string TextOf(const std::string& name) {
        GameObject* o = scene().Find(name);
        if (!o) return "<absent>";
        Text* t = o->GetComponent<Text>();
        return t ? t->text : "<no text>";
    }
    bool IsActive(const std::string& name) { return scene().Find(name) != nullptr; }

    App app;
};

}  // namespace vh::test
