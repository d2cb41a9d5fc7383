#pragma once
// Building blocks of the menu and splash canvases: rectangles placed on the 1280×720 reference
// layout, images, texts, buttons with a label as their first child, and panels (a dimmed
// full-screen backdrop holding a card). Positions are reference pixels from the anchor, which is
// a fraction of the parent's rectangle.
#include <functional>
#include <string>

#include "engine/core/Math.h"
#include "engine/ui/Canvas.h"

namespace vh {

class GameObject;
class Pop;
class Scene;

namespace menuui {

// Where a rectangle sits: its centre `position` from the `anchor` point of the parent, and its size.
struct Box {
    Vector2 position;
    Vector2 size;
    Vector2 anchor{0.5f, 0.5f};
};

// The menu's colours.
namespace Palette {
inline constexpr Color backdrop{0.02f, 0.03f, 0.06f, 0.72f};
inline constexpr Color card{0.12f, 0.15f, 0.23f, 1.0f};
inline constexpr Color cardRaised{0.18f, 0.22f, 0.32f, 1.0f};
inline constexpr Color field{0.93f, 0.94f, 0.97f, 1.0f};
inline constexpr Color play{1.0f, 0.56f, 0.12f, 1.0f};
inline constexpr Color buy{0.24f, 0.72f, 0.36f, 1.0f};
inline constexpr Color video{0.22f, 0.53f, 0.96f, 1.0f};
inline constexpr Color neutral{0.32f, 0.36f, 0.47f, 1.0f};
inline constexpr Color danger{0.86f, 0.27f, 0.26f, 1.0f};
inline constexpr Color text{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color textDark{0.1f, 0.11f, 0.15f, 1.0f};
inline constexpr Color textMuted{0.66f, 0.71f, 0.8f, 1.0f};
inline constexpr Color gold{1.0f, 0.83f, 0.3f, 1.0f};
}  // namespace Palette

// The advertising banner's strip along the bottom of every screen (the full width, at most 15 % of
// the height): panels are centred above it and the menu keeps its controls clear of it.
inline constexpr float kBannerHeight = 108;

// Corner radii and font sizes used throughout, reference pixels.
inline constexpr float kCardCorner = 22;
inline constexpr float kButtonCorner = 16;
inline constexpr int kTitleSize = 40;
inline constexpr int kButtonTextSize = 32;
inline constexpr int kBodySize = 26;
inline constexpr int kSmallSize = 20;

// A screen-space canvas at the root, drawn above canvases with a lower `sortingOrder`.
GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder = 0);
// An empty rectangle.
GameObject& MakeRect(Scene& scene, GameObject& parent, std::string name, Box box);
// A rectangle that fills its parent.
GameObject& MakeStretched(Scene& scene, GameObject& parent, std::string name);
Image& MakeImage(Scene& scene, GameObject& parent, std::string name, Box box, Color color, std::string sprite = "",
                 float corner = 0);
// How a text is set: `{.fontSize = kBodySize, .color = Palette::gold, .bold = true}`.
struct TextStyle {
    int fontSize = kBodySize;  // reference pixels
    Color color = Palette::text;
    Text::Align alignment = Text::Align::Center;
    bool bold = false;
};
Text& MakeText(Scene& scene, GameObject& parent, std::string name, std::string text, Box box, TextStyle style);
// A rounded button whose image is its target graphic; `label` (when not empty) becomes its first
// child, a text named "Label".
Button& MakeButton(Scene& scene, GameObject& parent, std::string name, Box box, Color color, std::string label,
                   std::function<void()> action, int fontSize = kButtonTextSize);
// A line that pops (rises and fades) when shown, hidden until then, in gold; it lets taps through.
Pop& MakePop(Scene& scene, GameObject& parent, std::string name, Box box, int fontSize);
// A small square button showing `glyph`, a symbol of the interface font ("\u2699" a gear).
Button& MakeIconButton(Scene& scene, GameObject& parent, std::string name, Box box, std::string glyph,
                       std::function<void()> action);

// A panel: the full-screen dimmed backdrop `panel` (which blocks taps to what lies below) and the
// `card` of the given size, centred in the screen above the banner, with a title near its top.
struct Panel {
    GameObject& panel;
    GameObject& card;
};
Panel MakePanel(Scene& scene, GameObject& canvas, std::string name, Vector2 cardSize, std::string title);
// A close button at the card's top right corner that closes the panel through its UIPanel.
void AddCloseButton(Scene& scene, Panel& panel);

}  // namespace menuui
}  // namespace vh
