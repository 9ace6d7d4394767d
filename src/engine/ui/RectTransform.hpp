// RectTransform: where an interface element sits inside its parent's rectangle.
//
// Each axis is laid out the same way. The anchors (fractions 0..1 of the parent rectangle) give a
// reference span; the element is that span plus sizeDelta, and its pivot (a fraction of its own size)
// lands at the pivot's point of the span plus anchoredPosition:
//     anchor span   = parent.min + anchorMin·parent.size .. parent.min + anchorMax·parent.size
//     size          = span length + sizeDelta
//     pivot point   = span start + pivot·span length + anchoredPosition   (in the parent's space)
//     rect          = (-pivot·size, size)                                   (in the element's space)
// offsetMin / offsetMax are the distances of the element's lower-left / upper-right corners from its
// anchor corners; setting them changes sizeDelta and anchoredPosition and leaves the other corner put.
//
// Rules:
// - An element's own space has its origin at its pivot; its Transform's localPosition (x, y) is the
//   pivot point in the parent's space and is written by the layout (setters here, and every canvas
//   layout pass). Move interface elements through anchoredPosition, not localPosition; z, rotation
//   and scale are the Transform's own and are kept.
// - The parent rectangle is the parent object's RectTransform; under anything else it is empty at
//   the origin. A root canvas sets its own rectangle to the screen (see canvas.hpp).
// - rect() is always exact (computed from the chain of parents); children of a resized element are
//   repositioned by the setter that resized it and by the next layout pass.
#pragma once

#include "engine/Object.hpp"
#include "engine/ui/Rect.hpp"

namespace engine::ui {

enum class RectAxis { Horizontal = 0, Vertical = 1 };
enum class RectEdge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

// The result of laying out one element inside a parent rectangle.
struct RectLayout {
    Rect rect;              // in the element's own space (origin at its pivot)
    Vector2 localPosition;  // the pivot point in the parent's space
};
RectLayout ComputeRectLayout(const Rect& parent, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot,
                             Vector2 anchoredPosition, Vector2 sizeDelta);

class RectTransform final : public Component {
public:
    Vector2 anchorMin() const { return m_anchorMin; }
    Vector2 anchorMax() const { return m_anchorMax; }
    Vector2 pivot() const { return m_pivot; }
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void SetAnchorMin(Vector2 v);
    void SetAnchorMax(Vector2 v);
    // Keeps anchoredPosition, so the element moves around its new pivot point.
    void SetPivot(Vector2 v);
    void SetAnchoredPosition(Vector2 v);
    void SetSizeDelta(Vector2 v);
    // anchoredPosition with the Transform's local z.
    Vector3 anchoredPosition3D() const;
    void SetAnchoredPosition3D(Vector3 v);

    Vector2 offsetMin() const;
    Vector2 offsetMax() const;
    void SetOffsetMin(Vector2 v);
    void SetOffsetMax(Vector2 v);

    // The element's rectangle in its own space, and its parent's in the parent's space.
    Rect rect() const;
    Rect parentRect() const;
    // Sets the size along one axis, keeping the anchors (sizeDelta absorbs the anchor span).
    void SetSizeWithCurrentAnchors(RectAxis axis, float size);
    // Anchors the element to one parent edge, `inset` in from it, `size` long across that axis.
    void SetInsetAndSizeFromParentEdge(RectEdge edge, float inset, float size);

    // Corners in world space (for a root canvas over the screen: view pixels), counter-clockwise from
    // the bottom left: bottom left, top left, top right, bottom right.
    void GetWorldCorners(Vector3 out[4]) const;
    // The map from the element's own space to world space, with the current layout.
    Affine2 worldMatrix() const;
    // Moves the element (through anchoredPosition) so that its pivot lands on `world`.
    void SetWorldPosition(Vector2 world);

    RectTransform* parentRectTransform() const;

    // Writes localPosition from the current layout, for this element only or the whole subtree.
    void ApplyLayout();
    void ApplyLayoutSubtree();

    void Awake() override;

    // Template fields: m_anchorMin, m_anchorMax, m_pivot, m_anchoredPosition, m_sizeDelta, and
    // m_offsetMin / m_offsetMax (applied after the others, whatever their order in the file).
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    friend class Canvas;  // places a root canvas on the screen without re-entering the layout

    Vector2 m_anchorMin{0.5f, 0.5f};
    Vector2 m_anchorMax{0.5f, 0.5f};
    Vector2 m_pivot{0.5f, 0.5f};
    Vector2 m_anchoredPosition{};
    Vector2 m_sizeDelta{100, 100};
};

// A view-pixel point (origin bottom left) in the element's own space; false when the element is
// scaled to nothing.
bool ScreenPointToLocalPoint(const RectTransform& rt, Vector2 screen, Vector2& local);
// Whether a view-pixel point lies on the element's rectangle.
bool RectangleContainsScreenPoint(const RectTransform& rt, Vector2 screen);

}  // namespace engine::ui
