/*
 * Checks the geometry and text helpers of Function against tables of inputs and expected results.
 * The plain tests need nothing but their arguments, while the camera tests share a fixture that
 * builds a runtime, a 1080 by 1920 screen and a tagged orthographic camera. Those tests go on to
 * move the camera, change its tag or resize the screen, and the expected values follow from that
 * state. The tables dwell on the edges: rays that miss, ratios out of range and the extreme
 * integers.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "engine/Runtime.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Canvas.hpp"
#include "stage/Function.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// The tolerance is absolute, which suits the small coordinates used here, and the label tells
// which table row failed.
void ExpectNear(Vector3 actual, Vector3 expected, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(FunctionTest, RayMeetsPlane) {
    struct Case {
        const char* name;
        Vector3 origin, direction, normal, pos, expected;
    };
    // The oblique ray starts at z -10 and climbs one unit of z per unit of x, so it needs 10 steps
    // to reach z 0 and lands at x 1 + 10 = 11. A plane behind the ray is met at a negative
    // distance, 5 units back. Where the ray cannot be intersected with the plane, the answer is
    // the ray's origin.
    const Case cases[] = {
        {"straight down the view axis", {0, 0, -10}, {0, 0, 1}, {0, 0, 1}, {0, 0, 0}, {0, 0, 0}},
        {"oblique ray", {1, 2, -10}, {1, 0, 1}, {0, 0, 1}, {0, 0, 0}, {11, 2, 0}},
        {"normal of any length", {1, 2, -10}, {1, 0, 1}, {0, 0, 5}, {0, 0, 0}, {11, 2, 0}},
        {"flipped normal, plane off the origin", {1, 2, -10}, {0, 0, 1}, {0, 0, -1}, {7, 7, 3}, {1, 2, 3}},
        {"plane behind the ray still answers its point",
         {0, 0, 5},
         {0, 0, 1},
         {0, 0, 1},
         {0, 0, 0},
         {0, 0, 0}},
        {"upright plane", {0, 0, 0}, {1, 1, 0}, {1, 0, 0}, {2, 9, 9}, {2, 2, 0}},
        {"ray along the plane: its origin", {3, 4, 5}, {1, 0, 0}, {0, 0, 1}, {0, 0, 0}, {3, 4, 5}},
        {"normal too short to count: the origin",
         {3, 4, 5},
         {0, 0, 1},
         {0, 0, 0.000001f},
         {0, 0, 0},
         {3, 4, 5}},
        {"no direction: the origin", {3, 4, 5}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0}, {3, 4, 5}},
    };
    for (const Case& c : cases) {
        const engine::Ray ray{c.origin, c.direction};
        ExpectNear(Function::GetWorldPositionOnPlaneVector(ray, c.normal, c.pos), c.expected, c.name);
    }
}

struct CameraFixture : ::testing::Test {
    engine::Runtime rt;
    engine::Camera* camera = nullptr;

    void SetUp() override {
        rt.screen().width = 1080;
        rt.screen().height = 1920;
        engine::GameObject* go = engine::GameObject::Create("Main Camera");
        // The helper that takes a mouse position finds its camera by this tag, as the case with
        // the tag changed shows.
        go->tag = "MainCamera";
        go->transform().localPosition = {0, 0, -10};
        camera = go->AddComponent<engine::Camera>();
        // The size is half the visible height, so the camera shows 20 units from bottom to top and
        // 10 * 1080 / 1920 = 5.625 to either side.
        camera->orthographicSize = 10;
    }
};

TEST_F(CameraFixture, ScreenPointsAimOnThePlayPlaneThroughTheMainCamera) {
    struct Case {
        Vector2 mouse;
        Vector3 expected;
    };
    // The third point is a quarter of the way up the screen: -10 + 20 * 480 / 1920 = -5.
    const Case cases[] = {
        {{540, 960}, {0, 0, 0}},
        {{1080, 1920}, {10 * 1080.0f / 1920.0f, 10, 0}},
        {{0, 480}, {-10 * 1080.0f / 1920.0f, -5, 0}},
    };
    for (const Case& c : cases)
        ExpectNear(Function::GetWorldPositionOnPlaneVector(c.mouse, {0, 0, 1}, {0, 0, 0}), c.expected,
                   "mouse " + std::to_string(c.mouse.x) + "," + std::to_string(c.mouse.y));

    // Without a main camera the plane point is all there is to answer.
    camera->gameObject().tag = "Untagged";
    // The plane point is {1, 2, 0} on purpose: a ray through the screen centre would have hit {0,
    // 0, 0}, so the two outcomes cannot be confused.
    ExpectNear(Function::GetWorldPositionOnPlaneVector(Vector2{540, 960}, {0, 0, 1}, {1, 2, 0}), {1, 2, 0},
               "no main camera");
}

TEST_F(CameraFixture, InterfacePointsMapToWhatTheCameraShowsThere) {
    // Moving the camera down by 3 shifts the visible range to -13 up to 7, so a result that
    // ignored the camera's position would be off by 3.
    camera->transform().localPosition = {0, -3, -10};
    auto* canvas = engine::GameObject::Create("Canvas")->AddComponent<engine::ui::Canvas>();
    // The bottom centre of the screen: the camera fit compares its y with the stage's bottom anchor.
    ExpectNear(Function::UIToWorldPoint(*camera, *canvas, {540, 0, 0}), {0, -13, 0}, "bottom centre");
    ExpectNear(Function::UIToWorldPoint(*camera, *canvas, {1080, 1920, 0}), {10 * 1080.0f / 1920.0f, 7, 0},
               "top right");
}

TEST_F(CameraFixture, ScreenPositionsInCanvasUnits) {
    engine::GameObject* go = engine::GameObject::Create("Canvas");
    go->AddComponent<engine::ui::RectTransform>();
    auto* canvas = go->AddComponent<engine::ui::Canvas>();
    go->AddComponent<engine::ui::CanvasScaler>();  // reference 1080 x 1920, matching the width
    struct Case {
        int screenWidth, screenHeight;
        Vector2 screen, expected;
    };
    // Canvas units have their origin at the screen centre. At 2160 by 3840 the scale is 2, so the
    // corner at 0 becomes (0 - 1080) / 2 = -540, the same as on the smaller screen.
    const Case cases[] = {
        {1080, 1920, {540, 960}, {0, 0}},
        {1080, 1920, {0, 0}, {-540, -960}},
        {2160, 3840, {0, 0}, {-540, -960}},
        {2160, 3840, {2160, 3840}, {540, 960}},
    };
    for (const Case& c : cases) {
        // The screen changes under the same canvas with no frame in between, so the conversion has
        // to follow the size in force at the call.
        rt.screen().width = c.screenWidth;
        rt.screen().height = c.screenHeight;
        const Vector2 local = Function::ScreenToUISpace(*canvas, c.screen);
        EXPECT_NEAR(local.x, c.expected.x, 1e-3f) << c.screenWidth << " " << c.screen.x;
        EXPECT_NEAR(local.y, c.expected.y, 1e-3f) << c.screenWidth << " " << c.screen.y;
    }
}

TEST(FunctionTest, QuadraticBezier) {
    const Vector3 start{0, 0, 0}, middle{1, 2, 0}, end{2, 0, 4};
    struct Case {
        float ratio;
        Vector3 expected;
    };
    // At ratio 0.25 the weights are 0.5625, 0.375 and 0.0625, so x is 0.375 * 1 + 0.0625 * 2 =
    // 0.5. Ratios outside 0 to 1 stop at the nearer end point.
    const Case cases[] = {
        {0, start}, {1, end}, {0.5f, {1, 1, 1}}, {0.25f, {0.5f, 0.75f, 0.25f}}, {-1, start}, {2, end},
    };
    for (const Case& c : cases)
        ExpectNear(Function::GetBezier(start, middle, end, c.ratio), c.expected,
                   "ratio " + std::to_string(c.ratio));
}

TEST(FunctionTest, MoneyKeepsThreeDigitsCutNotRounded) {
    struct Case {
        int64_t money;
        const char* expected;
    };
    // There are two decimals below 100 of a unit and one from there on: 12345 gives 12.34k, 123456
    // gives 123.4k. Cutting keeps 999999 at 999.9k, where rounding would reach 1000.0k. Negative
    // amounts and those from 10^15 up are written out in full. The smallest int64_t has no
    // positive counterpart, so it must not be negated on the way.
    const Case cases[] = {
        {0, "0"},
        {-5, "-5"},
        {-123456, "-123456"},
        {999, "999"},
        {1000, "1.00k"},
        {1005, "1.00k"},
        {1999, "1.99k"},
        {1234, "1.23k"},
        {12345, "12.34k"},
        {123456, "123.4k"},
        {999999, "999.9k"},
        {1000000, "1.00M"},
        {9876543, "9.87M"},
        {1234567890, "1.23B"},
        {10203040506, "10.20B"},
        {999999999999999, "999.9T"},
        {1000000000000000, "1000000000000000"},
        {std::numeric_limits<int64_t>::max(), "9223372036854775807"},
        {std::numeric_limits<int64_t>::min(), "-9223372036854775808"},
    };
    for (const Case& c : cases) EXPECT_EQ(Function::GetMoneyString(c.money), c.expected) << c.money;
}

TEST(FunctionTest, OrdinalSuffixes) {
    struct Case {
        int32_t day;
        const char* expected;
    };
    // The last digit decides, except that numbers ending in 11, 12 or 13 take "th": 111 leaves 11
    // after division by 100, whereas 101 leaves 1. Zero and negative days take "th" whatever their
    // digits, so -21 differs from 21.
    const Case cases[] = {
        {1, "st"},
        {2, "nd"},
        {3, "rd"},
        {4, "th"},
        {0, "th"},
        {10, "th"},
        {11, "th"},
        {12, "th"},
        {13, "th"},
        {14, "th"},
        {21, "st"},
        {22, "nd"},
        {23, "rd"},
        {101, "st"},
        {102, "nd"},
        {111, "th"},
        {112, "th"},
        {113, "th"},
        {1011, "th"},
        {1021, "st"},
        {-1, "th"},
        {-2, "th"},
        {-11, "th"},
        {-21, "th"},
        {std::numeric_limits<int32_t>::min(), "th"},
        {std::numeric_limits<int32_t>::max(), "th"},
    };
    for (const Case& c : cases) EXPECT_EQ(Function::GetDaySuffix(c.day), c.expected) << c.day;
}

}  // namespace
