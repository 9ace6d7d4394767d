/*
 * Turns anchors, pivot, anchored position and size delta into rectangles and positions.
 * ComputeRectLayout holds the arithmetic, and both directions use it: setters store a value and
 * write the resulting positions into the Transforms, while queries such as rect() and
 * worldMatrix() work the layout out again from the parent chain and so don't depend on stored
 * positions. A root canvas takes its layout from the screen, which ends the walk upwards. Changes
 * that can alter the rectangle are laid out through the subtree; a mere move updates one element.
 */
#include "engine/ui/RectTransform.hpp"

#include "engine/Template.hpp"
#include "engine/ui/Canvas.hpp"

namespace engine::ui {

Rect Affine2::MapBounds(const Rect& r) const {
    // All four corners count, since a rotation can make any of them the extreme. A quarter turn
    // anticlockwise takes a 2 x 1 rectangle at the origin to x -1..0, y 0..2.
    const Vector2 p[4] = {Apply({r.xMin(), r.yMin()}), Apply({r.xMax(), r.yMin()}),
                          Apply({r.xMax(), r.yMax()}), Apply({r.xMin(), r.yMax()})};
    float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
    for (const Vector2& q : p) {
        x0 = std::min(x0, q.x), x1 = std::max(x1, q.x);
        y0 = std::min(y0, q.y), y1 = std::max(y1, q.y);
    }
    return RectMinMax(x0, y0, x1, y1);
}

Affine2 Affine2::FromLocal(const Transform& t) {
    if (t.localRotation == Quaternion::identity())
        return {t.localScale.x, 0, 0, t.localScale.y, t.localPosition.x, t.localPosition.y};
    // The scaled x and y axes after rotation become the map's columns; a tilt out of the plane
    // shortens them, because z is dropped.
    const Vector3 ax = t.localRotation * Vector3(t.localScale.x, 0, 0);
    const Vector3 ay = t.localRotation * Vector3(0, t.localScale.y, 0);
    return {ax.x, ax.y, ay.x, ay.y, t.localPosition.x, t.localPosition.y};
}

// The position is the pivot point in the parent's space, and the rectangle is relative to that
// pivot. In a parent (-100, -50, 200, 100) with anchors 0..1, a centred pivot, no offset and
// sizeDelta (-20, -10), the size is 180 x 90, the position (0, 0) and the rectangle (-90, -45,
// 180, 90).
RectLayout ComputeRectLayout(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                             Vector2 anchoredPosition, Vector2 sizeDelta) {
    const Vector2 spanMin{parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height};
    const Vector2 spanMax{parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height};
    const Vector2 span = spanMax - spanMin;
    const Vector2 size = span + sizeDelta;
    RectLayout out;
    out.localPosition = {spanMin.x + pivot.x * span.x + anchoredPosition.x,
                         spanMin.y + pivot.y * span.y + anchoredPosition.y};
    out.rect = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    return out;
}

namespace {

// The canvas that places this element directly on the screen, if it is one.
Canvas* RootCanvasOn(const RectTransform& rt) {
    Canvas* canvas = rt.GetComponent<Canvas>();
    return canvas && canvas->isRootCanvas() ? canvas : nullptr;
}

// Recursive through the parent's rect(). Without a parent RectTransform the anchors span nothing,
// so the size is sizeDelta alone.
RectLayout LayoutOf(const RectTransform& rt) {
    if (Canvas* canvas = RootCanvasOn(rt)) return canvas->ScreenLayout();
    const RectTransform* parent = rt.parentRectTransform();
    return ComputeRectLayout(parent ? parent->rect() : Rect{}, rt.anchorMin(), rt.anchorMax(), rt.pivot(),
                             rt.anchoredPosition(), rt.sizeDelta());
}

}  // namespace

// Looks at the direct parent only: a plain Transform in between gives null even if an element sits
// above it.
RectTransform* RectTransform::parentRectTransform() const {
    Transform* p = transform().parent();
    return p ? p->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::SetAnchorMin(Vector2 v) {
    m_anchorMin = v;
    ApplyLayoutSubtree();
}
void RectTransform::SetAnchorMax(Vector2 v) {
    m_anchorMax = v;
    ApplyLayoutSubtree();
}
// The size stays, but the rectangle's origin shifts against the pivot, and the children's anchors
// are measured in that rectangle.
void RectTransform::SetPivot(Vector2 v) {
    m_pivot = v;
    ApplyLayoutSubtree();
}
void RectTransform::SetAnchoredPosition(Vector2 v) {
    m_anchoredPosition = v;
    ApplyLayout();  // children sit relative to this pivot and move with it
}
void RectTransform::SetSizeDelta(Vector2 v) {
    m_sizeDelta = v;
    ApplyLayoutSubtree();
}

Vector3 RectTransform::anchoredPosition3D() const {
    return {m_anchoredPosition.x, m_anchoredPosition.y, transform().localPosition.z};
}
void RectTransform::SetAnchoredPosition3D(Vector3 v) {
    transform().localPosition.z = v.z;
    SetAnchoredPosition({v.x, v.y});
}

// Distance from the lower anchor corner to the element's lower corner; offsetMax is the same for
// the upper corners. With x position 10, width delta 100 and pivot 0.5 they are -40 and 60.
Vector2 RectTransform::offsetMin() const {
    return {m_anchoredPosition.x - m_sizeDelta.x * m_pivot.x,
            m_anchoredPosition.y - m_sizeDelta.y * m_pivot.y};
}
Vector2 RectTransform::offsetMax() const {
    return {m_anchoredPosition.x + m_sizeDelta.x * (1 - m_pivot.x),
            m_anchoredPosition.y + m_sizeDelta.y * (1 - m_pivot.y)};
}
void RectTransform::SetOffsetMin(Vector2 v) {
    // Read before any field changes, because the opposite corner is derived from the same fields.
    // With corners -40 and 60, a new minimum of -60 gives size delta 120 and position 0, and the
    // maximum stays 60.
    const Vector2 keep = offsetMax();
    m_sizeDelta = keep - v;
    m_anchoredPosition = {v.x + m_pivot.x * m_sizeDelta.x, v.y + m_pivot.y * m_sizeDelta.y};
    ApplyLayoutSubtree();
}
void RectTransform::SetOffsetMax(Vector2 v) {
    const Vector2 keep = offsetMin();
    m_sizeDelta = v - keep;
    m_anchoredPosition = {keep.x + m_pivot.x * m_sizeDelta.x, keep.y + m_pivot.y * m_sizeDelta.y};
    ApplyLayoutSubtree();
}

Rect RectTransform::rect() const {
    return LayoutOf(*this).rect;
}

Rect RectTransform::parentRect() const {
    const RectTransform* parent = parentRectTransform();
    return parent ? parent->rect() : Rect{};
}

// Solves size = anchor span + sizeDelta. For size 150 in a parent 200 wide with anchors
// 0.25..0.75, the delta is 50. The pivot point stays put and the edges move around it.
void RectTransform::SetSizeWithCurrentAnchors(RectAxis axis, float size) {
    const Rect parent = parentRect();
    if (axis == RectAxis::Horizontal)
        m_sizeDelta.x = size - parent.width * (m_anchorMax.x - m_anchorMin.x);
    else
        m_sizeDelta.y = size - parent.height * (m_anchorMax.y - m_anchorMin.y);
    ApplyLayoutSubtree();
}

void RectTransform::SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size) {
    const bool horizontal = edge == RectEdge::Left || edge == RectEdge::Right;
    const bool fromEnd = edge == RectEdge::Right || edge == RectEdge::Top;
    const float anchor = fromEnd ? 1.0f : 0.0f;
    float& aMin = horizontal ? m_anchorMin.x : m_anchorMin.y;
    float& aMax = horizontal ? m_anchorMax.x : m_anchorMax.y;
    float& sd = horizontal ? m_sizeDelta.x : m_sizeDelta.y;
    float& ap = horizontal ? m_anchoredPosition.x : m_anchoredPosition.y;
    const float p = horizontal ? m_pivot.x : m_pivot.y;
    // With both anchors on one edge the span is zero, so sizeDelta is the size itself.
    aMin = aMax = anchor;
    sd = size;
    // Places the pivot so that the near edge lies `inset` inside the parent. From the right with
    // inset 10, size 50 and pivot 0.5 this is -35, which puts the right edge at -10.
    ap = fromEnd ? -inset - size * (1 - p) : inset + size * p;
    ApplyLayoutSubtree();
}

namespace {

// An element's world map and, when it has a RectTransform, its rect, with every pivot point taken
// from the current layout, not from whatever the Transforms last held. One walk up the chain: each
// level's rect is laid out in its parent's, as rect() would find it.
struct Placement {
    Affine2 world;
    const RectTransform* rectTransform = nullptr;
    Canvas* screenCanvas = nullptr;  // a root canvas: its rect is the screen's
    Rect rect;
    // A root canvas's placement leaves `rect` empty, so children must ask here and not read the
    // field.
    Rect LaidOutRect() const { return screenCanvas ? screenCanvas->ScreenLayout().rect : rect; }
};

// Resolves the parent first, then lays this element out in the parent's rectangle. A parent
// without a RectTransform still contributes its map, but an empty rectangle.
Placement PlacementOf(const Transform& t) {
    const auto* rt = t.GetComponent<RectTransform>();
    if (rt)
        if (Canvas* canvas = RootCanvasOn(*rt)) return {canvas->ScreenMatrix(), rt, canvas, {}};
    Affine2 local = Affine2::FromLocal(t);
    Placement parent;
    const Transform* up = t.parent();
    if (up) parent = PlacementOf(*up);
    Placement out{local, rt, nullptr, {}};
    if (rt) {
        const RectLayout l =
            ComputeRectLayout(parent.rectTransform ? parent.LaidOutRect() : Rect{}, rt->anchorMin(),
                              rt->anchorMax(), rt->pivot(), rt->anchoredPosition(), rt->sizeDelta());
        // Only the translation comes from the layout; rotation and scale remain the Transform's.
        local.tx = l.localPosition.x, local.ty = l.localPosition.y;
        out.rect = l.rect;
    }
    out.world = up ? parent.world * local : local;
    return out;
}

Affine2 WorldMatrixOf(const Transform& t) {
    return PlacementOf(t).world;
}

}  // namespace

Affine2 RectTransform::worldMatrix() const {
    return WorldMatrixOf(transform());
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const Affine2 m = WorldMatrixOf(transform());
    const Rect r = rect();
    // Clockwise from the bottom left: bottom left, top left, top right, bottom right.
    const Vector2 c[4] = {m.Apply({r.xMin(), r.yMin()}), m.Apply({r.xMin(), r.yMax()}),
                          m.Apply({r.xMax(), r.yMax()}), m.Apply({r.xMax(), r.yMin()})};
    for (int i = 0; i < 4; ++i) out[i] = Vector3(c[i].x, c[i].y, transform().position().z);
}

void RectTransform::SetWorldPosition(Vector2 world) {
    if (RootCanvasOn(*this)) return;  // the screen places a root canvas
    Affine2 parentWorld;
    if (Transform* p = transform().parent()) parentWorld = WorldMatrixOf(*p);
    // A parent collapsed to zero scale has no inverse; the element then stays where it is.
    const auto inverse = parentWorld.Inverse();
    if (!inverse) return;
    const Vector2 wanted = inverse->Apply(world);
    const Vector2 now = LayoutOf(*this).localPosition;
    // anchoredPosition adds directly to the local position, so the difference carries over
    // unchanged: from 30 to a wanted 50, an anchored 5 becomes 25.
    SetAnchoredPosition(m_anchoredPosition + (wanted - now));
}

void RectTransform::ApplyLayout() {
    if (Canvas* canvas = RootCanvasOn(*this)) {
        canvas->ApplyScreenPlacement();
        return;
    }
    // Writes x and y only, so the z set through SetAnchoredPosition3D survives every layout.
    const RectLayout l = LayoutOf(*this);
    transform().localPosition.x = l.localPosition.x;
    transform().localPosition.y = l.localPosition.y;
}

namespace {

// Lays out `rt` in `parentRect` (its parent's rect) and then its children in its own rect: one visit
// per element instead of a walk up to the screen for each.
void LayOutSubtree(RectTransform& rt, const Rect& parentRect) {
    Rect own;
    if (Canvas* canvas = RootCanvasOn(rt)) {
        canvas->ApplyScreenPlacement();
        own = canvas->ScreenLayout().rect;
    } else {
        const RectLayout l = ComputeRectLayout(parentRect, rt.anchorMin(), rt.anchorMax(), rt.pivot(),
                                               rt.anchoredPosition(), rt.sizeDelta());
        rt.transform().localPosition.x = l.localPosition.x;
        rt.transform().localPosition.y = l.localPosition.y;
        own = l.rect;
    }
    Transform& t = rt.transform();
    // A child without a RectTransform is skipped together with everything below it.
    for (int i = 0; i < t.childCount(); ++i)
        if (auto* child = t.GetChild(i)->GetComponent<RectTransform>()) LayOutSubtree(*child, own);
}

}  // namespace

void RectTransform::ApplyLayoutSubtree() {
    LayOutSubtree(*this, parentRect());
}

void RectTransform::Awake() {
    // Loaded fields bypass the setters, so the position is written here. The parent's rectangle is
    // computed afresh, so the order in which elements wake doesn't matter.
    ApplyLayout();
}

bool ScreenPointToLocalPoint(const RectTransform& rt, Vector2 screen, Vector2& local) {
    const auto inverse = rt.worldMatrix().Inverse();
    // `local` is left untouched on failure.
    if (!inverse) return false;
    local = inverse->Apply(screen);
    return true;
}

bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screen) {
    Vector2 local;
    return ScreenPointToLocalPoint(rt, screen, local) && rt.rect().Contains(local);
}

namespace {

// Corners instead of position and size. They are applied once the whole tree is read, because the
// pivot and sizeDelta they depend on may come later in the file (keys are read in alphabetical order).
template <bool IsMin>
void ReadOffset(RectTransform& rt, const nlohmann::json& j, LoadContext& ctx) {
    Vector2 v;
    try {
        j.get_to(v);
    } catch (const std::exception& e) {
        // A malformed value is reported and nothing is queued, so the element keeps its other
        // fields.
        return ctx.Error(std::string("field '") + (IsMin ? "m_offsetMin" : "m_offsetMax") + "': " + e.what());
    }
    Ref<RectTransform> owner(&rt);
    // With both offsets given, either order ends the same, as each setter keeps the opposite
    // corner. The Ref skips an element destroyed before this runs.
    ctx.pendingRefs.push_back([owner, v](const ReferenceResolver&) {
        if (!owner) return;
        if constexpr (IsMin)
            owner->SetOffsetMin(v);
        else
            owner->SetOffsetMax(v);
    });
}

}  // namespace

// The two offsets have no members behind them, so they go through custom readers that convert them
// to position and size.
bool RectTransform::RegisterType() {
    static const bool done = RegisterComponent<RectTransform>("RectTransform", [](auto& t) {
        t.Field("m_anchorMin", &RectTransform::m_anchorMin)
            .Field("m_anchorMax", &RectTransform::m_anchorMax)
            .Field("m_pivot", &RectTransform::m_pivot)
            .Field("m_anchoredPosition", &RectTransform::m_anchoredPosition)
            .Field("m_sizeDelta", &RectTransform::m_sizeDelta)
            .Custom("m_offsetMin", ReadOffset<true>)
            .Custom("m_offsetMax", ReadOffset<false>);
    });
    return done;
}

const bool RectTransform::registered = RegisterType();

}  // namespace engine::ui
