#pragma once
// The canvas model: a Canvas at the root of a tree of RectTransforms, drawn in tree order (later
// siblings on top), laid out from a 1280×720 reference resolution scaled to the screen.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace vh {

class Canvas : public Component {
public:
    Vector2 referenceResolution{1280, 720};
    int sortingOrder = 0;  // canvases with a higher order are drawn on top
    // While an active modal canvas exists, it alone gets the pointer and the back key: the game
    // beneath sees neither (a full-screen ad).
    bool modal = false;
    // Screen pixels per reference pixel (the geometric mean of the width and height ratios).
    float ScaleFactor() const;

    // The scene's active canvases, kept as they are enabled and disabled (the canvas system
    // reads them every frame).
    static const std::vector<Canvas*>& Active(Scene& scene);
    void OnEnable() override;
    void OnDisable() override;
};

// A rectangle laid out inside its parent's rectangle: anchors are fractions of the parent, the
// anchored position and size are in reference pixels, the pivot is a fraction of this rectangle.
class RectTransform : public Component {
public:
    Vector2 anchorMin{0.5f, 0.5f};
    Vector2 anchorMax{0.5f, 0.5f};
    Vector2 anchoredPosition{0, 0};
    Vector2 sizeDelta{100, 100};
    Vector2 pivot{0.5f, 0.5f};
    // When set, both anchors sit at the main camera's screen point of the world object the canvas
    // hangs under (a label that follows its object); behind the camera the rectangle lies off the
    // screen.
    bool followsWorldObject = false;

    // The rectangle on the screen, in pixels with the origin at the bottom left.
    Rect ScreenRect() const;
    // The same, given the rectangle it lies in (its parent's, or the screen's) and its canvas's
    // scale factor; the rectangle of an object carrying a canvas is the one it lies in.
    Rect ScreenRectIn(const Rect& parentRect, float scale) const;
    // The size in reference pixels (what sizeDelta gives once the anchors are applied).
    Vector2 Size() const;
    Canvas* canvas() const;

private:
    Vector2 WorldObjectOnScreen() const;
};

// Anything the canvas draws; the topmost raycast target under the pointer receives presses.
class Graphic : public Component {
public:
    Color color{1, 1, 1, 1};
    bool raycastTarget = true;
};

class Image : public Graphic {
public:
    std::string sprite;  // a named look the renderer knows ("", "round", "icon:coin", ...)
    float cornerRadius = 0;  // reference pixels
};

class Text : public Graphic {
public:
    enum class Align { Left, Center, Right };
    Text() { raycastTarget = false; }
    std::string text;
    int fontSize = 32;  // reference pixels
    Align alignment = Align::Center;
    bool bold = false;
};

class Button : public Component {
public:
    bool interactable = true;
    Graphic* targetGraphic = nullptr;  // tinted pressed or disabled; may be null

    // An action bound by the scene's author: it stays through RemoveAllListeners and runs before
    // the actions added at run time.
    void AddPersistentListener(std::function<void()> action) { persistent.push_back(std::move(action)); }
    // An action added at run time.
    void AddListener(std::function<void()> action) { listeners.push_back(std::move(action)); }
    // Removes the actions added at run time; the scene's own bindings stay.
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return persistent.size() + listeners.size(); }
    // A player's click: refused (false) while the button is hidden or not interactable.
    bool Click();
    // The label: the text of the first Text below the button, or "".
    std::string Label() const;
    bool pressed = false;  // held under the pointer (drawn darker)

private:
    std::vector<std::function<void()>> persistent;
    std::vector<std::function<void()>> listeners;
};

class InputField : public Component {
public:
    std::string text;
    int characterLimit = 0;  // 0: no limit
    Text* textComponent = nullptr;
    Text* placeholder = nullptr;
    bool interactable = true;
    bool focused = false;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    // Replaces the text as typing would (cut to the character limit), then notifies.
    void SetText(std::string value);
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
};

}  // namespace vh
