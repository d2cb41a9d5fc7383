// The script parser: any text splits into lines of words whose numbers parse or are refused,
// and a line's free text is a part of the line.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "automation/ScriptParse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream in(text);
    int last = 0;
    for (const vh::ScriptLine& line : vh::ParseScript(in)) {
        if (line.words.empty() || line.number <= last) std::abort();
        last = line.number;
        if (text.find(line.rest) == std::string::npos) std::abort();
        for (const std::string& word : line.words) {
            vh::ParseScriptInt(word);
            vh::ParseScriptFloat(word);
        }
    }
    return 0;
}
