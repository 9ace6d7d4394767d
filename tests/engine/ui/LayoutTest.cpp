/*
 * Checks where interface elements land on screen, from the canvas scale factor up to anchors,
 * pivots, offsets and world positions. Expected boxes are worked out by hand from the screen size
 * and scale, then compared with what the engine reports, so layout arithmetic is written twice on
 * purpose. The fixture resets the screen to 1080 x 1920 before each test, so a test that sets no
 * screen runs at scale 1, where canvas units equal pixels. Screen coordinates have y pointing up.
 */
#include <cmath>
#include <functional>

#include "UiFixture.hpp"
#include "engine/Template.hpp"

namespace uitest {
namespace {

// One row of the scale table. The reference resolution and the constant-mode factor are the same
// for the whole table, so they sit in the call and not here.
struct ScaleCase {
    const char* name;
    int w, h;
    ScaleMode mode;
    ScreenMatchMode match;
    float matchValue;
    float scale;  // expected
};

TEST(UiCanvasScalerTest, ScaleFactorForEachModeAndScreen) {
    // The two ratios behind each row are w / 1080 and h / 1920. On the wide screen they are 1.78
    // and 0.5625: Expand takes the smaller, Shrink the larger, and a match value of 0 or 1 picks
    // width or height alone. A 0 x 0 screen must give 1, not 0, so that sizes divided by the scale
    // stay finite.
    const ScaleCase cases[] = {
        {"portrait half, match width", 540, 960, ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight, 0, 0.5f},
        {"reference", 1080, 1920, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight, 0, 1},
        {"wide, match width", 1920, 1080, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::MatchWidthOrHeight,
         0, 1920.0f / 1080},
        {"wide, match height", 1920, 1080, ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight, 1, 1080.0f / 1920},
        // Halfway in log space: the wide screen's two ratios (16/9 and 9/16) cancel out.
        {"wide, match halfway", 1920, 1080, ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight, 0.5f, 1},
        {"wide, expand", 1920, 1080, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0,
         1080.0f / 1920},
        {"wide, shrink", 1920, 1080, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Shrink, 0,
         1920.0f / 1080},
        {"half, expand", 540, 960, ScaleMode::ScaleWithScreenSize, ScreenMatchMode::Expand, 0, 0.5f},
        {"constant pixel size", 1920, 1080, ScaleMode::ConstantPixelSize, ScreenMatchMode::MatchWidthOrHeight,
         0, 2},
        {"empty screen stays usable", 0, 0, ScaleMode::ScaleWithScreenSize,
         ScreenMatchMode::MatchWidthOrHeight, 0, 1},
    };
    for (const auto& c : cases) {
        // The trailing 2 is the factor for ConstantPixelSize. Only that row expects it back; in
        // the others it would show up as a wrong result if the mode were ignored.
        const float s = CanvasScaler::ComputeScaleFactor({float(c.w), float(c.h)}, c.mode, {1080, 1920},
                                                         c.match, c.matchValue, 2);
        EXPECT_NEAR(s, c.scale, 1e-4f) << c.name;
    }
}

// Edges in screen pixels, measured from the bottom-left of the screen, so top is larger than
// bottom.
struct Box {
    float left, bottom, right, top;
};

// A layout to build and the box it must fill. build gets a fresh canvas and returns the element to
// measure, which may be nested under a parent; expect works from the screen alone, so it shares no
// code with the layout under test.
struct LayoutCase {
    const char* name;
    std::function<RectTransform*(GameObject* canvas)> build;
    // Expected screen box for a screen of W x H at scale s.
    std::function<Box(float W, float H, float s)> expect;
};

struct UiLayoutFixture : UiFixture {};

TEST_F(UiLayoutFixture, AnchorsPivotsAndCanvasScaleOnThreeScreens) {
    const LayoutCase cases[] = {
        {"top-left corner, pivot top-left",
         [](GameObject* canvas) {
             // At 540 x 960 the scale is 0.5: the left edge is at 10, the top at 960 - 15 = 945,
             // and the 200 x 100 element covers 100 x 50 pixels down to 895.
             auto* rt = Element("a", canvas, {}, {200, 100});
             rt->SetAnchorMin({0, 1});
             rt->SetAnchorMax({0, 1});
             rt->SetPivot({0, 1});
             rt->SetAnchoredPosition({20, -30});
             return rt;
         },
         [](float, float H, float s) {
             return Box{20 * s, H - 130 * s, 220 * s, H - 30 * s};
         }},
        {"stretched with corner offsets",
         [](GameObject* canvas) {
             auto* rt = Element("b", canvas, {}, {0, 0});
             rt->SetAnchorMin({0, 0});
             rt->SetAnchorMax({1, 1});
             // With anchors on opposite corners the offsets are insets from the parent's edges, so
             // the top-right one is negative. At scale 1 the box runs from (10, 20) to (1050,
             // 1880).
             rt->SetOffsetMin({10, 20});
             rt->SetOffsetMax({-30, -40});
             return rt;
         },
         [](float W, float H, float s) {
             return Box{10 * s, 20 * s, W - 30 * s, H - 40 * s};
         }},
        {"bottom centre, pivot bottom",
         [](GameObject* canvas) {
             auto* rt = Element("c", canvas, {}, {300, 80});
             rt->SetAnchorMin({0.5f, 0});
             rt->SetAnchorMax({0.5f, 0});
             rt->SetPivot({0.5f, 0});
             rt->SetAnchoredPosition({0, 50});
             return rt;
         },
         [](float W, float, float s) {
             return Box{W / 2 - 150 * s, 50 * s, W / 2 + 150 * s, 130 * s};
         }},
        {"right edge of a centred parent",
         [](GameObject* canvas) {
             // The parent's right edge is 300 units from the screen centre. The child's right-hand
             // pivot sits 10 inside it, at 290, and its width of 100 puts the left edge at 190.
             auto* parent = Element("parent", canvas, {0, 0}, {600, 400});
             auto* rt = Element("d", &parent->gameObject(), {}, {100, 50});
             rt->SetAnchorMin({1, 0.5f});
             rt->SetAnchorMax({1, 0.5f});
             rt->SetPivot({1, 0.5f});
             rt->SetAnchoredPosition({-10, 0});
             return rt;
         },
         [](float W, float H, float s) {
             return Box{W / 2 + 190 * s, H / 2 - 25 * s, W / 2 + 290 * s, H / 2 + 25 * s};
         }},
        {"horizontal stretch across a parent, fixed height, off-centre pivot",
         [](GameObject* canvas) {
             // At scale 1 on 1080 x 1920 the parent's centre is (640, 760), which gives the child
             // a box from (250, 990) to (1010, 1050).
             auto* parent = Element("parent", canvas, {100, -200}, {800, 600});
             auto* rt = Element("e", &parent->gameObject(), {}, {-40, 60});
             rt->SetAnchorMin({0, 1});
             rt->SetAnchorMax({1, 1});
             rt->SetPivot({0.25f, 1});
             rt->SetAnchoredPosition({0, -10});
             return rt;
         },
         [](float W, float H, float s) {
             // Parent: centre (W/2 + 100s, H/2 - 200s), 800 x 600. Child: 760 wide, centred on the
             // parent's span (sizeDelta -40 shared by the pivot: 10 left, 30 right), top 10 below.
             const float px = W / 2 + 100 * s, py = H / 2 - 200 * s;
             return Box{px - 400 * s + 10 * s, py + 300 * s - 70 * s, px + 400 * s - 30 * s,
                        py + 300 * s - 10 * s};
         }},
    };
    // Scales 0.5, 1 and 16/9. The last screen also has another aspect ratio, so a mix-up of width
    // and height shows there.
    const int screens[][2] = {{540, 960}, {1080, 1920}, {1920, 1080}};
    for (const auto& screen : screens) {
        SetScreen(screen[0], screen[1]);
        const float W = float(screen[0]), H = float(screen[1]);
        // Holds because MakeCanvas adds a CanvasScaler left at its defaults; a change to those
        // defaults has to be mirrored here.
        const float s = W / 1080;  // match width
        for (const auto& c : cases) {
            GameObject* canvas = MakeCanvas();
            // This local hides the fixture's Runtime, which is also called rt.
            RectTransform* rt = c.build(canvas);
            Vector3 corners[4];
            // Read before any layout pass, so the corners must be right without one. Corner 0 is
            // bottom-left and corner 2 top-right, which is enough for an unrotated box.
            rt->GetWorldCorners(corners);
            const Box want = c.expect(W, H, s);
            const std::string where =
                std::string(c.name) + " at " + std::to_string(screen[0]) + "x" + std::to_string(screen[1]);
            EXPECT_NEAR(corners[0].x, want.left, 0.01f) << where;
            EXPECT_NEAR(corners[0].y, want.bottom, 0.01f) << where;
            EXPECT_NEAR(corners[2].x, want.right, 0.01f) << where;
            EXPECT_NEAR(corners[2].y, want.top, 0.01f) << where;

            // After a layout pass the Transforms agree: the pivot's world position is on screen.
            Canvas::ForceUpdateCanvases();
            const Rect r = rt->rect();
            // The pivot is a fraction of the box, so its place is interpolated between the edges.
            // For the bottom-centre case, pivot (0.5, 0), that is (W / 2, 50 * s).
            const Vector2 pivotWorld{want.left + (want.right - want.left) * rt->pivot().x,
                                     want.bottom + (want.top - want.bottom) * rt->pivot().y};
            EXPECT_NEAR(rt->transform().position().x, pivotWorld.x, 0.01f) << where;
            EXPECT_NEAR(rt->transform().position().y, pivotWorld.y, 0.01f) << where;
            // rect() is in canvas units and the wanted box in pixels, hence the factor s.
            EXPECT_NEAR(r.width * s, want.right - want.left, 0.01f) << where;
            DestroyImmediate(canvas);
        }
        // The canvas itself covers the screen in canvas units; the lobby reads this size.
        GameObject* canvas = MakeCanvas();
        EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), s, 1e-5f);
        EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().width, 1080, 0.01f);
        // Matching the width fixes the canvas at 1080 units wide and lets the height vary: 1920 on
        // both portrait screens, 1080 / (16/9) = 607.5 on the wide one.
        EXPECT_NEAR(canvas->GetComponent<RectTransform>()->rect().height, H / s, 0.01f);
        DestroyImmediate(canvas);
    }
}

TEST_F(UiLayoutFixture, OffsetsMoveOneCornerAndKeepTheOther) {
    GameObject* canvas = MakeCanvas();
    auto* rt = Element("e", canvas, {}, {100, 100});
    // An uneven pivot makes the sides differ. The corners start at (30 - 20, -40 - 70) = (10,
    // -110) and (30 + 80, -40 + 30) = (110, -10), so the next step moves only the left edge.
    rt->SetPivot({0.2f, 0.7f});
    rt->SetAnchoredPosition({30, -40});
    const Vector2 keepMax = rt->offsetMax();
    rt->SetOffsetMin({-90, -110});
    EXPECT_NEAR(rt->offsetMin().x, -90, 1e-4f);
    EXPECT_NEAR(rt->offsetMin().y, -110, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().x, keepMax.x, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, keepMax.y, 1e-4f);
    const Vector2 keepMin = rt->offsetMin();
    rt->SetOffsetMax({5, 6});
    EXPECT_NEAR(rt->offsetMin().x, keepMin.x, 1e-4f);
    EXPECT_NEAR(rt->offsetMax().y, 6, 1e-4f);
    // Both anchors are at the same point, so the width is simply the distance between the offsets:
    // 5 - (-90) = 95.
    EXPECT_NEAR(rt->rect().width, 95, 1e-4f);
}

TEST_F(UiLayoutFixture, TemplateCornersApplyWhateverTheKeyOrder) {
    // Keys are read alphabetically: m_offsetMax/m_offsetMin come before m_pivot and m_sizeDelta.
    const auto j = nlohmann::json::parse(R"({
        "name": "Root",
        "components": [ { "type": "RectTransform" }, { "type": "Canvas" }, { "type": "CanvasScaler" } ],
        "children": [ { "name": "Panel", "components": [ { "type": "RectTransform",
            "m_anchorMin": [0, 0], "m_anchorMax": [1, 1], "m_offsetMin": [10, 20], "m_offsetMax": [-30, -40],
            "m_pivot": [0, 1], "m_sizeDelta": [999, 999] } ] } ] })");
    std::string error;
    auto def = TemplateLibrary::Parse(j, "inline", &error);
    ASSERT_TRUE(def) << error;
    GameObject* root = TemplateLibrary::Get().Instantiate(*def, nullptr, "inline", &error);
    ASSERT_TRUE(root) << error;
    auto* panel = root->transform().Find("Panel")->GetComponent<RectTransform>();
    EXPECT_NEAR(panel->offsetMin().x, 10, 1e-3f);
    EXPECT_NEAR(panel->offsetMin().y, 20, 1e-3f);
    EXPECT_NEAR(panel->offsetMax().x, -30, 1e-3f);
    EXPECT_NEAR(panel->offsetMax().y, -40, 1e-3f);
    // Insets of 10 and 30 leave 1040. Had the m_sizeDelta of 999 been applied last, the stretched
    // panel would be 1080 + 999 wide.
    EXPECT_NEAR(panel->rect().width, 1080 - 40, 1e-3f);
}

TEST_F(UiLayoutFixture, ResizingAParentRepositionsItsChildrenAtOnce) {
    GameObject* canvas = MakeCanvas();
    auto* parent = Element("p", canvas, {0, 0}, {400, 400});
    auto* child = Element("c", &parent->gameObject(), {}, {10, 10});
    child->SetAnchorMin({1, 1});
    child->SetAnchorMax({1, 1});
    // Settles the child at 200, half the old parent width. No second pass follows the resize, so a
    // stale position would still read 200.
    Canvas::ForceUpdateCanvases();
    parent->SetSizeDelta({800, 400});
    // The child sits on the parent's right edge: 400 from its centre, without waiting for a frame.
    EXPECT_NEAR(child->transform().localPosition.x, 400, 1e-4f);
    EXPECT_NEAR(child->transform().position().x, 540 + 400, 1e-3f);
}

TEST_F(UiLayoutFixture, SetWorldPositionPutsThePivotThere) {
    SetScreen(540, 960);
    GameObject* canvas = MakeCanvas();
    auto* parent = Element("p", canvas, {100, 100}, {300, 300});
    // The parent's own scale multiplies the canvas scale, and SetWorldPosition has to undo both to
    // find the child's position.
    parent->transform().localScale = {2, 2, 1};
    auto* child = Element("c", &parent->gameObject(), {}, {10, 10});
    // The pivot is at the element's centre, which is why ScreenCenter can be used to check it.
    child->SetWorldPosition({100, 700});
    EXPECT_NEAR(ScreenCenter(child).x, 100, 1e-3f);
    EXPECT_NEAR(ScreenCenter(child).y, 700, 1e-3f);
    // 10 units under a parent scaled 2, at canvas scale 0.5: 10 px across.
    EXPECT_TRUE(RectangleContainsScreenPoint(*child, {104, 696}));
    EXPECT_FALSE(RectangleContainsScreenPoint(*child, {106, 700}));
    Vector2 local;
    // The result is relative to the pivot in the child's own units: 4 px to the right, divided by
    // 2 * 0.5, is 4.
    ASSERT_TRUE(ScreenPointToLocalPoint(*child, {104, 700}, local));
    EXPECT_NEAR(local.x, 4, 1e-3f);
}

}  // namespace
}  // namespace uitest
