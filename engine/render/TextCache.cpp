/*
 * Turns strings into white textures and hands out pointers to cached entries. Get looks up or
 * creates an entry and stamps it with the current frame; EndFrame advances that frame and frees
 * entries left unused too long. A returned pointer therefore holds only until an EndFrame drops
 * its entry. Creating and freeing textures needs the OpenGL context to be current.
 */
#include "engine/render/TextCache.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdio>

namespace vh {

namespace {
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr long kKeepFrames = 120;  // a text not drawn for this many frames loses its texture
}  // namespace

TextCache::TextCache() {
    ready = TTF_Init() == 0;
    if (!ready) std::fprintf(stderr, "render: SDL_ttf does not start: %s\n", TTF_GetError());
}

// Fonts must be closed before TTF_Quit, and the context must still exist for the textures.
TextCache::~TextCache() {
    for (auto& [key, e] : entries) glDeleteTextures(1, &e.texture);
    for (auto& [key, font] : fonts)
        if (font) TTF_CloseFont(font);
    if (ready) TTF_Quit();
}

_TTF_Font* TextCache::Font(int pixelSize, bool bold) {
    // A failed open stays in the map as null, so it is reported once per size and style and not
    // retried every frame.
    auto [it, inserted] = fonts.try_emplace({pixelSize, bold}, nullptr);
    if (inserted) {
        it->second = TTF_OpenFont(bold ? kBoldFont : kRegularFont, pixelSize);
        if (!it->second && bold) it->second = TTF_OpenFont(kRegularFont, pixelSize);
        if (!it->second) std::fprintf(stderr, "render: no font %s: %s\n", kRegularFont, TTF_GetError());
    }
    return it->second;
}

const TextCache::Entry* TextCache::Get(const std::string& text, int pixelSize, bool bold, int maxWidth, Align align) {
    if (!ready || text.empty() || pixelSize < 1) return nullptr;
    TTF_Font* font = Font(pixelSize, bold);
    if (!font) return nullptr;
    // Lines are broken only when the text is wider than the space it has.
    int oneLineWidth = 0, oneLineHeight = 0;
    bool multiline = text.find('\n') != std::string::npos;
    // Stays 0 when the text fits, so one text drawn in differently wide spaces shares a texture.
    int wrap = 0;
    if (!multiline && maxWidth > 0 && TTF_SizeUTF8(font, text.c_str(), &oneLineWidth, &oneLineHeight) == 0 &&
        oneLineWidth > maxWidth)
        wrap = maxWidth;
    Key key{text, pixelSize, bold, wrap, static_cast<int>(align)};
    auto it = entries.find(key);
    if (it != entries.end()) {
        it->second.lastUsed = frame;
        return &it->second;
    }

    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface;
    if (multiline || wrap > 0) {
        TTF_SetFontWrappedAlign(font, align == Align::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                      : align == Align::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
        // A wrap of 0 breaks lines only at newlines.
        surface = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, static_cast<Uint32>(wrap));
    } else {
        surface = TTF_RenderUTF8_Blended(font, text.c_str(), white);
    }
    if (!surface) return nullptr;
    // SDL_ttf gives ARGB8888; OpenGL's RGBA bytes are ABGR8888 on a little-endian machine.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(surface);
    if (!rgba) return nullptr;

    Entry e;
    e.width = rgba->w;
    e.height = rgba->h;
    e.lastUsed = frame;
    glGenTextures(1, &e.texture);
    glBindTexture(GL_TEXTURE_2D, e.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Surface rows may be padded; this gives their true length in pixels. It is reset after the
    // upload because it would skew later ones.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, e.width, e.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    SDL_FreeSurface(rgba);
    ++rasterised;
    // Map nodes do not move, so this pointer survives later insertions.
    return &entries.emplace(key, e).first->second;
}

void TextCache::EndFrame() {
    ++frame;
    for (auto it = entries.begin(); it != entries.end();) {
        // A text last used in frame 10 goes when the counter reaches 131.
        if (frame - it->second.lastUsed > kKeepFrames) {
            glDeleteTextures(1, &it->second.texture);
            it = entries.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace vh
