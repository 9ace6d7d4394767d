// Cameras: orthographic views of the world, each drawn into its own part of the game's view.
//
// A camera sits at its transform's position and looks along the transform's forward axis (+z when
// unrotated, so a camera at z = -10 sees the plane z = 0); turning it about z (shakes, tilts) turns
// the picture. orthographicSize is half the view's height in world units; the width follows the
// aspect of the camera's pixel rectangle.
//
// Three kinds of points, all Vector3 with z = distance in front of the camera in world units:
// - screen: pixels of the game's view (Runtime::screen()), origin bottom left, y up;
// - viewport: 0..1 across the camera's own rect, origin bottom left;
// - world.
// Conversions are exact inverses of each other for any rect, size and rotation.
//
// Every frame the render system draws the active, enabled cameras from the lowest depth up: each
// clears its rect (SolidColor) and draws the renderers whose layer is in cullingMask and whose
// distance lies within [nearClipPlane, farClipPlane].
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "engine/render/RenderTypes.hpp"

namespace engine {

enum class CameraClearFlags : int32_t { SolidColor = 0, Depth = 1, Nothing = 2 };

class Camera final : public Component {
public:
    float orthographicSize = 5;
    Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
    float depth = 0;
    Rect rect{0, 0, 1, 1};  // viewport of the game's view, 0..1, origin bottom left
    CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
    int32_t cullingMask = -1;  // bit n set: objects of layer n are seen
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;

    ~Camera() override;

    // The first active, enabled camera whose object is tagged "MainCamera"; none without one.
    static Camera* main();
    // Active, enabled cameras in the order they became so. Valid until a camera is enabled,
    // disabled or destroyed.
    static const std::vector<Camera*>& allCameras();

    // The camera's rectangle in screen pixels (origin bottom left).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Vector3 ScreenToWorldPoint(Vector3 screen) const;
    Vector3 WorldToScreenPoint(Vector3 world) const;
    Vector3 WorldToViewportPoint(Vector3 world) const;
    Vector3 ViewportToWorldPoint(Vector3 viewport) const;
    Vector3 ScreenToViewportPoint(Vector3 screen) const;
    Vector3 ViewportToScreenPoint(Vector3 viewport) const;
    // The ray from the near plane through a screen point, along the camera's forward axis.
    Ray ScreenPointToRay(Vector3 screen) const;
    Ray ViewportPointToRay(Vector3 viewport) const;

    // The same conversions for a view of `screenWidth` x `screenHeight` pixels (the render system's
    // output); the methods above use Runtime::screen().
    Rect PixelRectFor(float screenWidth, float screenHeight) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    Vector3 ViewToWorld(Vector3 view) const;
    Vector3 WorldToView(Vector3 world) const;
    void Forget();
    int32_t m_listSlot = -1;
};

}  // namespace engine

VDD_ENUM_NAMES(engine::CameraClearFlags, {{"SolidColor", engine::CameraClearFlags::SolidColor},
                                          {"Depth", engine::CameraClearFlags::Depth},
                                          {"Nothing", engine::CameraClearFlags::Nothing}});
