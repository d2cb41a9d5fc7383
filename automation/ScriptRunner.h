#pragma once
// Plays a running App from a script, one command a line, as a person would: taps, drags, button
// clicks, the back key, waits; and prints what a person would read as "KEY: value" lines.
//
// Coordinates in scripts are 1280×720 reference pixels with the origin at the top left, as in a
// screenshot; they are scaled to the App's screen.
//
// Scripts have no branches, so they wait for what they need: "until-scene NAME [S]" for a scene
// (and its first frame), "until-active NAME [S]" for an object to come up (a target, a panel).
#include <functional>
#include <istream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace vh {

class App;

class ScriptRunner {
public:
    ScriptRunner(App& app, std::ostream& out);

    // Reads a script; false with `error` set when a line cannot be parsed.
    bool Load(std::istream& in, std::string& error);
    // Runs the commands that stand before the script's first step (the profile preparation), so
    // that a scene's creation already sees them.
    bool RunPrelude();
    // Runs the rest; false after printing "error: line N: ..." for a command that failed.
    bool Run();
    // Whether the script asked to quit.
    bool quitRequested() const;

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

private:
    struct Line {
        int number;
        std::vector<std::string> words;
        std::string rest;  // the text after the command and its first argument (for "type")
    };
    bool Execute(const Line& line, std::string& error);
    bool IsStep(const Line& line) const;
    void StepFrames(int frames);
    // Runs a player's action (a click, the end of an edit) as the canvas delivers one, within a
    // frame: a scene load it asks for then takes effect after the next frame instead of
    // destroying the scene under the running handler.
    bool DeliverInFrame(const std::function<bool()>& action);

    App& app;
    std::ostream& out;
    std::vector<Line> lines;
    size_t next = 0;
    std::map<std::string, Printer> printers;
};

}  // namespace vh
