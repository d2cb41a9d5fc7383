/*
 * Copies the window's back buffer into memory and writes it as a PNG. The overloads build on each
 * other: the one with a log calls the one with an error string, which calls ReadScreen. Failure to
 * read travels up as an empty rgba vector.
 */
#include "engine/render/Screenshot.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/Log.h"

namespace vh {

ScreenPixels ReadScreen() {
    ScreenPixels out;
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    if (!window) return out;
    SDL_GL_GetDrawableSize(window, &out.width, &out.height);
    // The sizes may already be set here, so callers should judge success by rgba, as
    // SaveScreenshot does.
    if (out.width <= 0 || out.height <= 0) return out;
    size_t row = static_cast<size_t>(out.width) * 4;
    std::vector<unsigned char> bottomUp(row * static_cast<size_t>(out.height));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // Four-byte pixels make every row a multiple of 4, so rows arrive without padding.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    // OpenGL's rows start at the bottom; images start at the top.
    out.rgba.resize(bottomUp.size());
    // With a height of 3, row 0 is copied from row 2.
    for (int y = 0; y < out.height; ++y)
        std::copy_n(bottomUp.begin() + static_cast<long>(row) * (out.height - 1 - y), row,
                    out.rgba.begin() + static_cast<long>(row) * y);
    // The window's alpha is not part of the picture.
    for (size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
    return out;
}

bool SaveScreenshot(const std::string& path, std::string* error) {
    ScreenPixels pixels = ReadScreen();
    if (pixels.rgba.empty()) {
        if (error) *error = "screenshot " + path + ": no window to read";
        return false;
    }
    // The last argument is the row stride in bytes, with no gaps between rows.
    if (!stbi_write_png(path.c_str(), pixels.width, pixels.height, 4, pixels.rgba.data(), pixels.width * 4)) {
        if (error) *error = "screenshot " + path + ": cannot write the file";
        return false;
    }
    return true;
}

bool SaveScreenshot(const std::string& path, Log& log) {
    std::string error;
    bool saved = SaveScreenshot(path, &error);
    if (saved) log.Info("screenshot " + path);
    else log.Error(error);
    return saved;
}

}  // namespace vh
