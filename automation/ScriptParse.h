#pragma once
// The script language's text: lines split into words, and the numbers its arguments hold. It
// stands on the standard library alone, so that it can be tried with any input on its own.
#include <istream>
#include <optional>
#include <string>
#include <vector>

namespace vh {

// One line of a script, split into words.
struct ScriptLine {
    int number = 0;                  // 1-based line number in the script
    std::vector<std::string> words;  // the command and its arguments
    std::string rest;                // the text after the command and its first argument (for "type")
};

// The lines of a script that hold a command; blank lines and "#" comments are left out.
std::vector<ScriptLine> ParseScript(std::istream& in);
// A whole decimal integer, or nothing.
std::optional<int> ParseScriptInt(const std::string& word);
// A whole finite decimal number, or nothing.
std::optional<float> ParseScriptFloat(const std::string& word);

}  // namespace vh
