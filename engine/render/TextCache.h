#pragma once
// Texts rasterised by SDL2_ttf with DejaVu Sans into textures, kept while they are drawn: a
// text that does not change is rasterised once, not every frame. Internal to the renderer.
#include <epoxy/gl.h>

#include <map>
#include <string>
#include <tuple>

struct _TTF_Font;

namespace vh {

class TextCache {
public:
    // A rasterised text: white glyphs on transparent, `width` × `height` pixels.
    struct Entry {
        GLuint texture = 0;
        int width = 0, height = 0;
        long lastUsed = 0;
    };
    enum class Align { Left, Center, Right };

    TextCache();
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    // The texture of `text` at `pixelSize`, with lines broken to fit `maxWidth` pixels (0: only
    // at line breaks); null for an empty text or when no font could be opened.
    const Entry* Get(const std::string& text, int pixelSize, bool bold, int maxWidth, Align align);
    // Frees the textures of texts that were not drawn for a while; call once per frame.
    void EndFrame();
    bool available() const { return ready; }
    // Textures made since the cache was created (a measure of rasterising work).
    long rasterised = 0;

private:
    _TTF_Font* Font(int pixelSize, bool bold);
    using Key = std::tuple<std::string, int, bool, int, int>;
    std::map<Key, Entry> entries;
    std::map<std::pair<int, bool>, _TTF_Font*> fonts;
    long frame = 0;
    bool ready = false;
};

}  // namespace vh
