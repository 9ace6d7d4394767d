// Camera conversions: screen, viewport and world points agree for any view size, zoom, rotation
// and viewport rect; the ray through a screen point lands where the screen point does.
#include <gtest/gtest.h>

#include <string>

#include "engine/Runtime.hpp"
#include "engine/render/Camera.hpp"

using namespace engine;

namespace {

// Cameras are built from a table of views, and points are sent through the conversions between
// screen, viewport and world to see that they agree with each other and with positions worked out
// from size, aspect and rotation. Each case sets the Runtime's screen size as well as the camera,
// because pixel results depend on both. The table tests destroy their camera before the next case.
// The last tests check a turned view by hand and how the main camera is chosen.
struct ViewCase {
    int width, height;
    float size;
    float rotationZ;
    Rect viewport;
    Vector3 position;
};

// Labels a failure with the view it came from, since the cases share one loop.
std::string Name(const ViewCase& c) {
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " size " + std::to_string(c.size) +
           " rot " + std::to_string(c.rotationZ) + " rect " + std::to_string(c.viewport.x) + "," +
           std::to_string(c.viewport.y) + " " + std::to_string(c.viewport.width) + "x" +
           std::to_string(c.viewport.height);
}

void ExpectNear(Vector3 got, Vector3 want, float tol, const std::string& what) {
    EXPECT_NEAR(got.x, want.x, tol) << what;
    EXPECT_NEAR(got.y, want.y, tol) << what;
    EXPECT_NEAR(got.z, want.z, tol) << what;
}

// From a plain full-screen view to turned cameras with a partial viewport. Each camera stands at
// negative z and looks towards +z, so the plane z = 0 lies ahead of it.
const ViewCase kCases[] = {
    {540, 960, 10, 0, {0, 0, 1, 1}, {0, 0, -10}},
    {1080, 1920, 13.7f, 0, {0, 0, 1, 1}, {2.5f, -4, -10}},
    {300, 700, 5, 30, {0, 0, 1, 1}, {0, 0, -10}},
    {540, 960, 10, -90, {0.25f, 0.1f, 0.5f, 0.4f}, {1, 2, -10}},
    {800, 600, 3, 12.5f, {0.5f, 0.5f, 0.5f, 0.5f}, {-3, 7, -5}},
};

class CameraTest : public ::testing::Test {
protected:
    // Changes the shared screen size too, so a camera from an earlier case would no longer match
    // its own view.
    Camera* MakeCamera(const ViewCase& c) {
        rt.screen().width = c.width;
        rt.screen().height = c.height;
        auto* go = GameObject::Create("Camera");
        go->transform().localPosition = c.position;
        go->transform().localRotation = Quaternion::AngleZ(c.rotationZ);
        auto* cam = go->AddComponent<Camera>();
        cam->orthographicSize = c.size;
        cam->rect = c.viewport;
        return cam;
    }
    Runtime rt;
};

TEST_F(CameraTest, ConversionsRoundTrip) {
    for (const ViewCase& c : kCases) {
        Camera* cam = MakeCamera(c);
        // The camera's part of the screen in pixels. In the fourth case it starts at (135, 96) and
        // measures 270 x 384 on a 540 x 960 screen.
        const Rect px = cam->pixelRect();
        const std::string name = Name(c);
        // Two opposite corners, a point inside and one outside the view; conversions must not
        // clamp the last. The z of a screen point is its distance in front of the camera and has
        // to survive the round trip too.
        for (Vector3 screen :
             {Vector3{px.x, px.y, 10}, Vector3{px.xMax(), px.yMax(), 10},
              Vector3{px.x + px.width * 0.3f, px.y + px.height * 0.8f, 4}, Vector3{-50, 2000, 1}}) {
            const Vector3 world = cam->ScreenToWorldPoint(screen);
            ExpectNear(cam->WorldToScreenPoint(world), screen, 2e-2f, name + ": screen -> world -> screen");
            const Vector3 vp = cam->WorldToViewportPoint(world);
            // The tolerance grows with the view, as a larger view spreads the same relative error
            // over more units: 0.002 units at size 10.
            ExpectNear(cam->ViewportToWorldPoint(vp), world, 2e-4f * c.size,
                       name + ": world -> viewport -> world");
            ExpectNear(cam->ViewportToScreenPoint(vp), screen, 2e-2f, name + ": viewport -> screen");
        }
        DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, ViewCoversOrthographicSizeAndAspect) {
    for (const ViewCase& c : kCases) {
        Camera* cam = MakeCamera(c);
        const std::string name = Name(c);
        const Quaternion rot = Quaternion::AngleZ(c.rotationZ);
        // The size is half the view's height in units; the width follows from the aspect. The
        // first case has aspect 0.5625, so half its width is 5.625.
        const float halfH = c.size, halfW = c.size * cam->aspect();
        // The viewport's centre is straight ahead; its corners lie half a view away along the
        // camera's own (turned) axes.
        ExpectNear(cam->ViewportToWorldPoint({0.5f, 0.5f, 10}), c.position + rot * Vector3{0, 0, 10}, 1e-4f,
                   name);
        ExpectNear(cam->ViewportToWorldPoint({1, 1, 0}), c.position + rot * Vector3{halfW, halfH, 0}, 1e-3f,
                   name);
        ExpectNear(cam->ViewportToWorldPoint({0, 0, 0}), c.position + rot * Vector3{-halfW, -halfH, 0}, 1e-3f,
                   name);
        // The viewport rect is where those corners land on screen.
        const Vector3 s = cam->WorldToScreenPoint(c.position + rot * Vector3{halfW, halfH, 10});
        EXPECT_NEAR(s.x, (c.viewport.x + c.viewport.width) * c.width, 1e-2f) << name;
        EXPECT_NEAR(s.y, (c.viewport.y + c.viewport.height) * c.height, 1e-2f) << name;
        // The aspect is that of the viewport in pixels, not of the screen: 270 / 384 in the fourth
        // case.
        EXPECT_NEAR(cam->aspect(), (c.viewport.width * c.width) / (c.viewport.height * c.height), 1e-5f)
            << name;
        DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, ScreenRayMeetsThePlaneWhereTheScreenPointIs) {
    for (const ViewCase& c : kCases) {
        Camera* cam = MakeCamera(c);
        const Vector3 screen{c.width * 0.4f, c.height * 0.7f, 0};
        const Ray ray = cam->ScreenPointToRay(screen);
        ExpectNear(ray.direction, {0, 0, 1}, 1e-5f, Name(c));  // turning about z keeps it looking ahead
        EXPECT_NEAR(ray.origin.z, c.position.z + cam->nearClipPlane, 1e-4f);
        // Steps along the ray from the near plane to z = 0.
        const float toPlane = (0 - ray.origin.z) / ray.direction.z;
        const Vector3 hit = ray.GetPoint(toPlane);
        // Depth here counts from the camera itself, not from the near plane, so a camera at z =
        // -10 needs 10 to reach z = 0.
        ExpectNear(hit, cam->ScreenToWorldPoint({screen.x, screen.y, -c.position.z}), 1e-3f, Name(c));
        DestroyImmediate(&cam->gameObject());
    }
}

TEST_F(CameraTest, TurnedCameraShowsWorldTurnedTheOtherWay) {
    // Camera turned 90 degrees anticlockwise: what lies to its right in the world is world +y.
    Camera* cam = MakeCamera({600, 600, 3, 90, {0, 0, 1, 1}, {0, 0, -10}});
    // Size 3 on 600 pixels is 100 pixels per unit. The point lies 3 units to the camera's right,
    // so it lands 300 pixels from the centre, on the right edge at middle height.
    const Vector3 s = cam->WorldToScreenPoint({0, 3, 0});
    EXPECT_NEAR(s.x, 600, 1e-2f);
    EXPECT_NEAR(s.y, 300, 1e-2f);
}

TEST_F(CameraTest, MainIsTheFirstActiveTaggedCamera) {
    EXPECT_EQ(Camera::main(), nullptr);
    auto* other = GameObject::Create("Other")->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), nullptr) << "an untagged camera is not the main one";
    auto* go = GameObject::Create("Main");
    go->tag = "MainCamera";
    auto* main = go->AddComponent<Camera>();
    EXPECT_EQ(Camera::main(), main);
    // An inactive camera leaves both lookups: main finds none, though the tag is still set, and
    // the list keeps just the untagged one.
    go->SetActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
    EXPECT_EQ(Camera::allCameras().size(), 1u);
    // Active again before it is destroyed, so the removal is tested on a camera that is in the
    // list.
    go->SetActive(true);
    DestroyImmediate(go);
    EXPECT_EQ(Camera::main(), nullptr);
    ASSERT_EQ(Camera::allCameras().size(), 1u);
    EXPECT_EQ(Camera::allCameras()[0], other);
}

}  // namespace
