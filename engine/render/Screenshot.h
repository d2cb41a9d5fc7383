#pragma once
// Reading back what the window shows. Both read the current OpenGL context's back buffer, so
// they belong after the frame is drawn and before it is shown.
#include <string>
#include <vector>

namespace vh {

class Log;

// RGBA pixels, top row first.
struct ScreenPixels {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// The back buffer of the current context's window, or an empty image without one.
ScreenPixels ReadScreen();
// Writes the back buffer as a PNG file; false (with the reason in `error`) when it cannot.
bool SaveScreenshot(const std::string& path, std::string* error = nullptr);
// The same, with the outcome as a line of `log`.
bool SaveScreenshot(const std::string& path, Log& log);

}  // namespace vh
