/*
 * Paints the canvases with shapes the shaders compute themselves, so no vertex data is uploaded.
 * Draw sets the scales, clock, blend state and programs, then hands each outermost canvas to
 * Visit, which recurses with a fading alpha and settles each graphic's colour. Images end in
 * DrawShape, which takes App screen pixels and scales them itself, while texts end in DrawTexture,
 * which takes window pixels. The helpers read scaleX, scaleY, canvasScale, now and current, so
 * they only work inside a Draw call.
 */
#include "engine/render/CanvasDraw.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "engine/core/App.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"

namespace vh {

namespace {

// Vertex ids 0 to 3 give the corners (0,0), (1,0), (0,1), (1,1), the order a triangle strip needs.
// With rect (100, 50, 200, 40) on an 800×600 viewport, vertex 3 lands on pixel (300, 90), which is
// (-0.25, -0.7) in clip space.
const char* const kShapeVertex = R"(
uniform vec4 rect;     // x, y, width, height in window pixels, origin at the bottom left
uniform vec2 screen;   // viewport size in pixels
out vec2 local;        // 0..1 across the rectangle
void main() {
    vec2 p = vec2(float(gl_VertexID & 1), float(gl_VertexID >> 1));
    local = p;
    vec2 px = rect.xy + p * rect.zw;
    gl_Position = vec4(px / screen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// KIND 0 a rounded rectangle, 1 an ellipse, 2 a texture's alpha in the colour, 3 cover art; each
// kind is its own program.
const char* const kShapeFragment = R"(
in vec2 local;
layout(location = 0) out vec4 outColor;
uniform vec4 rect;
uniform vec4 color;
uniform float radius;
uniform vec4 secondColor;  // cover art: the far end of its gradient
uniform sampler2D image;
void main() {
    vec2 size = rect.zw;
    vec2 p = (local - 0.5) * size;
#if KIND == 2
    vec4 t = texture(image, vec2(local.x, 1.0 - local.y));
    outColor = vec4(color.rgb, color.a * t.a);
#elif KIND == 1
    vec2 half_ = max(size * 0.5, vec2(0.5));
    float d = (length(p / half_) - 1.0) * min(half_.x, half_.y);
    outColor = vec4(color.rgb, color.a * clamp(0.5 - d, 0.0, 1.0));
#else
    vec4 color_ = color;
#if KIND == 3
    // A diagonal gradient with two soft discs, standing in for a title's picture.
    float t = clamp(dot(local, vec2(0.6, 0.4)), 0.0, 1.0);
    vec3 c = mix(color.rgb, secondColor.rgb, t);
    vec2 a = (local - vec2(0.72, 0.62)) * size / min(size.x, size.y);
    vec2 b = (local - vec2(0.3, 0.3)) * size / min(size.x, size.y);
    c = mix(c, vec3(1.0), 0.22 * smoothstep(0.3, 0.27, length(a)));
    c = mix(c, secondColor.rgb * 0.6, 0.35 * smoothstep(0.22, 0.19, length(b)));
    color_ = vec4(c, color.a);
#endif
    float r = min(radius, min(size.x, size.y) * 0.5);
    vec2 q = abs(p) - (size * 0.5 - vec2(r));
    float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
    outColor = vec4(color_.rgb, color_.a * clamp(0.5 - d, 0.0, 1.0));
#endif
}
)";

constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1.0f};
// Multiplied into the alpha passed down the tree, so a disabled button inside another one ends at
// 0.25.
constexpr float kDisabledAlpha = 0.5f;

Color Tint(Color c, Color t) { return {c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a}; }

// A colour of the given hue (0..1 around the wheel), saturation and value.
Color Hue(float h, float s, float v) {
    // Hue 0 gives k = 5, 3 and 1 for red, green and blue: red stays at v, the other two drop to v
    // * (1 - s).
    auto channel = [&](float n) {
        float k = std::fmod(n + h * 6.0f, 6.0f);
        return v - v * s * std::clamp(std::min(k, 4.0f - k), 0.0f, 1.0f);
    };
    return {channel(5), channel(3), channel(1), 1};
}

// A disabled button's face loses most of its colour.
Color Greyed(Color c) {
    // The weights sum to 1, so a grey input stays as it is. Pure red has grey 0.2126 and becomes
    // about (0.45, 0.15, 0.15).
    float grey = 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
    auto toward = [&](float v) { return v + (grey - v) * 0.7f; };
    return {toward(c.r), toward(c.g), toward(c.b), c.a};
}

// The button whose look this graphic shows: the one naming it as target graphic, or the one on
// the same object when the button names none.
Button* OwningButton(const Graphic& g) {
    // Only this one button is tested, so a label on a button whose target is another graphic gets
    // null and keeps its own colour.
    Button* b = g.gameObject().GetComponentInParent<Button>();
    if (!b) return nullptr;
    if (b->targetGraphic == &g) return b;
    if (!b->targetGraphic && &b->gameObject() == &g.gameObject()) return b;
    return nullptr;
}

}  // namespace

CanvasDraw::CanvasDraw() {
    // The index in shapes is also the KIND compiled into the program, so the constants in the
    // header and the #if branches of the shader must agree.
    for (int kind = 0; kind < kKinds; ++kind)
        shapes[kind] = gl::Program("canvas", kShapeVertex, kShapeFragment, "#define KIND " + std::to_string(kind) + "\n");
    // A core profile refuses to draw without a bound vertex array, even when the shader reads no
    // attributes.
    glGenVertexArrays(1, &emptyVao);
}

gl::Program& CanvasDraw::Use(int kind) {
    gl::Program& program = shapes[kind];
    // Skips redundant program switches. This holds only while current matches what GL really has
    // in use.
    if (kind != current) {
        program.Use();
        current = kind;
    }
    return program;
}

void CanvasDraw::DrawShape(Rect r, Color color, float radius, int kind) {
    if (color.a <= 0.001f || r.width <= 0 || r.height <= 0) return;
    gl::Program& program = Use(kind);
    glUniform4f(program.Uniform("rect"), r.x * scaleX, r.y * scaleY, r.width * scaleX, r.height * scaleY);
    glUniform4f(program.Uniform("color"), color.r, color.g, color.b, color.a);
    // The smaller scale keeps corners circular when the axes scale differently: radius 10 at
    // scales 2 and 1.5 becomes 15 pixels. The shader then limits it to half the shorter side.
    glUniform1f(program.Uniform("radius"), radius * std::min(scaleX, scaleY));
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CanvasDraw::DrawTexture(Rect r, GLuint texture, Color color) {
    gl::Program& program = Use(kTextureKind);
    // Unit 0 is where Draw pointed the sampler of every program.
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, texture);
    glUniform4f(program.Uniform("rect"), r.x, r.y, r.width, r.height);
    glUniform4f(program.Uniform("color"), color.r, color.g, color.b, color.a);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
}

void CanvasDraw::DrawImage(const Image& image, Color color) {
    auto* rt = image.gameObject().GetComponent<RectTransform>();
    if (!rt) return;
    Rect r = rt->ScreenRect();
    // "round" must match the whole name, while "cover:" is only a prefix, with the number read
    // from the six characters on.
    if (image.sprite == "round") {
        DrawShape(r, color, 0, kEllipseKind);
    } else if (image.sprite.rfind("cover:", 0) == 0) {
        // Each title's cover gets its own pair of colours from its number.
        float hue = std::fmod(static_cast<float>(std::atoi(image.sprite.c_str() + 6)) * 0.618034f, 1.0f);
        // Cover 1 gets hue 0.618, cover 2 0.236 and cover 3 0.854, so neighbouring numbers look
        // different. The far colour lies a tenth of the wheel further on, wrapped back below 1.
        Color from = Hue(hue, 0.7f, 0.9f), to = Hue(std::fmod(hue + 0.1f, 1.0f), 0.8f, 0.5f);
        // Of the colour passed in, a cover keeps only the alpha.
        from.a = to.a = color.a;
        // glUniform writes to the program in use, so Use has to come first. DrawShape then finds
        // the same kind current and leaves the program alone.
        glUniform4f(Use(kCoverKind).Uniform("secondColor"), to.r, to.g, to.b, to.a);
        DrawShape(r, from, image.cornerRadius * canvasScale, kCoverKind);
    } else {
        DrawShape(r, color, image.cornerRadius * canvasScale, kRectangleKind);
    }
}

// The window rectangle of a text's rows: `width` × `height` pixels inside `w` by its alignment,
// centred vertically, on whole pixels.
Rect Placed(Text::Align align, Rect w, float width, float height) {
    // A 120 pixel text centred in a rectangle at x 100 and 300 wide starts at 190.
    float x = align == Text::Align::Left     ? w.x
              : align == Text::Align::Center ? w.x + (w.width - width) * 0.5f
                                             : w.x + w.width - width;
    return {std::round(x), std::round(w.y + (w.height - height) * 0.5f), width, height};
}

const TextCache::Entry* CanvasDraw::Rasterised(const Text& text, Rect& window, int& pixelSize) {
    auto* rt = text.gameObject().GetComponent<RectTransform>();
    if (!rt) return nullptr;
    Rect r = rt->ScreenRect();
    // Filled in before the cache is asked, because DrawCaret needs the rectangle and size even
    // when no entry comes back.
    window = {r.x * scaleX, r.y * scaleY, r.width * scaleX, r.height * scaleY};
    // Font size 24 at canvas scale 1.5 and scaleY 2 is rasterised at 72 pixels, so the texture can
    // be drawn at its own size without stretching.
    pixelSize = std::clamp(static_cast<int>(std::lround(text.fontSize * canvasScale * scaleY)), 4, 400);
    auto align = text.alignment == Text::Align::Left     ? TextCache::Align::Left
                 : text.alignment == Text::Align::Center ? TextCache::Align::Center
                                                         : TextCache::Align::Right;
    return textCache.Get(text.text, pixelSize, text.bold, static_cast<int>(window.width), align);
}

void CanvasDraw::DrawText(const Text& text, Color color) {
    if (text.text.empty() || color.a <= 0.001f) return;
    Rect w;
    int pixelSize = 0;
    if (const TextCache::Entry* e = Rasterised(text, w, pixelSize))
        DrawTexture(Placed(text.alignment, w, static_cast<float>(e->width), static_cast<float>(e->height)),
                    e->texture, color);
}

void CanvasDraw::DrawCaret(const InputField& field, float alpha) {
    // The caret stands after the text and blinks once a second.
    const Text* text = field.textComponent;
    // Drawn in the first half of each second: at 12.3 it shows, at 12.7 it does not.
    if (!text || std::fmod(now, 1.0) >= 0.5) return;
    Rect w;
    int pixelSize = 0;
    const TextCache::Entry* e = Rasterised(*text, w, pixelSize);
    if (w.width <= 0) return;
    // Without an entry the width counts as 0, so the caret stands where an empty text would be
    // aligned.
    float textWidth = e ? static_cast<float>(e->width) : 0;
    float height = static_cast<float>(pixelSize) * 1.15f;
    Rect line = Placed(text->alignment, w, textWidth, height);
    float thickness = std::max(2.0f, std::round(canvasScale * scaleX * 2));
    // The numbers so far are window pixels. DrawShape multiplies by the scales, so they are
    // divided out here.
    Rect caret{(line.x + textWidth + 1) / scaleX, line.y / scaleY, thickness / scaleX, height / scaleY};
    DrawShape(caret, {text->color.r, text->color.g, text->color.b, alpha}, 0, kRectangleKind);
}

void CanvasDraw::Visit(GameObject& object, float alpha) {
    // Returning here leaves out the whole subtree, not just this object.
    if (!object.activeSelf()) return;
    if (auto* nested = object.GetComponent<Canvas>(); nested && !nested->enabled()) return;
    // A button that does not take presses fades, with everything on it.
    if (auto* b = object.GetComponent<Button>(); b && b->enabled() && !b->interactable) alpha *= kDisabledAlpha;
    for (Graphic* g : object.GetComponents<Graphic>()) {
        if (!g->enabled()) continue;
        // Works on a copy, so fading and tinting never build up in the graphic from frame to
        // frame.
        Color c = g->color;
        c.a *= alpha;
        if (Button* b = OwningButton(*g)) {
            // Disabled wins over pressed, so a button switched off while held down shows grey.
            if (!b->interactable) c = Greyed(c);
            else if (b->pressed) c = Tint(c, kPressedTint);
        }
        if (auto* image = dynamic_cast<Image*>(g)) DrawImage(*image, c);
        else if (auto* text = dynamic_cast<Text*>(g)) DrawText(*text, c);
    }
    // Alpha is passed by value, so a fade ends with its own subtree and siblings are unaffected.
    for (int i = 0; i < object.transform().childCount(); ++i) Visit(object.transform().GetChild(i).gameObject(), alpha);
    // Over the field's own text, once its children are drawn.
    if (auto* field = object.GetComponent<InputField>(); field && field->focused && field->enabled()) DrawCaret(*field, alpha);
}

void CanvasDraw::Draw(Scene& scene, int width, int height) {
    App& app = scene.app();
    now = app.time.unscaledTime;
    // A 1920 pixel wide framebuffer over a 1280 wide App screen gives 1.5. A screen size of 0
    // falls back to 1 instead of dividing by zero.
    scaleX = app.screenWidth > 0 ? static_cast<float>(width) / static_cast<float>(app.screenWidth) : 1.0f;
    scaleY = app.screenHeight > 0 ? static_cast<float>(height) / static_cast<float>(app.screenHeight) : 1.0f;
    std::vector<Canvas*> canvases = scene.FindObjectsOfType<Canvas>();
    // Stable, so canvases with equal sortingOrder keep the order in which the scene returned them.
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });

    glViewport(0, 0, width, height);
    // Drawing order alone decides what covers what.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // Alpha has its own factors so that an opaque target stays opaque: 0.5 over 1 gives 0.5 + 1 *
    // 0.5 = 1, where the colour factors would leave 0.75.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(emptyVao);
    // Uniforms belong to one program each, and the size can change between calls, so all programs
    // are told again.
    for (gl::Program& program : shapes) {
        program.Use();
        glUniform2f(program.Uniform("screen"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(program.Uniform("image"), 0);
    }
    // The loop above left the last program in use. A stale value here could make Use skip a switch
    // that is needed.
    current = kKinds - 1;
    for (Canvas* c : canvases) {
        // Nested canvases are drawn with the canvas above them.
        if (Transform* p = c->transform().parent(); p && p->gameObject().GetComponentInParent<Canvas>()) continue;
        // Set once per outermost canvas. Visit does not change it, so nested canvases are drawn at
        // this scale too.
        canvasScale = c->ScaleFactor();
        Visit(c->gameObject(), 1.0f);
    }
    glDisable(GL_BLEND);
    textCache.EndFrame();
}

}  // namespace vh
