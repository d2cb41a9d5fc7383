#pragma once
// Draws the scene's canvases over the 3D image: images (rounded corners, round sprites), texts,
// the pressed and disabled looks of buttons, the caret of a focused input field. Canvases are
// drawn by sorting order, each as its tree: parents under children, later siblings on top.
// Internal to the renderer.
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Gl.h"
#include "engine/render/TextCache.h"

namespace vh {

class Scene;
class GameObject;
class Graphic;
class Image;
class Text;
class InputField;

class CanvasDraw {
public:
    CanvasDraw();
    // Draws into the bound framebuffer, whose viewport is `width` × `height` pixels; the canvas
    // rectangles are laid out for the App's screen size and scaled to it.
    void Draw(Scene& scene, int width, int height);
    TextCache& texts() { return textCache; }

private:
    void Visit(GameObject& object, float alpha);
    void DrawImage(const Image& image, Color color);
    void DrawText(const Text& text, Color color);
    void DrawCaret(const InputField& field, float alpha);
    // The texture of a text as it is drawn now, with its rectangle in window pixels and its
    // size in pixels; null when there is nothing to draw.
    const TextCache::Entry* Rasterised(const Text& text, Rect& window, int& pixelSize);
    // The kinds of shape, each drawn by its own program.
    static constexpr int kRectangleKind = 0, kEllipseKind = 1, kTextureKind = 2, kCoverKind = 3, kKinds = 4;
    // Makes the program of a kind the current one.
    gl::Program& Use(int kind);
    // A filled shape of one of the kinds other than texture.
    void DrawShape(Rect rect, Color color, float radius, int kind);
    void DrawTexture(Rect rect, GLuint texture, Color color);

    gl::Program shapes[kKinds];
    int current = -1;  // the kind whose program is in use
    TextCache textCache;
    GLuint emptyVao = 0;
    float scaleX = 1, scaleY = 1;  // window pixels per App screen pixel
    float canvasScale = 1;         // screen pixels per reference pixel of the canvas being drawn
    double now = 0;                // unscaled seconds, for the caret's blink
};

}  // namespace vh
