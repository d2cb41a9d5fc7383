#pragma once
// The text of a build settings file made safe for the TOML parser (toml++ 3.3). That parser asks
// of characters beyond ASCII whether they are white space with a table that, for the characters
// U+00A1..U+0499, U+2C5E..U+3057 (but U+3000) and U+FB26..U+FEFE, ends at a point it marks
// unreachable: undefined behaviour. It asks that of every character outside strings and
// comments, of the characters a number's or date's scan passes, of the character after a '\'
// in a multi-line string and of the first one after the white space a line-ending '\' trims;
// in some of those places such a character is valid TOML.
//
// So the parser never sees one: each stands in the parser's text as a character of a plane
// beyond the first that the file does not use (any such character is one the parser reads
// safely, and none of them is white space either), and the strings read from the parser are
// given their own characters back. A file reads as it would if the table were right, errors
// included, at the same lines and columns.
#include <string>
#include <string_view>

namespace vh {

class SettingsText {
public:
    // Takes the file's bytes. False, with `error` naming the line and column, where they are not
    // UTF-8 (TOML text must be).
    bool Prepare(std::string_view fileText, std::string& error);
    // What the parser is to read.
    const std::string& ParserText() const { return parserText; }
    // A string the parser read from ParserText(), with the file's own characters.
    std::string Restore(std::string_view parsed) const;

private:
    std::string parserText;
    char32_t standInBase = 0;  // the first character of the plane the stand-ins are taken from; 0: none
};

}  // namespace vh
