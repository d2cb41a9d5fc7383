#include "automation/ScriptRunner.h"

#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {

bool ParseInt(const std::string& s, int& v) {
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    return ec == std::errc() && p == s.data() + s.size();
}

bool ParseFloat(const std::string& s, float& v) {
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size() && std::isfinite(v);
}

std::string FormatFloat(float v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

}  // namespace

ScriptRunner::ScriptRunner(App& app, std::ostream& out) : app(app), out(out) {}

void ScriptRunner::AddPrinter(const std::string& subject, Printer printer) { printers[subject] = std::move(printer); }

bool ScriptRunner::Load(std::istream& in, std::string& error) {
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        Line line{number, {}, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (line.words.empty()) continue;
        // "type NAME TEXT": the text is everything after the name, spaces included.
        if (line.words.size() >= 2) {
            size_t at = text.find(line.words[1], text.find(line.words[0]) + line.words[0].size());
            std::string rest = text.substr(at + line.words[1].size());
            size_t start = rest.find_first_not_of(" \t");
            size_t end = rest.find_last_not_of(" \t\r");
            line.rest = start == std::string::npos ? "" : rest.substr(start, end - start + 1);
        }
        lines.push_back(std::move(line));
    }
    (void)error;
    return true;
}

bool ScriptRunner::IsStep(const Line& line) const { return line.words[0] != "set"; }

bool ScriptRunner::quitRequested() const { return app.quitRequested; }

bool ScriptRunner::RunPrelude() {
    for (; next < lines.size() && !IsStep(lines[next]); ++next) {
        std::string error;
        if (!Execute(lines[next], error)) {
            out << "error: line " << lines[next].number << ": " << error << std::endl;
            return false;
        }
    }
    return true;
}

bool ScriptRunner::Run() {
    for (; next < lines.size(); ++next) {
        if (app.quitRequested) return true;
        std::string error;
        if (!Execute(lines[next], error)) {
            out << "error: line " << lines[next].number << ": " << error << std::endl;
            return false;
        }
    }
    return true;
}

void ScriptRunner::StepFrames(int frames) {
    for (int i = 0; i < frames && !app.quitRequested; ++i) {
        if (stepFrame)
            stepFrame();
        else
            app.Step();
    }
}

bool ScriptRunner::DeliverInFrame(const std::function<bool()>& action) {
    app.inFrame = true;
    bool done = action();
    app.inFrame = false;
    return done;
}

bool ScriptRunner::Execute(const Line& line, std::string& error) {
    app.MakeCurrent();
    const auto& w = line.words;
    const std::string& cmd = w[0];
    auto need = [&](size_t n, const char* usage) {
        if (w.size() == n) return true;
        error = std::string("usage: ") + usage;
        return false;
    };
    // Script coordinates (top-left origin, reference pixels) to screen pixels.
    auto point = [&](const std::string& xs, const std::string& ys, Vector2& p) {
        float x, y;
        if (!ParseFloat(xs, x) || !ParseFloat(ys, y)) {
            error = "coordinates must be numbers";
            return false;
        }
        p = {x * app.screenWidth / 1280.0f, (720.0f - y) * app.screenHeight / 720.0f};
        return true;
    };
    Scene* scene = app.activeScene();
    auto findActive = [&](const std::string& name) -> GameObject* { return scene ? scene->Find(name) : nullptr; };

    if (cmd == "frames") {
        int n;
        if (!need(2, "frames N")) return false;
        if (!ParseInt(w[1], n) || n < 0) return error = "frames N: N must be a whole number", false;
        StepFrames(n);
    } else if (cmd == "seconds") {
        float s;
        if (!need(2, "seconds S")) return false;
        if (!ParseFloat(w[1], s) || s < 0) return error = "seconds S: S must be a number", false;
        StepFrames(static_cast<int>(std::lround(s / app.options.frameTime)));
    } else if (cmd == "until-scene" || cmd == "until-active") {
        if (w.size() < 2 || w.size() > 3) return error = "usage: " + cmd + " NAME [S]", false;
        float limit = 10;
        if (w.size() == 3 && (!ParseFloat(w[2], limit) || limit < 0))
            return error = cmd + ": S must be a number", false;
        bool sceneWanted = cmd == "until-scene";
        auto reached = [&] {
            Scene* now = app.activeScene();
            return now && (sceneWanted ? now->name() == w[1] : now->Find(w[1]) != nullptr);
        };
        int frames = static_cast<int>(std::lround(limit / app.options.frameTime));
        for (int i = 0; i < frames && !app.quitRequested && !reached(); ++i) StepFrames(1);
        if (!reached()) {
            error = sceneWanted ? "scene " + w[1] + " not reached" : "no active object named " + w[1];
            return error += " within " + FormatFloat(limit) + " s", false;
        }
        // A player first sees a scene after its first frame, once its objects have started.
        if (sceneWanted && app.time.unscaledTime == app.time.sceneLoadUnscaled) StepFrames(1);
    } else if (cmd == "tap" || cmd == "down" || cmd == "move") {
        Vector2 p;
        if (!need(3, (cmd + " X Y").c_str()) || !point(w[1], w[2], p)) return false;
        if (cmd == "tap") {
            app.input.PressPointer(p);
            app.input.ReleasePointer();
            StepFrames(2);
        } else if (cmd == "down") {
            app.input.PressPointer(p);
            StepFrames(1);
        } else {
            app.input.MovePointer(p);
            StepFrames(1);
        }
    } else if (cmd == "up") {
        app.input.ReleasePointer();
        StepFrames(1);
    } else if (cmd == "tap-world") {
        if (!need(2, "tap-world NAME")) return false;
        GameObject* o = findActive(w[1]);
        if (!o) return error = "no active object named " + w[1], false;
        Camera* cam = Camera::main();
        if (!cam) return error = "the scene has no main camera", false;
        Vector3 s = cam->WorldToScreenPoint(o->transform().position());
        if (s.z <= 0) return error = w[1] + " is behind the camera", false;
        app.input.PressPointer({s.x, s.y});
        app.input.ReleasePointer();
        StepFrames(2);
    } else if (cmd == "click") {
        if (!need(2, "click NAME")) return false;
        GameObject* o = findActive(w[1]);
        if (!o) return error = "no active button named " + w[1], false;
        Button* b = o->GetComponent<Button>();
        if (!b) return error = w[1] + " is not a button", false;
        if (!DeliverInFrame([b] { return b->Click(); }))
            return error = "button " + w[1] + " is not interactable", false;
        StepFrames(1);
    } else if (cmd == "type") {
        if (w.size() < 2) return error = "usage: type NAME TEXT", false;
        GameObject* o = findActive(w[1]);
        InputField* f = o ? o->GetComponent<InputField>() : nullptr;
        if (!f) return error = "no active input field named " + w[1], false;
        f->SetText(line.rest);
        DeliverInFrame([f] {
            if (f->onEndEdit) f->onEndEdit(f->text);
            return true;
        });
        StepFrames(1);
    } else if (cmd == "back") {
        app.input.PressBack();
        StepFrames(1);
    } else if (cmd == "bot") {
        if (!need(2, "bot on|off") || (w[1] != "on" && w[1] != "off")) return error = "usage: bot on|off", false;
        if (!setBot) return error = "no bot in this build", false;
        setBot(w[1] == "on");
    } else if (cmd == "quit") {
        if (beforeQuit) beforeQuit();
        app.Quit();
    } else if (cmd == "screenshot") {
        if (!need(2, "screenshot FILE")) return false;
        if (!screenshot) return error = "screenshots need a window (run without --headless)", false;
        if (!screenshot(w[1])) return error = "could not write " + w[1], false;
    } else if (cmd == "set") {
        if (w.size() != 5 || w[1] != "store") return error = "usage: set store int|float|string KEY VALUE", false;
        const std::string& key = w[3];
        if (w[2] == "int") {
            int v;
            if (!ParseInt(w[4], v)) return error = "set store int: VALUE must be a whole number", false;
            app.store().SetInt(key, v);
        } else if (w[2] == "float") {
            float v;
            if (!ParseFloat(w[4], v)) return error = "set store float: VALUE must be a number", false;
            app.store().SetFloat(key, v);
        } else if (w[2] == "string") {
            app.store().SetString(key, w[4]);
        } else {
            return error = "usage: set store int|float|string KEY VALUE", false;
        }
    } else if (cmd == "print") {
        if (w.size() < 2) return error = "usage: print WHAT", false;
        const std::string& what = w[1];
        if (what == "scene" && w.size() == 2) {
            out << "scene: " << (scene ? scene->name() : "") << std::endl;
        } else if (what == "timescale" && w.size() == 2) {
            out << "timescale: " << FormatFloat(app.time.timeScale) << std::endl;
        } else if (what == "text" && w.size() == 3) {
            GameObject* o = findActive(w[2]);
            Text* t = o ? o->GetComponentInChildren<Text>() : nullptr;
            if (!t) return error = "no active text named " + w[2], false;
            out << w[2] << ": " << t->text << std::endl;
        } else if (what == "active" && w.size() == 3) {
            out << w[2] << ": " << (findActive(w[2]) ? "true" : "false") << std::endl;
        } else if (what == "store" && w.size() == 4) {
            const std::string& key = w[3];
            if (w[2] == "int") out << key << ": " << app.store().GetInt(key) << std::endl;
            else if (w[2] == "float") out << key << ": " << FormatFloat(app.store().GetFloat(key)) << std::endl;
            else if (w[2] == "string") out << key << ": " << app.store().GetString(key) << std::endl;
            else return error = "usage: print store int|float|string KEY", false;
        } else if (what == "count" && w.size() == 3) {
            out << "count " << w[2] << ": " << (scene ? scene->FindGameObjectsWithTag(w[2]).size() : 0) << std::endl;
        } else if (what == "position" && w.size() == 3) {
            GameObject* o = findActive(w[2]);
            if (!o) return error = "no active object named " + w[2], false;
            Vector3 p = o->transform().position();
            out << w[2] << ": " << FormatFloat(p.x) << " " << FormatFloat(p.y) << " " << FormatFloat(p.z) << std::endl;
        } else if (what == "buttons" && w.size() == 2) {
            if (scene)
                for (Button* b : scene->FindObjectsOfType<Button>())
                    out << b->gameObject().name << ": \"" << b->Label() << "\" " << (b->interactable ? "interactable" : "not interactable") << std::endl;
        } else if (auto it = printers.find(what); it != printers.end() && w.size() == 2) {
            it->second(app, out);
        } else {
            return error = "cannot print '" + (line.rest.empty() ? what : what + " " + line.rest) + "'", false;
        }
    } else {
        error = "unknown command '" + cmd + "'";
        return false;
    }
    return true;
}

}  // namespace vh
