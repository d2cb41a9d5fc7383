/*
 * Turns script text into numbered word lists and converts single words to numbers. The number
 * parsers accept a word only if it is used up to its last character, so "12x" is refused and not
 * read as 12.
 */
#include "automation/ScriptParse.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace vh {

std::vector<ScriptLine> ParseScript(std::istream& in) {
    std::vector<ScriptLine> lines;
    std::string text;
    int number = 0;
    while (std::getline(in, text)) {
        // Counted before blank lines are dropped, so error messages give the line's place in the
        // script.
        ++number;
        if (size_t hash = text.find('#'); hash != std::string::npos) text.resize(hash);
        std::istringstream words(text);
        ScriptLine line{number, {}, {}};
        for (std::string w; words >> w;) line.words.push_back(w);
        if (line.words.empty()) continue;
        // "type NAME TEXT": the text is everything after the name, spaces included.
        if (line.words.size() >= 2) {
            // The search starts behind the command: in "type e hello" a search from the start
            // would find the "e" of "type".
            size_t at = text.find(line.words[1], text.find(line.words[0]) + line.words[0].size());
            std::string rest = text.substr(at + line.words[1].size());
            size_t start = rest.find_first_not_of(" \t");
            size_t end = rest.find_last_not_of(" \t\r");
            line.rest = start == std::string::npos ? "" : rest.substr(start, end - start + 1);
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::optional<int> ParseScriptInt(const std::string& word) {
    int v = 0;
    auto [p, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
    if (ec != std::errc() || p != word.data() + word.size()) return std::nullopt;
    return v;
}

std::optional<float> ParseScriptFloat(const std::string& word) {
    char* end = nullptr;
    float v = std::strtof(word.c_str(), &end);
    // strtof also reads "inf" and "nan" and returns infinity on overflow; isfinite refuses these.
    if (word.empty() || end != word.c_str() + word.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace vh
