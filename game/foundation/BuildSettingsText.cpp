#include "game/foundation/BuildSettingsText.h"

#include <bitset>
#include <cstdlib>

namespace vh {

namespace {

// One character of UTF-8 at `text[i]`: its code and its length in bytes. False where the bytes
// are not UTF-8: a stray or missing continuation byte, an overlong form, a surrogate, a code
// beyond U+10FFFF.
bool DecodeUtf8(std::string_view text, size_t i, char32_t& c, size_t& length) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    char32_t least = 0;
    if (lead < 0x80) {
        c = lead;
        length = 1;
        return true;
    } else if ((lead & 0xE0) == 0xC0) {
        c = lead & 0x1F, length = 2, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        c = lead & 0x0F, length = 3, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        c = lead & 0x07, length = 4, least = 0x10000;
    } else {
        return false;
    }
    if (text.size() - i < length) return false;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return false;
        c = (c << 6) | (byte(i + k) & 0x3F);
    }
    return c >= least && c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

void AppendUtf8(char32_t c, std::string& out) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The characters for which the parser's white space table ends at its unreachable point: three
// of its blocks of 0x3FA characters from U+00A0 that it does not search, but for the white space
// it tests for first.
bool ParserMishandles(char32_t c) {
    return (c >= 0x00A1 && c <= 0x0499) || (c >= 0x2C5E && c <= 0x3057 && c != 0x3000) ||
           (c >= 0xFB26 && c <= 0xFEFE);
}

constexpr char32_t kPlane = 0x10000;
constexpr size_t kPlanes = 17;

// The planes that the characters of the form \UXXXXXXXX anywhere in `text` name: an escape
// writes such a character into a string without its being in the text.
std::bitset<kPlanes> PlanesOfLongEscapes(std::string_view text) {
    std::bitset<kPlanes> planes;
    constexpr size_t kDigits = 8;
    for (size_t at = text.find("\\U"); at != std::string_view::npos; at = text.find("\\U", at + 1)) {
        std::string digits(text.substr(at + 2, kDigits));
        char* end = nullptr;
        const unsigned long code = std::strtoul(digits.c_str(), &end, 16);
        if (digits.size() == kDigits && end == digits.c_str() + kDigits && code <= 0x10FFFF)
            planes.set(code / kPlane);
    }
    return planes;
}

}  // namespace

bool SettingsText::Prepare(std::string_view fileText, std::string& error) {
    parserText.clear();
    standInBase = 0;
    // Check the text and note what it holds.
    std::bitset<kPlanes> usedPlanes = PlanesOfLongEscapes(fileText);
    bool mishandled = false;
    size_t line = 1, column = 1;
    for (size_t i = 0, length = 0; i < fileText.size(); i += length) {
        char32_t c;
        if (!DecodeUtf8(fileText, i, c, length)) {
            error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": not UTF-8 text";
            return false;
        }
        usedPlanes.set(c / kPlane);
        mishandled = mishandled || ParserMishandles(c);
        if (c == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    if (!mishandled) {
        parserText = fileText;
        return true;
    }

    // Stand-ins from a plane that neither the text nor its escapes use.
    for (size_t plane = 1; plane < kPlanes && !standInBase; ++plane)
        if (!usedPlanes[plane]) standInBase = plane * kPlane;
    if (!standInBase) {
        error = "holds characters of every plane of Unicode beyond the first, too many to be read safely";
        return false;
    }
    parserText.reserve(fileText.size() + fileText.size() / 2);
    for (size_t i = 0, length = 0; i < fileText.size(); i += length) {
        char32_t c;
        DecodeUtf8(fileText, i, c, length);
        if (ParserMishandles(c))
            AppendUtf8(standInBase + c, parserText);
        else
            parserText.append(fileText.substr(i, length));
    }
    return true;
}

std::string SettingsText::Restore(std::string_view parsed) const {
    if (!standInBase) return std::string(parsed);
    std::string out;
    out.reserve(parsed.size());
    for (size_t i = 0, length = 0; i < parsed.size(); i += length) {
        char32_t c;
        if (!DecodeUtf8(parsed, i, c, length)) {
            // Not from the parser's text; kept as it is, a byte at a time.
            length = 1;
            out += parsed[i];
        } else if (c >= standInBase && c < standInBase + kPlane) {
            AppendUtf8(c - standInBase, out);
        } else {
            out.append(parsed.substr(i, length));
        }
    }
    return out;
}

}  // namespace vh
