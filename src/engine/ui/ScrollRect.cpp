/*
 * Moves a content rectangle under a viewport in answer to drags, the wheel and code, and animates
 * the glide and spring-back once per frame. Geometry is compared in the content's parent space:
 * ComputeBounds measures both rectangles there, and CalculateOffset turns them into the correction
 * that closes a gap at an edge. Moves end in SetContentPosition, which enforces the enabled axes
 * and notifies listeners. A drag needs OnBeginDrag first, since OnDrag works from the start points
 * it stores; LateUpdate samples the velocity during the drag and spends it after release.
 */
#include "engine/ui/ScrollRect.hpp"

#include <cmath>

#include "engine/Runtime.hpp"
#include "engine/Template.hpp"

namespace engine::ui {

float SmoothDamp(float current, float target, float& velocity, float smoothTime, float dt) {
    if (!(dt > 0)) return current;
    // Keeps omega finite when the caller passes a zero or negative time.
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * dt;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the target.
    if ((target - current > 0.0f) == (out > target)) {
        out = target;
        velocity = 0;
    }
    return out;
}

namespace {

// Resistance grows with the pull and the result stays below viewSize: 100 units over in a 200-unit
// view give (1 - 1/1.275) * 200, about 43. The sign of the input is kept.
float RubberDelta(float overStretching, float viewSize) {
    if (!(viewSize > 0)) return 0;
    return (1 - 1 / (std::abs(overStretching) * 0.55f / viewSize + 1)) * viewSize *
           (overStretching < 0 ? -1.0f : 1.0f);
}

float UnscaledDelta() {
    return Runtime::HasCurrent() ? Runtime::Current().time().unscaledDeltaTime : 0.0f;
}

}  // namespace

RectTransform* ScrollRect::viewport() const {
    return m_viewport ? m_viewport.Get() : GetComponent<RectTransform>();
}

// Uses the content's computed layout in place of its stored localPosition, while keeping its
// rotation and scale. Fails without content or viewport, or when the parent's matrix cannot be
// inverted; out must not be used then.
bool ScrollRect::ComputeBounds(Bounds& out) const {
    RectTransform* content = m_content.Get();
    RectTransform* view = viewport();
    if (!content || !view) return false;
    Affine2 parentWorld;
    if (Transform* p = content->transform().parent())
        if (auto* prt = p->GetComponent<RectTransform>()) parentWorld = prt->worldMatrix();
    const auto toParent = parentWorld.Inverse();
    if (!toParent) return false;
    out.view = ((*toParent) * view->worldMatrix()).MapBounds(view->rect());
    Affine2 local = Affine2::FromLocal(content->transform());
    const RectLayout l =
        ComputeRectLayout(content->parentRect(), content->anchorMin(), content->anchorMax(), content->pivot(),
                          content->anchoredPosition(), content->sizeDelta());
    local.tx = l.localPosition.x, local.ty = l.localPosition.y;
    Rect c = local.MapBounds(l.rect);
    // Content smaller than the view behaves as if it filled it, placed by its pivot.
    const Vector2 pivot = content->pivot();
    // A pivot of 0 leaves the left edge put and 1 the right: content 60 wide in a 100 view with
    // pivot 1 has x lowered by 40. Afterwards the content is at least view-sized, so
    // CalculateOffset cannot find gaps at both ends.
    if (c.width < out.view.width) {
        c.x -= (out.view.width - c.width) * pivot.x;
        c.width = out.view.width;
    }
    if (c.height < out.view.height) {
        c.y -= (out.view.height - c.height) * pivot.y;
        c.height = out.view.height;
    }
    out.content = c;
    return true;
}

Vector2 ScrollRect::CalculateOffset(const Bounds& b, Vector2 delta) const {
    Vector2 offset{};
    if (m_movementType == MovementType::Unrestricted) return offset;
    if (m_horizontal) {
        // With the view at 0..100 and content at 0..300, delta 20 opens a gap on the left and
        // gives -20; delta -250 puts the content at -250..50 and gives +50. Gaps within 0.001 are
        // ignored as rounding noise.
        const float minOffset = b.view.xMin() - (b.content.xMin() + delta.x);
        const float maxOffset = b.view.xMax() - (b.content.xMax() + delta.x);
        if (minOffset < -0.001f)
            offset.x = minOffset;
        else if (maxOffset > 0.001f)
            offset.x = maxOffset;
    }
    if (m_vertical) {
        const float minOffset = b.view.yMin() - (b.content.yMin() + delta.y);
        const float maxOffset = b.view.yMax() - (b.content.yMax() + delta.y);
        if (minOffset < -0.001f)
            offset.y = minOffset;
        else if (maxOffset > 0.001f)
            offset.y = maxOffset;
    }
    return offset;
}

bool ScrollRect::PointerInParent(Vector2 screen, Vector2& out) const {
    RectTransform* content = m_content.Get();
    if (!content) return false;
    Affine2 parentWorld;
    if (Transform* p = content->transform().parent())
        if (auto* prt = p->GetComponent<RectTransform>()) parentWorld = prt->worldMatrix();
    const auto inverse = parentWorld.Inverse();
    if (!inverse) return false;
    out = inverse->Apply(screen);
    return true;
}

void ScrollRect::SetContentPosition(Vector2 position) {
    RectTransform* content = m_content.Get();
    if (!content) return;
    const Vector2 now = content->anchoredPosition();
    if (!m_horizontal) position.x = now.x;
    if (!m_vertical) position.y = now.y;
    if (position == now) return;
    content->SetAnchoredPosition(position);
    onValueChanged.Invoke(normalizedPosition());
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData&) {
    if (!isActiveAndEnabled()) return;
    m_velocity = {0, 0};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (!isActiveAndEnabled() || !m_content) return;
    if (!PointerInParent(e.position, m_pointerStart)) return;
    m_contentStart = m_content->anchoredPosition();
    m_dragging = true;
}

// Works from the drag's start, not from the last event, so rubber-band corrections do not pile up.
void ScrollRect::OnDrag(PointerEventData& e) {
    if (!m_dragging || !isActiveAndEnabled() || !m_content) return;
    Vector2 pointer;
    if (!PointerInParent(e.position, pointer)) return;
    Vector2 position = m_contentStart + (pointer - m_pointerStart);
    Bounds b;
    if (ComputeBounds(b)) {
        // The bounds were measured at the current position, so the delta is relative to that, not
        // to m_contentStart.
        const Vector2 offset = CalculateOffset(b, position - m_content->anchoredPosition());
        position += offset;
        if (m_movementType == MovementType::Elastic) {
            // position now sits on the edge and offset points back inside, so subtracting the
            // softened offset puts the content past the edge again by a reduced amount.
            if (offset.x != 0) position.x -= RubberDelta(offset.x, b.view.width);
            if (offset.y != 0) position.y -= RubberDelta(offset.y, b.view.height);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
    m_dragging = false;
}

void ScrollRect::OnScroll(PointerEventData& e) {
    if (!isActiveAndEnabled() || !m_content || m_dragging) return;
    Vector2 delta = e.scrollDelta;
    // A list that scrolls one way takes either wheel axis.
    if (m_vertical && !m_horizontal && std::abs(delta.x) > std::abs(delta.y)) delta = {0, delta.x};
    if (m_horizontal && !m_vertical && std::abs(delta.y) > std::abs(delta.x)) delta = {delta.y, 0};
    // Turning the wheel up shows what lies above: the content moves down (and right to left).
    Vector2 position = m_content->anchoredPosition() + Vector2{-delta.x, -delta.y} * m_scrollSensitivity;
    Bounds b;
    if (ComputeBounds(b) && m_movementType != MovementType::Unrestricted)
        position += CalculateOffset(b, position - m_content->anchoredPosition());
    m_velocity = {0, 0};
    SetContentPosition(position);
}

void ScrollRect::LateUpdate() {
    RectTransform* content = m_content.Get();
    if (!content) return;
    const float dt = UnscaledDelta();
    // Without a previous position the first drag sample would measure a jump from the origin.
    if (!m_hasPrevious) {
        m_previousPosition = content->anchoredPosition();
        m_hasPrevious = true;
    }
    Bounds b;
    const bool bounded = ComputeBounds(b);
    const Vector2 offset = bounded ? CalculateOffset(b, {0, 0}) : Vector2{};
    if (!m_dragging && dt > 0 && (offset != Vector2{0, 0} || m_velocity != Vector2{0, 0})) {
        Vector2 position = content->anchoredPosition();
        float* pos[2] = {&position.x, &position.y};
        float* vel[2] = {&m_velocity.x, &m_velocity.y};
        const float off[2] = {offset.x, offset.y};
        for (int axis = 0; axis < 2; ++axis) {
            if (m_movementType == MovementType::Elastic && off[axis] != 0) {
                // The spring's speed is kept in m_velocity, so it carries on smoothly from a glide
                // that ran past the edge. This branch runs even with inertia off.
                float speed = *vel[axis];
                *pos[axis] = SmoothDamp(*pos[axis], *pos[axis] + off[axis], speed, m_elasticity, dt);
                *vel[axis] = std::abs(speed) < 1 ? 0.0f : speed;
            } else if (m_inertia) {
                *vel[axis] *= std::pow(m_decelerationRate, dt);
                // The decay is per second whatever the frame rate: at rate 0.135, a speed of 1000
                // falls to 135 in one second. Exponential decay never reaches zero by itself, so
                // the cut-off lets the motion end.
                if (std::abs(*vel[axis]) < 1) *vel[axis] = 0;
                *pos[axis] += *vel[axis] * dt;
            } else {
                *vel[axis] = 0;
            }
        }
        if (m_movementType == MovementType::Clamped && bounded) {
            Bounds now;
            if (ComputeBounds(now)) position += CalculateOffset(now, position - content->anchoredPosition());
        }
        SetContentPosition(position);
    }
    // Blends in a sixth of the newest speed at 60 frames a second, which evens out jitter; holding
    // the finger still lets the velocity fade before release.
    if (m_dragging && m_inertia && dt > 0) {
        const Vector2 v = (content->anchoredPosition() - m_previousPosition) / dt;
        const float t = Clamp01(dt * 10);
        m_velocity = m_velocity + (v - m_velocity) * t;
    }
    // Must follow the moves above, so that the next difference covers one frame only.
    m_previousPosition = content->anchoredPosition();
}

void ScrollRect::OnDisable() {
    m_dragging = false;
    m_velocity = {0, 0};
}

Vector2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!ComputeBounds(b)) return {0, 0};
    auto axis = [](float viewMin, float contentMin, float viewSize, float contentSize) {
        const float range = contentSize - viewSize;
        if (std::abs(range) < 1e-4f) return viewMin > contentMin ? 1.0f : 0.0f;
        // A view at 0..100 over content at -50..250 gives 50 / 200 = 0.25. The result is not
        // clamped, so content pulled past an edge reads below 0 or above 1.
        return (viewMin - contentMin) / range;
    };
    return {axis(b.view.xMin(), b.content.xMin(), b.view.width, b.content.width),
            axis(b.view.yMin(), b.content.yMin(), b.view.height, b.content.height)};
}

void ScrollRect::SetNormalizedPosition(Vector2 n) {
    Bounds b;
    RectTransform* content = m_content.Get();
    if (!content || !ComputeBounds(b)) return;
    Vector2 position = content->anchoredPosition();
    // Inverts normalizedPosition: n.x 0.25 with a range of 200 wants the content's left edge 50
    // left of the view's, and position shifts by the difference.
    const float hx = b.view.xMin() - n.x * (b.content.width - b.view.width);
    const float hy = b.view.yMin() - n.y * (b.content.height - b.view.height);
    position.x += hx - b.content.xMin();
    position.y += hy - b.content.yMin();
    SetContentPosition(position);
    m_velocity = {0, 0};
}

bool ScrollRect::RegisterType() {
    static const bool done = RegisterComponent<ScrollRect>("ScrollRect", [](auto& t) {
        t.Field("m_content", &ScrollRect::m_content)
            .Field("m_viewport", &ScrollRect::m_viewport)
            .Field("m_horizontal", &ScrollRect::m_horizontal)
            .Field("m_vertical", &ScrollRect::m_vertical)
            .Field("m_movementType", &ScrollRect::m_movementType)
            .Field("m_elasticity", &ScrollRect::m_elasticity)
            .Field("m_inertia", &ScrollRect::m_inertia)
            .Field("m_decelerationRate", &ScrollRect::m_decelerationRate)
            .Field("m_scrollSensitivity", &ScrollRect::m_scrollSensitivity);
    });
    return done;
}

const bool ScrollRect::registered = RegisterType();

}  // namespace engine::ui
