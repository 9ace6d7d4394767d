// Canvas and CanvasScaler: the root of an interface tree and how it is scaled onto the screen.
//
// A root canvas (a Canvas with no Canvas above it) covers the whole view: its rectangle is the screen
// size divided by its scale factor, centred on the screen, so one canvas unit is scaleFactor view
// pixels and an element's world position is its position on the screen in view pixels (origin bottom
// left, y up). The screen size is engine::Runtime::Current().screen(). A canvas nested inside another
// is an ordinary element of its parent's tree (its sorting order is ignored).
//
// CanvasScaler decides the scale factor from the screen size:
//   ConstantPixelSize    scaleFactor = m_scaleFactor
//   ScaleWithScreenSize  with the reference resolution (refW, refH) and the screen (W, H):
//     MatchWidthOrHeight 2^lerp(log2(W/refW), log2(H/refH), m_matchWidthOrHeight)
//     Expand             min(W/refW, H/refH)  (the whole reference area stays visible)
//     Shrink             max(W/refW, H/refH)  (the reference area fills the screen, cropped)
// Without a scaler the canvas uses its own m_scaleFactor (default 1).
//
// Root canvases are drawn in increasing sorting order (equal orders: the one enabled later on top);
// inside a canvas, elements are drawn in hierarchy order, later siblings on top. Layout is applied on
// every pass that needs it (drawing, hit tests, ForceUpdateCanvases); it writes the Transforms of the
// canvas and its elements so that Transform::position() agrees with what is drawn. A root canvas
// should sit at the scene root or under objects that do not move, rotate or scale.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/ui/RectTransform.hpp"

namespace engine::ui {

class Mask;

enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

// One element as a layout pass sees it.
struct ElementState {
    GameObject* object = nullptr;
    RectTransform* rectTransform = nullptr;
    Mask* mask = nullptr;  // the element's own active, enabled mask (it clips the children)
    Rect rect;             // in the element's own space
    Affine2 world;         // own space to view pixels
    bool clipped = false;  // an ancestor mask clips this element to `clip`
    Rect clip;             // view pixels
};

class Canvas final : public Component {
public:
    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    // The scale in force now: the scaler's for the current screen, else m_scaleFactor.
    float scaleFactor() const;
    void SetScaleFactor(float factor) { m_scaleFactor = factor; }

    // True when no ancestor carries a Canvas.
    bool isRootCanvas() const;
    Canvas* rootCanvas();
    RectTransform* rectTransform() const { return GetComponent<RectTransform>(); }

    // Where a root canvas sits for the current screen: its rectangle (centred pivot) and the map from
    // canvas units to view pixels.
    RectLayout ScreenLayout() const;
    Affine2 ScreenMatrix() const;
    // Writes the screen placement into this canvas's RectTransform and Transform.
    void ApplyScreenPlacement();
    // Screen placement, then every element below (active ones).
    void UpdateLayout();

    // Visits every active element of this canvas's tree in drawing order (a parent before its children,
    // siblings in order), with layout applied on the way. `visit` answers whether to enter the
    // element's children. Elements without a RectTransform are passed through to their children.
    void Walk(const std::function<bool(const ElementState&)>& visit);

    // Every active, enabled root canvas of the current scene in drawing order (bottom first).
    static std::vector<Canvas*> RootCanvases();
    // Lays out every root canvas now (after a change that the next frame must not wait for).
    static void ForceUpdateCanvases();

    void OnEnable() override;
    void OnDisable() override;

    // Template fields: m_sortingOrder, m_scaleFactor.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    int m_sortingOrder = 0;
    float m_scaleFactor = 1;
    uint64_t m_enableSerial = 0;
};

class CanvasScaler final : public Component {
public:
    // The scale factor for a screen of `screen` pixels.
    static float ComputeScaleFactor(Vector2 screen, ScaleMode mode, Vector2 referenceResolution,
                                    ScreenMatchMode matchMode, float matchWidthOrHeight, float constantScale);
    float ScaleFactorFor(Vector2 screen) const;

    ScaleMode uiScaleMode() const { return m_uiScaleMode; }
    Vector2 referenceResolution() const { return m_referenceResolution; }
    ScreenMatchMode screenMatchMode() const { return m_screenMatchMode; }
    float matchWidthOrHeight() const { return m_matchWidthOrHeight; }
    float constantScaleFactor() const { return m_scaleFactor; }
    void SetUiScaleMode(ScaleMode mode) { m_uiScaleMode = mode; }
    void SetReferenceResolution(Vector2 resolution) { m_referenceResolution = resolution; }
    void SetScreenMatchMode(ScreenMatchMode mode) { m_screenMatchMode = mode; }
    void SetMatchWidthOrHeight(float match) { m_matchWidthOrHeight = match; }
    void SetConstantScaleFactor(float factor) { m_scaleFactor = factor; }

    // Template fields: m_uiScaleMode, m_referenceResolution, m_screenMatchMode, m_matchWidthOrHeight,
    // m_scaleFactor.
    static const bool registered;
    // Registers the type once (safe to call from any static initialiser).
    static bool RegisterType();

private:
    ScaleMode m_uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vector2 m_referenceResolution{1080, 1920};
    ScreenMatchMode m_screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float m_matchWidthOrHeight = 0;
    float m_scaleFactor = 1;
};

// The view size in pixels that interface layout uses now (the current runtime's screen).
Vector2 ScreenSize();

}  // namespace engine::ui

VDD_ENUM_NAMES(engine::ui::ScaleMode, {{"ConstantPixelSize", engine::ui::ScaleMode::ConstantPixelSize},
                                       {"ScaleWithScreenSize", engine::ui::ScaleMode::ScaleWithScreenSize}});
VDD_ENUM_NAMES(engine::ui::ScreenMatchMode,
               {{"MatchWidthOrHeight", engine::ui::ScreenMatchMode::MatchWidthOrHeight},
                {"Expand", engine::ui::ScreenMatchMode::Expand},
                {"Shrink", engine::ui::ScreenMatchMode::Shrink}});
