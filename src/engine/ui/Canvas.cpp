/*
 * Works out where UI elements lie on the screen and which canvases to go through, in what order. A
 * canvas gets its scale from the screen size and is centred on the screen; Walk then goes down the
 * tree parent first, handing each element's rect, world matrix and clip to a visitor, and writing
 * local positions on the way. Enabled canvases sit in a registry shared by all of them, filled by
 * OnEnable and emptied by OnDisable, from which RootCanvases picks and sorts the ones to lay out.
 */
#include "engine/ui/Canvas.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.hpp"
#include "engine/ui/Mask.hpp"

namespace engine::ui {

Vector2 ScreenSize() {
    // Without a runtime, layout still gets a usable portrait size.
    if (!Runtime::HasCurrent()) return {1080, 1920};
    const ScreenState& s = Runtime::Current().screen();
    return {static_cast<float>(s.width), static_cast<float>(s.height)};
}

namespace {

struct CanvasEntry {
    Ref<Canvas> canvas;
    // Rises with each enabling; breaks ties between canvases of equal sorting order.
    uint64_t serial;
};

std::vector<CanvasEntry>& Registry() {
    static std::vector<CanvasEntry> entries;
    return entries;
}

uint64_t NextSerial() {
    static uint64_t serial = 0;
    return ++serial;
}

// Rejects NaN, infinity, zero and negatives, which would spoil the divisions and logarithms below.
bool Usable(float f) {
    return std::isfinite(f) && f > 0;
}

}  // namespace

// Screen pixels per canvas unit. Unusable input gives 1, so callers can divide by the result.
float CanvasScaler::ComputeScaleFactor(Vector2 screen, ScaleMode mode, Vector2 ref, ScreenMatchMode matchMode,
                                       float match, float constantScale) {
    if (mode == ScaleMode::ConstantPixelSize) return Usable(constantScale) ? constantScale : 1.0f;
    if (!Usable(screen.x) || !Usable(screen.y) || !Usable(ref.x) || !Usable(ref.y)) return 1.0f;
    const float wr = screen.x / ref.x, hr = screen.y / ref.y;
    switch (matchMode) {
        case ScreenMatchMode::Expand:
            // The smaller ratio keeps the whole reference area on screen. For a 1080 x 1920 screen
            // and a 540 x 1920 reference the ratios are 2 and 1: Expand gives 1, Shrink gives 2.
            return std::min(wr, hr);
        case ScreenMatchMode::Shrink:
            return std::max(wr, hr);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            // In log space, so that halving the width and doubling the height cancel out.
            const float t = Clamp01(match);
            // With ratios 0.5 and 2 and a match of 0.5, the logs -1 and 1 average to 0 and the
            // scale is 1; a plain average would give 1.25.
            return std::exp2(std::log2(wr) + (std::log2(hr) - std::log2(wr)) * t);
        }
    }
}

float CanvasScaler::ScaleFactorFor(Vector2 screen) const {
    return ComputeScaleFactor(screen, m_uiScaleMode, m_referenceResolution, m_screenMatchMode,
                              m_matchWidthOrHeight, m_scaleFactor);
}

// An enabled scaler on the same object wins over the canvas's own factor. It is computed on every
// call, so a new screen size takes effect without any notice.
float Canvas::scaleFactor() const {
    if (const auto* scaler = GetComponent<CanvasScaler>(); scaler && scaler->enabled()) {
        const float f = scaler->ScaleFactorFor(ScreenSize());
        if (Usable(f)) return f;
    }
    return Usable(m_scaleFactor) ? m_scaleFactor : 1.0f;
}

bool Canvas::isRootCanvas() const {
    // Any ancestor canvas counts, without a check whether it is enabled.
    for (const GameObject* o = gameObject().parentObject(); o; o = o->parentObject())
        if (o->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() {
    Canvas* root = this;
    // Goes on to the top instead of stopping at the first canvas found, so the outermost one wins.
    for (const GameObject* o = gameObject().parentObject(); o; o = o->parentObject())
        if (auto* c = o->GetComponent<Canvas>()) root = c;
    return root;
}

RectLayout Canvas::ScreenLayout() const {
    const Vector2 screen = ScreenSize();
    const float s = scaleFactor();
    // In canvas units: 1080 x 1920 at scale 2 gives 540 x 960, with the rect starting at (-270,
    // -480) around the centre.
    const Vector2 size = screen / s;
    return {Rect(-size.x * 0.5f, -size.y * 0.5f, size.x, size.y), screen * 0.5f};
}

Affine2 Canvas::ScreenMatrix() const {
    const Vector2 screen = ScreenSize();
    const float s = scaleFactor();
    // Canvas units to pixels; in the same example the corner (270, 480) lands on (1080, 1920).
    return {s, 0, 0, s, screen.x * 0.5f, screen.y * 0.5f};
}

// Writes the placement of ScreenLayout and ScreenMatrix into the components, so code reading the
// transforms agrees with the walk. It overwrites whatever was set there, except z.
void Canvas::ApplyScreenPlacement() {
    const Vector2 screen = ScreenSize();
    const float s = scaleFactor();
    if (RectTransform* rt = rectTransform()) {
        rt->m_anchorMin = rt->m_anchorMax = {0, 0};
        rt->m_pivot = {0.5f, 0.5f};
        rt->m_anchoredPosition = screen * 0.5f;
        rt->m_sizeDelta = screen / s;
    }
    Transform& t = transform();
    t.localPosition = {screen.x * 0.5f, screen.y * 0.5f, t.localPosition.z};
    t.localRotation = Quaternion::identity();
    t.localScale = {s, s, 1};
}

namespace {

Mask* ActiveMask(const GameObject& go) {
    auto* mask = go.GetComponent<Mask>();
    return mask && mask->isActiveAndEnabled() ? mask : nullptr;
}

// Lays out one object and then its children. An inactive object ends its branch: nothing below it
// is visited or repositioned.
void WalkObject(GameObject& go, const ElementState& parent, bool parentHasRect,
                const std::function<bool(const ElementState&)>& visit) {
    if (!go.activeInHierarchy()) return;
    ElementState state;
    state.object = &go;
    state.clipped = parent.clipped;
    state.clip = parent.clip;
    Transform& t = go.transform();
    bool enter = true;
    if (auto* rt = go.GetComponent<RectTransform>()) {
        const RectLayout l =
            ComputeRectLayout(parentHasRect ? parent.rect : Rect{}, rt->anchorMin(), rt->anchorMax(),
                              rt->pivot(), rt->anchoredPosition(), rt->sizeDelta());
        // Must come before FromLocal(t) below, which reads the position written here.
        t.localPosition.x = l.localPosition.x;
        t.localPosition.y = l.localPosition.y;
        state.rectTransform = rt;
        state.mask = ActiveMask(go);
        state.rect = l.rect;
        state.world = parent.world * Affine2::FromLocal(t);
        // A visitor that returns false skips the whole subtree, so the positions below it are not
        // refreshed either.
        enter = visit(state);
    } else {
        // An object without a RectTransform is not visited, but its transform still moves its
        // children, which are laid out against a default Rect.
        state.world = parent.world * Affine2::FromLocal(t);
    }
    if (!enter) return;
    // The mask narrows the clip in this copy alone: the masked object itself was visited with its
    // parent's clip. Nested masks intersect.
    ElementState forChildren = state;
    if (state.mask) {
        const Rect box = state.world.MapBounds(state.rect);
        forChildren.clip = state.clipped ? Intersect(state.clip, box) : box;
        forChildren.clipped = true;
    }
    // Walk by index and re-read the size: a visitor that adds a child must not break the walk.
    const auto& children = go.children();
    for (size_t i = 0; i < children.size(); ++i)
        WalkObject(*children[i], forChildren, state.rectTransform != nullptr, visit);
}

}  // namespace

// Meant for a root canvas: it fills the screen without looking at any parent. Nested canvases are
// reached through WalkObject like other elements.
void Canvas::Walk(const std::function<bool(const ElementState&)>& visit) {
    if (!gameObject().activeInHierarchy()) return;
    ApplyScreenPlacement();
    ElementState root;
    root.object = &gameObject();
    root.rectTransform = rectTransform();
    root.mask = ActiveMask(gameObject());
    const RectLayout l = ScreenLayout();
    root.rect = l.rect;
    root.world = ScreenMatrix();
    bool enter = root.rectTransform ? visit(root) : true;
    if (!enter) return;
    ElementState forChildren = root;
    if (root.mask) {
        forChildren.clip = root.world.MapBounds(root.rect);
        forChildren.clipped = true;
    }
    const auto& children = gameObject().children();
    for (size_t i = 0; i < children.size(); ++i)
        WalkObject(*children[i], forChildren, root.rectTransform != nullptr, visit);
}

void Canvas::UpdateLayout() {
    // The visitor does nothing; the walk is run for the local positions it writes.
    Walk([](const ElementState&) { return true; });
}

std::vector<Canvas*> Canvas::RootCanvases() {
    auto& reg = Registry();
    // Destroyed canvases go first, so Get() below can be used without a null check.
    reg.erase(std::remove_if(reg.begin(), reg.end(), [](const CanvasEntry& e) { return !e.canvas; }),
              reg.end());
    std::vector<CanvasEntry> live;
    // With no runtime this stays null, matches no canvas's scene, and the result is empty.
    Scene* scene = Runtime::HasCurrent() ? &Runtime::Current().scene() : nullptr;
    for (auto& e : reg) {
        Canvas* c = e.canvas.Get();
        if (!c->isActiveAndEnabled() || &c->gameObject().scene() != scene || !c->isRootCanvas()) continue;
        live.push_back(e);
    }
    // Lowest sorting order first, then the earliest enabled. Orders 0, 1, 0 with serials 5, 2, 3
    // come out as serials 3, 5, 2.
    std::stable_sort(live.begin(), live.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
        if (a.canvas->sortingOrder() != b.canvas->sortingOrder())
            return a.canvas->sortingOrder() < b.canvas->sortingOrder();
        return a.serial < b.serial;
    });
    std::vector<Canvas*> out;
    out.reserve(live.size());
    for (auto& e : live) out.push_back(e.canvas.Get());
    return out;
}

void Canvas::ForceUpdateCanvases() {
    for (Canvas* c : RootCanvases()) c->UpdateLayout();
}

void Canvas::OnEnable() {
    // A nested canvas must keep its own layout, so only a root is placed over the screen.
    if (isRootCanvas()) ApplyScreenPlacement();
    m_enableSerial = NextSerial();
    auto& reg = Registry();
    for (auto& e : reg)
        if (e.canvas == this) {
            // An entry already present is renewed instead of doubled, so a canvas is listed once.
            // A canvas enabled again comes after its equals.
            e.serial = m_enableSerial;
            return;
        }
    reg.push_back({Ref<Canvas>(this), m_enableSerial});
}

void Canvas::OnDisable() {
    auto& reg = Registry();
    reg.erase(std::remove_if(reg.begin(), reg.end(),
                             [this](const CanvasEntry& e) { return !e.canvas || e.canvas == this; }),
              reg.end());
}

bool Canvas::RegisterType() {
    static const bool done = RegisterComponent<Canvas>("Canvas", [](auto& t) {
        t.Field("m_sortingOrder", &Canvas::m_sortingOrder).Field("m_scaleFactor", &Canvas::m_scaleFactor);
    });
    return done;
}

// Initialising this constant is what registers the type at program start; the static inside
// RegisterType keeps further calls from registering it twice.
const bool Canvas::registered = RegisterType();

bool CanvasScaler::RegisterType() {
    static const bool done = RegisterComponent<CanvasScaler>("CanvasScaler", [](auto& t) {
        t.Field("m_uiScaleMode", &CanvasScaler::m_uiScaleMode)
            .Field("m_referenceResolution", &CanvasScaler::m_referenceResolution)
            .Field("m_screenMatchMode", &CanvasScaler::m_screenMatchMode)
            .Field("m_matchWidthOrHeight", &CanvasScaler::m_matchWidthOrHeight)
            .Field("m_scaleFactor", &CanvasScaler::m_scaleFactor);
    });
    return done;
}

const bool CanvasScaler::registered = RegisterType();

}  // namespace engine::ui
