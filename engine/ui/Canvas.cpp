/*
 * Lays out canvas rectangles on the screen, finds the graphic under a point and turns presses and
 * releases into button clicks and input focus. Canvases and input fields enter themselves in a
 * per-scene list when enabled and leave it when disabled; hit testing and focus changes read that
 * list. A rectangle comes from its parent's rectangle and the canvas scale, so ScreenRect climbs
 * the tree while Visit carries the values down it. On a press, BeforeUpdate remembers the button
 * hit, and the release clicks it if the same button is still under the pointer.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/App.h"
#include "engine/core/Camera.h"
#include "engine/ui/CanvasSystem.h"

namespace vh {

// With the 1280×720 reference, a 1920×1080 screen gives sqrt(1.5 * 1.5) = 1.5, and a 1280×1440 one
// gives sqrt(1 * 2), about 1.41.
float Canvas::ScaleFactor() const {
    const App& a = app();
    float sx = static_cast<float>(a.screenWidth) / referenceResolution.x;
    float sy = static_cast<float>(a.screenHeight) / referenceResolution.y;
    return std::sqrt(sx * sy);
}

namespace {
// Holds plain pointers that it does not own, so an entry must be taken out by OnDisable before its
// component goes away.
struct CanvasList : SceneExtension {
    explicit CanvasList(Scene&) {}
    std::vector<Canvas*> canvases;
    std::vector<InputField*> fields;  // enabled input fields, so that a press need not search the scene
};

// The remaining items keep their order, which HitTest relies on for canvases of equal
// sortingOrder. An item that is not listed changes nothing.
template <class T>
void Unlisted(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
}
}  // namespace

const std::vector<Canvas*>& Canvas::Active(Scene& scene) { return scene.Extension<CanvasList>().canvases; }

void Canvas::OnEnable() { scene().Extension<CanvasList>().canvases.push_back(this); }

void Canvas::OnDisable() { Unlisted(scene().Extension<CanvasList>().canvases, this); }

Canvas* RectTransform::canvas() const { return gameObject().GetComponentInParent<Canvas>(); }

// Calls itself up the parents until one has no RectTransform; from there the whole screen is the
// enclosing rectangle. Visit follows the same rules on its way down, so a change here belongs
// there too.
Rect RectTransform::ScreenRect() const {
    Canvas* c = canvas();
    float scale = c ? c->ScaleFactor() : 1.0f;
    Rect parentRect{0, 0, static_cast<float>(app().screenWidth), static_cast<float>(app().screenHeight)};
    if (Transform* p = transform().parent())
        if (auto* pr = p->gameObject().GetComponent<RectTransform>()) parentRect = pr->ScreenRect();
    if (gameObject().GetComponent<Canvas>()) return parentRect;
    return ScreenRectIn(parentRect, scale);
}

// Example: in a 1920×1080 parent at scale 1.5, centred anchors put lo and hi at (960, 540). A
// sizeDelta of 100×100 becomes 150×150, and with a centred pivot and no offset the corner lands at
// (885, 465).
Rect RectTransform::ScreenRectIn(const Rect& parentRect, float scale) const {
    Vector2 lo{parentRect.x + anchorMin.x * parentRect.width, parentRect.y + anchorMin.y * parentRect.height};
    Vector2 hi{parentRect.x + anchorMax.x * parentRect.width, parentRect.y + anchorMax.y * parentRect.height};
    // Both anchors become one point, so the parent's size adds nothing and sizeDelta alone sets
    // the size.
    if (followsWorldObject) lo = hi = WorldObjectOnScreen();
    Vector3 s = transform().localScale();
    // The local scale multiplies the size but not anchoredPosition, so the rectangle grows and
    // shrinks around its pivot.
    Vector2 size{((hi.x - lo.x) + sizeDelta.x * scale) * s.x, ((hi.y - lo.y) + sizeDelta.y * scale) * s.y};
    Vector2 pivotAt{lo.x + (hi.x - lo.x) * pivot.x + anchoredPosition.x * scale,
                    lo.y + (hi.y - lo.y) * pivot.y + anchoredPosition.y * scale};
    return {pivotAt.x - size.x * pivot.x, pivotAt.y - size.y * pivot.y, size.x, size.y};
}

Vector2 RectTransform::WorldObjectOnScreen() const {
    // Off the screen by far, where the object is behind the camera or there is none.
    constexpr Vector2 kOffScreen{-1e6f, -1e6f};
    // Climbs past the canvas and its rectangles to the first ancestor without a RectTransform:
    // that is the world object followed.
    const Transform* object = &transform();
    while (object && object->gameObject().GetComponent<RectTransform>()) object = object->parent();
    Camera* camera = Camera::main();
    if (!object || !camera) return kOffScreen;
    Vector3 p = camera->WorldToScreenPoint(object->position());
    // A point at or nearer than the near plane counts as behind the camera.
    if (p.z <= camera->nearClipPlane) return kOffScreen;
    return {p.x, p.y};
}

// Undoes the canvas scale but not the local scale: 150 pixels at scale 1.5 read as 100.
Vector2 RectTransform::Size() const {
    Canvas* c = canvas();
    float scale = c ? c->ScaleFactor() : 1.0f;
    Rect r = ScreenRect();
    return {r.width / scale, r.height / scale};
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    // Listeners may change the lists (a panel rebinds its buttons); run copies.
    auto bound = persistent;
    for (auto& action : bound) action();
    // Copied after the persistent actions have run, so a listener they add or remove already
    // counts in this same click.
    auto added = listeners;
    for (auto& action : added) action();
    return true;
}

std::string Button::Label() const {
    if (Text* t = gameObject().GetComponentInChildren<Text>()) return t->text;
    return "";
}

// The callback gets the text after the cut and runs even when the text did not change. The visible
// Text components follow at the next Update.
void InputField::SetText(std::string value) {
    if (characterLimit > 0 && static_cast<int>(value.size()) > characterLimit) value.resize(characterLimit);
    text = std::move(value);
    if (onValueChanged) onValueChanged(text);
}

void InputField::OnEnable() { scene().Extension<CanvasList>().fields.push_back(this); }

void InputField::OnDisable() { Unlisted(scene().Extension<CanvasList>().fields, this); }

void InputField::Update() {
    if (textComponent) textComponent->text = text;
    if (placeholder) placeholder->gameObject().SetActive(text.empty() && !focused);
}

namespace {
// Depth first in draw order; the last hit wins. Each rectangle is worked out once, from the one
// it lies in (`parentRect`: its parent's, or the screen's) and the canvas at or above its parent.
void Visit(GameObject& o, Vector2 p, const Rect& parentRect, Canvas* above, Graphic*& hit) {
    // An inactive object hides its whole subtree from the pointer.
    if (!o.activeSelf()) return;
    auto* rt = o.GetComponent<RectTransform>();
    Canvas* own = o.GetComponent<Canvas>();
    Canvas* canvas = own ? own : above;
    const App& app = o.app();
    Rect rect{0, 0, static_cast<float>(app.screenWidth), static_cast<float>(app.screenHeight)};
    if (rt) rect = own ? parentRect : rt->ScreenRectIn(parentRect, canvas ? canvas->ScaleFactor() : 1.0f);
    if (rt && rect.Contains(p))
        for (auto& c : o.AllComponents())
            if (auto* g = dynamic_cast<Graphic*>(c.get()); g && !g->isDestroyed())
                if (g->raycastTarget && g->enabled() && g->color.a > 0.001f) hit = g;
    // Children are visited even when the point lies outside this rectangle, so one that sticks out
    // of its parent can still be hit. Coming after the parent's own graphics, they replace its
    // hit.
    for (int i = 0; i < o.transform().childCount(); ++i) Visit(o.transform().GetChild(i).gameObject(), p, rect, canvas, hit);
}
}  // namespace

Graphic* CanvasSystem::HitTest(Scene& scene, Vector2 p) {
    // A copy, because sorting the shared list would change the order in which canvases were
    // enabled, and that order settles ties.
    std::vector<Canvas*> canvases = Canvas::Active(scene);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    Graphic* hit = nullptr;
    for (Canvas* c : canvases) {
        // Only root canvases; nested ones are visited with their parent.
        Transform* parent = c->transform().parent();
        if (parent && parent->gameObject().GetComponentInParent<Canvas>()) continue;
        // The rectangle a root canvas lies in: its parent's, where the parent has one, or the screen.
        auto* pr = parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
        Rect screen{0, 0, static_cast<float>(scene.app().screenWidth), static_cast<float>(scene.app().screenHeight)};
        // The same hit is passed through every canvas, so one with a higher sortingOrder
        // overwrites what a lower one found.
        Visit(c->gameObject(), p, pr ? pr->ScreenRect() : screen, nullptr, hit);
    }
    return hit;
}

// Forgets a press begun before the load, so that its release clicks nothing in the new scene.
// Assigning the lists, rather than adding to them, keeps components that OnEnable has already
// listed from appearing twice.
void CanvasSystem::SceneLoaded(Scene& scene) {
    pressedButton.Reset();
    // Canvases and fields kept through the load were enabled in the scene before: list them here too.
    scene.Extension<CanvasList>().canvases = scene.FindObjectsOfType<Canvas>();
    scene.Extension<CanvasList>().fields = scene.FindObjectsOfType<InputField>();
}

void CanvasSystem::BeforeUpdate(Scene& scene) {
    Input& input = scene.app().input;
    const std::vector<Canvas*>& canvases = Canvas::Active(scene);
    // Read before any handler runs: a click that closes the modal canvas still has this frame's
    // input consumed.
    bool modal = std::any_of(canvases.begin(), canvases.end(), [](Canvas* c) { return c->modal; });
    if (input.PointerDown()) {
        Graphic* hit = HitTest(scene, input.PointerPosition());
        pointerOverCanvas = hit != nullptr;
        Button* button = hit ? hit->gameObject().GetComponentInParent<Button>() : nullptr;
        pressedButton = button && button->interactable ? button : nullptr;
        if (pressedButton) pressedButton->pressed = true;
        InputField* field = hit ? hit->gameObject().GetComponentInParent<InputField>() : nullptr;
        // A copy: an end-of-edit handler may enable or disable fields.
        std::vector<InputField*> fields = scene.Extension<CanvasList>().fields;
        for (InputField* f : fields) {
            // True for one field at most. A press on the field already focused keeps its focus and
            // does not end its edit.
            bool now = f == field && f->interactable;
            if (f->focused && !now && f->onEndEdit) f->onEndEdit(f->text);
            f->focused = now;
        }
    }
    if (input.PointerUp()) {
        if (pressedButton) {
            pressedButton->pressed = false;
            Graphic* hit = HitTest(scene, input.PointerPosition());
            Button* under = hit ? hit->gameObject().GetComponentInParent<Button>() : nullptr;
            // pressedButton was found set above, so a match also means that under is not null.
            // Click checks interactable again, which refuses a button disabled since the press.
            if (under == pressedButton.Get()) under->Click();
        }
        pressedButton.Reset();
    }
    // Comes last because the code above reads the same input.
    if (modal) input.Consume();
}

}  // namespace vh
