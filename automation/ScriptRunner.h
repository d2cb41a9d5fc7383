#pragma once
// Plays a running App from a script, one command a line, as a person would: taps, drags, button
// clicks, the back key, waits; and prints what a person would read as "KEY: value" lines.
//
// Coordinates in scripts are 1280×720 reference pixels with the origin at the top left, as in a
// screenshot; they are scaled to the App's screen.
//
// Scripts have no branches, so they wait for what they need: "until-scene NAME [S]" for a scene
// (and its first frame), "until-active NAME [S]" for an object to come up (a target, a panel).
//
// Each command is one entry of a table (its name, how many arguments it takes, its usage line and
// the function that runs it); more can be added with AddCommand.
#include <cstddef>
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "automation/ScriptParse.h"

namespace vh {

class App;

// What a script command comes back with: ok, or the message saying why it could not run.
struct ScriptStatus {
    std::string error;  // empty when the command did its work

    bool ok() const { return error.empty(); }
    static ScriptStatus Ok() { return {}; }
    static ScriptStatus Fail(std::string message) { return {std::move(message)}; }
};

class ScriptRunner {
public:
    // A command of the script language.
    struct Command {
        std::string usage;   // "frames N": the line printed after "usage: " when the arguments do not fit
        size_t minArgs = 0;  // how many words may follow the command's name
        size_t maxArgs = 0;
        std::function<ScriptStatus(const ScriptLine&)> run;
        bool prelude = false;  // prepares the profile: runs before the first scene is made
    };

    ScriptRunner(App& app, std::ostream& out);

    // Reads a script; blank lines and "#" comments are skipped.
    void Load(std::istream& in);
    // Runs the commands that stand before the script's first step (the profile preparation), so
    // that a scene's creation already sees them.
    bool RunPrelude();
    // Runs the rest; false after printing "error: line N: ..." for a command that failed.
    bool Run();
    // Whether the script asked to quit.
    bool quitRequested() const;

    // Adds a command, or replaces the one of the same name.
    void AddCommand(const std::string& name, Command command);
    // Extra "print" subjects (the game's gun and match state); each prints its KEY: value lines.
    using Printer = std::function<void(App&, std::ostream&)>;
    void AddPrinter(const std::string& subject, Printer printer);
    // Turns the bot on or off ("bot on", "bot off").
    std::function<void(bool)> setBot;
    // Runs one frame; by default a headless App::Step (a window draws and shows it as well).
    std::function<void()> stepFrame;
    // Runs just before "quit" quits (the window takes its last screenshot there).
    std::function<void()> beforeQuit;
    // Takes a screenshot ("screenshot FILE"); absent when there is no window.
    std::function<bool(const std::string&)> screenshot;
    // Runs `frames` frames through stepFrame, stopping early when the App quits.
    void StepFrames(int frames);

private:
    ScriptStatus Execute(const ScriptLine& line);
    bool RunLines(bool preludeOnly);
    bool IsPrelude(const ScriptLine& line) const;
    // Runs a player's action (a click, the end of an edit) as the canvas delivers one, within a
    // frame: a scene load it asks for then takes effect after the next frame instead of
    // destroying the scene under the running handler.
    bool DeliverInFrame(const std::function<bool()>& action);

    // The built-in commands, one function each.
    ScriptStatus Frames(const ScriptLine& line);
    ScriptStatus Seconds(const ScriptLine& line);
    ScriptStatus Until(const ScriptLine& line);
    ScriptStatus Pointer(const ScriptLine& line);
    ScriptStatus Up(const ScriptLine& line);
    ScriptStatus TapWorld(const ScriptLine& line);
    ScriptStatus Click(const ScriptLine& line);
    ScriptStatus Type(const ScriptLine& line);
    ScriptStatus Back(const ScriptLine& line);
    ScriptStatus Bot(const ScriptLine& line);
    ScriptStatus Quit(const ScriptLine& line);
    ScriptStatus Screenshot(const ScriptLine& line);
    ScriptStatus Set(const ScriptLine& line);
    ScriptStatus Print(const ScriptLine& line);

    // A subject of "print": how many words follow its name, and what prints it.
    struct PrintSubject {
        size_t args = 0;
        std::function<ScriptStatus(App&, std::ostream&, const ScriptLine&)> run;
    };
    void AddBuiltinPrintSubjects();

    App& app;
    std::ostream& out;
    std::vector<ScriptLine> lines;
    size_t next = 0;
    std::map<std::string, Command> commands;
    std::map<std::string, PrintSubject> printSubjects;
};

}  // namespace vh
