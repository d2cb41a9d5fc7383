/*
 * Runs a loaded script against an App. Load appends parsed lines, and RunPrelude and then Run walk
 * them with one shared index, next, so Run goes on where the prelude stopped. Execute looks each
 * line's first word up in the commands table, checks the argument count and calls the stored
 * function, which acts through the App's input, scene or store and usually steps frames so that
 * the effect shows. A failure travels back as a ScriptStatus, and RunLines prints it with the line
 * number and stops. Print goes through a second table of subjects in the same way.
 */
#include "automation/ScriptRunner.h"

#include <limits>
#include <optional>

#include <fmt/core.h>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/store/ProfileStore.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {

// The argument count of a command whose last argument is free text.
constexpr size_t kAnyCount = std::numeric_limits<size_t>::max();

// As a stream prints it: six significant digits.
std::string FormatFloat(float v) { return fmt::format("{:g}", v); }

ScriptStatus Fail(std::string message) { return ScriptStatus::Fail(std::move(message)); }

}  // namespace

// Fills both tables. The stored functions hold this runner's address, so a copied or moved runner
// would still have its built-in commands act on the first one.
ScriptRunner::ScriptRunner(App& app, std::ostream& out) : app(app), out(out) {
    using Run = ScriptStatus (ScriptRunner::*)(const ScriptLine&);
    // Wraps a member function as a table entry. Commands that share a function, such as tap, down
    // and move, are told apart there by the line's first word.
    auto add = [this](const char* name, const char* usage, size_t minArgs, size_t maxArgs, Run run,
                      bool prelude = false) {
        AddCommand(name, {usage, minArgs, maxArgs, [this, run](const ScriptLine& line) { return (this->*run)(line); },
                          prelude});
    };
    add("frames", "frames N", 1, 1, &ScriptRunner::Frames);
    add("seconds", "seconds S", 1, 1, &ScriptRunner::Seconds);
    add("until-scene", "until-scene NAME [S]", 1, 2, &ScriptRunner::Until);
    add("until-active", "until-active NAME [S]", 1, 2, &ScriptRunner::Until);
    add("tap", "tap X Y", 2, 2, &ScriptRunner::Pointer);
    add("down", "down X Y", 2, 2, &ScriptRunner::Pointer);
    add("move", "move X Y", 2, 2, &ScriptRunner::Pointer);
    add("up", "up", 0, 0, &ScriptRunner::Up);
    add("tap-world", "tap-world NAME", 1, 1, &ScriptRunner::TapWorld);
    add("click", "click NAME", 1, 1, &ScriptRunner::Click);
    // The text may hold any number of words. The function takes it from line.rest, which keeps the
    // spaces between them.
    add("type", "type NAME TEXT", 1, kAnyCount, &ScriptRunner::Type);
    add("back", "back", 0, 0, &ScriptRunner::Back);
    add("bot", "bot on|off", 1, 1, &ScriptRunner::Bot);
    add("quit", "quit", 0, 0, &ScriptRunner::Quit);
    add("screenshot", "screenshot FILE", 1, 1, &ScriptRunner::Screenshot);
    // The only command registered here with the prelude flag, so that stored values can be in
    // place before the first scene is made.
    add("set", "set store int|float|string KEY VALUE", 4, 4, &ScriptRunner::Set, true);
    // Only the subject's name is required here; Print checks the further words against what that
    // subject takes.
    add("print", "print WHAT", 1, kAnyCount, &ScriptRunner::Print);
    // Must come before any AddPrinter call, because it assigns the whole subject table and would
    // drop subjects added earlier.
    AddBuiltinPrintSubjects();
}

void ScriptRunner::AddCommand(const std::string& name, Command command) { commands[name] = std::move(command); }

// Fits a plain printer to the table: it takes no further words and cannot fail. A subject of the
// same name, built-in ones included, is replaced.
void ScriptRunner::AddPrinter(const std::string& subject, Printer printer) {
    printSubjects[subject] = {0, [printer = std::move(printer)](App& app, std::ostream& out, const ScriptLine&) {
                                  printer(app, out);
                                  return ScriptStatus::Ok();
                              }};
}

// Several scripts can be loaded and run one after another as one list, though the line numbers in
// messages start from 1 for each.
void ScriptRunner::Load(std::istream& in) {
    for (ScriptLine& line : ParseScript(in)) lines.push_back(std::move(line));
}

// An unknown command is no prelude, so it ends the prelude and is reported later by Run.
bool ScriptRunner::IsPrelude(const ScriptLine& line) const {
    auto it = commands.find(line.words[0]);
    return it != commands.end() && it->second.prelude;
}

bool ScriptRunner::quitRequested() const { return app.quitRequested; }

bool ScriptRunner::RunPrelude() { return RunLines(true); }

bool ScriptRunner::Run() { return RunLines(false); }

// Example: with the lines set, set, frames, set, the prelude pass runs the first two and stops
// with next at 2; the normal pass then runs frames and the last set. A quit ends the normal pass
// as a success, leaving the remaining lines unrun.
bool ScriptRunner::RunLines(bool preludeOnly) {
    for (; next < lines.size(); ++next) {
        if (preludeOnly ? !IsPrelude(lines[next]) : app.quitRequested) return true;
        if (ScriptStatus status = Execute(lines[next]); !status.ok()) {
            out << "error: line " << lines[next].number << ": " << status.error << std::endl;
            return false;
        }
    }
    return true;
}

ScriptStatus ScriptRunner::Execute(const ScriptLine& line) {
    // Comes before the lookup and the command, so that whatever the command reaches through static
    // accessors is asked for with this App current.
    app.MakeCurrent();
    auto it = commands.find(line.words[0]);
    if (it == commands.end()) return Fail("unknown command '" + line.words[0] + "'");
    const Command& command = it->second;
    size_t args = line.words.size() - 1;
    // The command functions index line.words without checks of their own and rely on this test.
    if (args < command.minArgs || args > command.maxArgs) return Fail("usage: " + command.usage);
    return command.run(line);
}

void ScriptRunner::StepFrames(int frames) {
    // The quit flag is checked before each frame, so no frame is started once a quit has been
    // asked for.
    for (int i = 0; i < frames && !app.quitRequested; ++i) {
        if (stepFrame)
            stepFrame();
        else
            app.Step();
    }
}

// The flag is up only while the action runs and is taken down before the caller steps its frame.
// The action's result is passed on, which Click uses to learn whether the button took the click.
bool ScriptRunner::DeliverInFrame(const std::function<bool()>& action) {
    app.inFrame = true;
    bool done = action();
    app.inFrame = false;
    return done;
}

namespace {

// Null stands both for no active scene and for no such object, so callers report the two alike.
GameObject* FindActive(App& app, const std::string& name) {
    Scene* scene = app.activeScene();
    return scene ? scene->Find(name) : nullptr;
}

}  // namespace

ScriptStatus ScriptRunner::Frames(const ScriptLine& line) {
    std::optional<int> n = ParseScriptInt(line.words[1]);
    if (!n || *n < 0) return Fail("frames N: N must be a whole number");
    StepFrames(*n);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Seconds(const ScriptLine& line) {
    std::optional<float> s = ParseScriptFloat(line.words[1]);
    if (!s || *s < 0) return Fail("seconds S: S must be a number");
    // Rounds to the nearest whole frame: 1.5 s at a frameTime of 0.02 is 75 frames, and a time
    // under half a frame steps none.
    StepFrames(static_cast<int>(std::lround(*s / app.options.frameTime)));
    return ScriptStatus::Ok();
}

// "until-scene NAME [S]" and "until-active NAME [S]": steps until it holds, at most S seconds (10).
ScriptStatus ScriptRunner::Until(const ScriptLine& line) {
    const auto& w = line.words;
    float limit = 10;
    if (w.size() == 3) {
        std::optional<float> s = ParseScriptFloat(w[2]);
        if (!s || *s < 0) return Fail(w[0] + ": S must be a number");
        limit = *s;
    }
    bool sceneWanted = w[0] == "until-scene";
    // Asks for the active scene at each check, since a step may have replaced it.
    auto reached = [&] {
        Scene* now = app.activeScene();
        return now && (sceneWanted ? now->name() == w[1] : now->Find(w[1]) != nullptr);
    };
    int frames = static_cast<int>(std::lround(limit / app.options.frameTime));
    // The condition is tested before each step, so a wait that is already met costs no frame and a
    // limit of 0 is a plain test of the present state. A quit also ends the loop, and then the
    // check below decides.
    for (int i = 0; i < frames && !app.quitRequested && !reached(); ++i) StepFrames(1);
    if (!reached())
        return Fail((sceneWanted ? "scene " + w[1] + " not reached" : "no active object named " + w[1]) + " within " +
                    FormatFloat(limit) + " s");
    // A player first sees a scene after its first frame, once its objects have started.
    if (sceneWanted && app.time.unscaledTime == app.time.sceneLoadUnscaled) StepFrames(1);
    return ScriptStatus::Ok();
}

// "tap X Y", "down X Y", "move X Y": the primary pointer at script coordinates.
ScriptStatus ScriptRunner::Pointer(const ScriptLine& line) {
    const auto& w = line.words;
    std::optional<float> x = ParseScriptFloat(w[1]), y = ParseScriptFloat(w[2]);
    if (!x || !y) return Fail("coordinates must be numbers");
    // Script coordinates (top-left origin, reference pixels) to screen pixels.
    Vector2 p{*x * app.screenWidth / 1280.0f, (720.0f - *y) * app.screenHeight / 720.0f};
    if (w[0] == "tap") {
        // Press and release are both handed to the input before any frame runs; a drag instead
        // uses down, move and up, each with a frame of its own.
        app.input.PressPointer(p);
        app.input.ReleasePointer();
        StepFrames(2);
    } else if (w[0] == "down") {
        app.input.PressPointer(p);
        StepFrames(1);
    } else {
        app.input.MovePointer(p);
        StepFrames(1);
    }
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Up(const ScriptLine&) {
    app.input.ReleasePointer();
    StepFrames(1);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::TapWorld(const ScriptLine& line) {
    const std::string& name = line.words[1];
    GameObject* o = FindActive(app, name);
    if (!o) return Fail("no active object named " + name);
    Camera* cam = Camera::main();
    if (!cam) return Fail("the scene has no main camera");
    // The result is already in screen pixels, so it goes to the pointer without the scaling that
    // Pointer applies to script coordinates.
    Vector3 s = cam->WorldToScreenPoint(o->transform().position());
    // A point behind the camera still projects to some x and y, and tapping there would hit
    // something unrelated.
    if (s.z <= 0) return Fail(name + " is behind the camera");
    app.input.PressPointer({s.x, s.y});
    app.input.ReleasePointer();
    StepFrames(2);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Click(const ScriptLine& line) {
    const std::string& name = line.words[1];
    GameObject* o = FindActive(app, name);
    if (!o) return Fail("no active button named " + name);
    Button* b = o->GetComponent<Button>();
    if (!b) return Fail(name + " is not a button");
    // Calls the button directly and not through the pointer, so neither its place on screen nor
    // anything drawn over it matters. A false result becomes a script error.
    if (!DeliverInFrame([b] { return b->Click(); })) return Fail("button " + name + " is not interactable");
    // Gives a scene load asked for by the handler the frame after which it takes effect.
    StepFrames(1);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Type(const ScriptLine& line) {
    GameObject* o = FindActive(app, line.words[1]);
    // A missing object and an object without an input field end in the same message.
    InputField* f = o ? o->GetComponent<InputField>() : nullptr;
    if (!f) return Fail("no active input field named " + line.words[1]);
    f->SetText(line.rest);
    DeliverInFrame([f] {
        // The handler gets the field's own text as it stands after SetText, not the script's
        // words. The handler is optional.
        if (f->onEndEdit) f->onEndEdit(f->text);
        return true;
    });
    StepFrames(1);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Back(const ScriptLine&) {
    app.input.PressBack();
    StepFrames(1);
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Bot(const ScriptLine& line) {
    const std::string& state = line.words[1];
    if (state != "on" && state != "off") return Fail("usage: bot on|off");
    // The hook is set by whoever owns the runner; without it the command fails instead of being
    // ignored.
    if (!setBot) return Fail("no bot in this build");
    setBot(state == "on");
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Quit(const ScriptLine&) {
    // The hook runs while the App has not yet been told to quit, so it can still work with the
    // current state.
    if (beforeQuit) beforeQuit();
    app.Quit();
    return ScriptStatus::Ok();
}

ScriptStatus ScriptRunner::Screenshot(const ScriptLine& line) {
    const std::string& path = line.words[1];
    if (!screenshot) return Fail("screenshots need a window (run without --headless)");
    if (!screenshot(path)) return Fail("could not write " + path);
    return ScriptStatus::Ok();
}

// "set store int|float|string KEY VALUE": a stored profile value.
ScriptStatus ScriptRunner::Set(const ScriptLine& line) {
    const auto& w = line.words;
    const std::string& type = w[2];
    // The exact count of four arguments makes w[4] present and limits a string value to one word.
    const std::string& key = w[3];
    if (w[1] != "store") return Fail("usage: set store int|float|string KEY VALUE");
    if (type == "int") {
        std::optional<int> v = ParseScriptInt(w[4]);
        if (!v) return Fail("set store int: VALUE must be a whole number");
        app.store().SetInt(key, *v);
    } else if (type == "float") {
        std::optional<float> v = ParseScriptFloat(w[4]);
        if (!v) return Fail("set store float: VALUE must be a number");
        app.store().SetFloat(key, *v);
    } else if (type == "string") {
        app.store().SetString(key, w[4]);
    } else {
        return Fail("usage: set store int|float|string KEY VALUE");
    }
    return ScriptStatus::Ok();
}

// "print WHAT ...": one of the print subjects, with the arguments it takes.
ScriptStatus ScriptRunner::Print(const ScriptLine& line) {
    const std::string& what = line.words[1];
    auto it = printSubjects.find(what);
    // The command's minimum of one argument keeps the subtraction from going below zero. "print
    // store int KEY" has four words, and 4 - 2 matches the two that "store" takes; the subject
    // functions then read words[2] and words[3] unchecked.
    if (it == printSubjects.end() || line.words.size() - 2 != it->second.args)
        return Fail("cannot print '" + (line.rest.empty() ? what : what + " " + line.rest) + "'");
    return it->second.run(app, out, line);
}

namespace {

ScriptStatus PrintScene(App& app, std::ostream& out, const ScriptLine&) {
    Scene* scene = app.activeScene();
    out << "scene: " << (scene ? scene->name() : "") << std::endl;
    return ScriptStatus::Ok();
}

ScriptStatus PrintTimescale(App& app, std::ostream& out, const ScriptLine&) {
    out << "timescale: " << FormatFloat(app.time.timeScale) << std::endl;
    return ScriptStatus::Ok();
}

ScriptStatus PrintText(App& app, std::ostream& out, const ScriptLine& line) {
    const std::string& name = line.words[2];
    GameObject* o = FindActive(app, name);
    // Children are searched too, so a script can name a button and get the text of its label.
    Text* t = o ? o->GetComponentInChildren<Text>() : nullptr;
    if (!t) return Fail("no active text named " + name);
    out << name << ": " << t->text << std::endl;
    return ScriptStatus::Ok();
}

// Absence is an answer here and not an error: a missing object prints "false" and the script goes
// on.
ScriptStatus PrintActive(App& app, std::ostream& out, const ScriptLine& line) {
    const std::string& name = line.words[2];
    out << name << ": " << (FindActive(app, name) ? "true" : "false") << std::endl;
    return ScriptStatus::Ok();
}

ScriptStatus PrintStore(App& app, std::ostream& out, const ScriptLine& line) {
    const std::string& type = line.words[2];
    const std::string& key = line.words[3];
    // The type word picks the getter and must be one of the three that "set store" takes; another
    // one stops the script.
    if (type == "int")
        out << key << ": " << app.store().GetInt(key) << std::endl;
    else if (type == "float")
        out << key << ": " << FormatFloat(app.store().GetFloat(key)) << std::endl;
    else if (type == "string")
        out << key << ": " << app.store().GetString(key) << std::endl;
    else
        return Fail("usage: print store int|float|string KEY");
    return ScriptStatus::Ok();
}

ScriptStatus PrintCount(App& app, std::ostream& out, const ScriptLine& line) {
    Scene* scene = app.activeScene();
    const std::string& tag = line.words[2];
    // Without an active scene the count is 0 and the script goes on.
    out << "count " << tag << ": " << (scene ? scene->FindGameObjectsWithTag(tag).size() : 0) << std::endl;
    return ScriptStatus::Ok();
}

ScriptStatus PrintPosition(App& app, std::ostream& out, const ScriptLine& line) {
    const std::string& name = line.words[2];
    GameObject* o = FindActive(app, name);
    if (!o) return Fail("no active object named " + name);
    Vector3 p = o->transform().position();
    out << name << ": " << FormatFloat(p.x) << " " << FormatFloat(p.y) << " " << FormatFloat(p.z) << std::endl;
    return ScriptStatus::Ok();
}

ScriptStatus PrintButtons(App& app, std::ostream& out, const ScriptLine&) {
    // With no scene or no buttons nothing is printed, and the command still succeeds.
    if (Scene* scene = app.activeScene())
        for (Button* b : scene->FindObjectsOfType<Button>())
            out << b->gameObject().name << ": \"" << b->Label() << "\" "
                << (b->interactable ? "interactable" : "not interactable") << std::endl;
    return ScriptStatus::Ok();
}

}  // namespace

void ScriptRunner::AddBuiltinPrintSubjects() {
    // The number in each entry is the count of words after the subject's name. It must cover the
    // highest index its function reads: PrintStore reads words[3], hence 2.
    printSubjects = {
        {"scene", {0, PrintScene}},    {"timescale", {0, PrintTimescale}}, {"text", {1, PrintText}},
        {"active", {1, PrintActive}},  {"store", {2, PrintStore}},         {"count", {1, PrintCount}},
        {"position", {1, PrintPosition}}, {"buttons", {0, PrintButtons}},
    };
}

}  // namespace vh
