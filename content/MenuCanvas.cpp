/*
 * Builds interface objects out of a few layers of helpers: a child on the UI layer gets a
 * rectangle, the rectangle an image or text, and those combine into buttons, pops and panels. Each
 * helper attaches its object to the parent it is given and returns a reference, so that callers
 * can adjust it or keep its address. Panels come in two steps: MakePanel creates the closing
 * component that AddCloseButton later looks up.
 */
#include "content/MenuCanvas.h"

#include "engine/core/GameObject.h"
#include "engine/core/Scene.h"
#include "game/foundation/Pop.h"
#include "game/foundation/UIPanel.h"

namespace vh::menuui {

namespace {
// Both anchors sit on one point, so sizeDelta is the size itself and does not vary with the
// parent's.
RectTransform& AddRect(GameObject& object, Box box) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = rect.anchorMax = box.anchor;
    rect.anchoredPosition = box.position;
    rect.sizeDelta = box.size;
    return rect;
}

GameObject& Child(Scene& scene, GameObject& parent, std::string name) {
    GameObject& object = scene.CreateObject(std::move(name), &parent);
    object.layer = Layers::UI;
    return object;
}
}  // namespace

GameObject& MakeCanvas(Scene& scene, std::string name, int sortingOrder) {
    GameObject& object = scene.CreateObject(std::move(name));
    object.layer = Layers::UI;
    object.AddComponent<Canvas>().sortingOrder = sortingOrder;
    object.AddComponent<RectTransform>();
    return object;
}

GameObject& MakeRect(Scene& scene, GameObject& parent, std::string name, Box box) {
    GameObject& object = Child(scene, parent, std::move(name));
    AddRect(object, box);
    return object;
}

// With the anchors on opposite corners, a zero sizeDelta means exactly the parent's size.
GameObject& MakeStretched(Scene& scene, GameObject& parent, std::string name) {
    GameObject& object = Child(scene, parent, std::move(name));
    auto& rect = object.AddComponent<RectTransform>();
    rect.anchorMin = {0, 0};
    rect.anchorMax = {1, 1};
    rect.sizeDelta = {0, 0};
    return object;
}

Image& MakeImage(Scene& scene, GameObject& parent, std::string name, Box box, Color color, std::string sprite,
                 float corner) {
    GameObject& object = MakeRect(scene, parent, std::move(name), box);
    auto& image = object.AddComponent<Image>();
    image.color = color;
    image.sprite = std::move(sprite);
    image.cornerRadius = corner;
    return image;
}

Text& MakeText(Scene& scene, GameObject& parent, std::string name, std::string value, Box box, TextStyle style) {
    GameObject& object = MakeRect(scene, parent, std::move(name), box);
    auto& text = object.AddComponent<Text>();
    text.text = std::move(value);
    text.fontSize = style.fontSize;
    text.color = style.color;
    text.alignment = style.alignment;
    text.bold = style.bold;
    return text;
}

Button& MakeButton(Scene& scene, GameObject& parent, std::string name, Box box, Color color, std::string label,
                   std::function<void()> action, int fontSize) {
    Image& image = MakeImage(scene, parent, std::move(name), box, color, "", kButtonCorner);
    GameObject& object = image.gameObject();
    auto& button = object.AddComponent<Button>();
    button.targetGraphic = &image;
    // An empty action adds no listener, since calling an empty std::function would throw; the
    // caller can still add one to the returned button.
    if (action) button.AddListener(std::move(action));
    if (!label.empty())
        MakeText(scene, object, "Label", std::move(label), {{0, 0}, box.size}, {.fontSize = fontSize, .bold = true});
    return button;
}

Pop& MakePop(Scene& scene, GameObject& parent, std::string name, Box box, int fontSize) {
    Text& text = MakeText(scene, parent, std::move(name), "", box,
        {.fontSize = fontSize, .color = Palette::gold, .bold = true});
    auto& pop = text.gameObject().AddComponent<Pop>();
    pop.text = &text;
    pop.color = Palette::gold;
    // Hidden only once its text and colour are wired; the returned Pop therefore sits on an
    // inactive object.
    text.gameObject().SetActive(false);
    return pop;
}

Button& MakeIconButton(Scene& scene, GameObject& parent, std::string name, Box box, std::string glyph,
                       std::function<void()> action) {
    // The empty label keeps MakeButton from adding its own text, leaving the glyph as the only
    // one; a button 60 high gets a glyph of size 36.
    Button& button = MakeButton(scene, parent, std::move(name), box, Palette::cardRaised, "", std::move(action));
    MakeText(scene, button.gameObject(), "Icon", std::move(glyph), {{0, 0}, box.size},
             {.fontSize = static_cast<int>(box.size.y * 0.6f), .bold = true});
    return button;
}

Panel MakePanel(Scene& scene, GameObject& canvas, std::string name, Vector2 cardSize, std::string title) {
    GameObject& panel = MakeStretched(scene, canvas, std::move(name));
    panel.AddComponent<Image>().color = Palette::backdrop;
    panel.AddComponent<UIPanel>();
    // Raised by half the banner's height, which centres the card in the space above the bottom
    // banner.
    Box cardBox{{0, kBannerHeight / 2}, cardSize};
    GameObject& card = MakeImage(scene, panel, "Card", cardBox, Palette::card, "", kCardCorner).gameObject();
    // An empty title creates no object, which leaves the place free for a caller's own heading, as
    // the level end panel does with its result text.
    if (!title.empty())
        MakeText(scene, card, "Title", std::move(title), {{0, cardSize.y / 2 - 50}, {cardSize.x - 140, 56}},
                 {.fontSize = kTitleSize, .bold = true});
    return {panel, card};
}

// Needs a panel from MakePanel: the card's rectangle is read at once and the UIPanel is used at
// the click, both without a null check. For a 600 by 500 card the button's centre lies at (256,
// 206), 14 units clear of the top and right edges.
void AddCloseButton(Scene& scene, Panel& panel) {
    Vector2 size = panel.card.GetComponent<RectTransform>()->sizeDelta;
    UIPanel* closer = panel.panel.GetComponent<UIPanel>();
    // Captures the component's pointer rather than the Panel reference, so the caller's Panel may
    // go out of scope before the click.
    MakeIconButton(scene, panel.card, "ClosePanel", {{size.x / 2 - 44, size.y / 2 - 44}, {60, 60}}, "\u2715",
                   [closer] { closer->ClosePanel(); });
}

}  // namespace vh::menuui
