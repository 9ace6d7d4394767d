// Sprites into a software surface: which one ends up on top, tint and alpha blending, transforms,
// cameras and their viewports, what is left out, and that a steady frame allocates nothing.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "RenderTestSupport.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/Renderer.hpp"

// Counts C++ allocations while switched on (the render system's own scratch is all C++). Out of
// line, so the compiler does not pair its built-in new with the free below.
namespace {
// Renders small scenes through Canvas and compares chosen pixels, or the render statistics, with
// values worked out by hand. The table-driven tests run one setup over a list of cases and name
// the failing case in the message. The global operator new and delete are replaced for the whole
// test program, but they count only while g_counting is on, which the last test arranges around a
// single frame. Both counters are constant-initialised, so allocations made before main find them
// ready.
std::atomic<bool> g_counting{false};
std::atomic<long> g_allocations{0};
[[gnu::noinline]] void* CountedAlloc(std::size_t n) noexcept {
    if (g_counting) ++g_allocations;
    // malloc(0) may return null, which the callers would take for a failure, so an empty request
    // asks for one byte.
    return std::malloc(n ? n : 1);
}
[[gnu::noinline]] void Release(void* p) noexcept {
    std::free(p);
}
}  // namespace
void* operator new(std::size_t n) {
    if (void* p = CountedAlloc(n)) return p;
    // CountedAlloc answers null when memory runs out; this form has to throw instead, while the
    // nothrow forms pass the null on.
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    // Goes through the single-object form, so an array is counted once and a failure throws from
    // there.
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return CountedAlloc(n);
}
void operator delete(void* p) noexcept {
    // The memory came from malloc, so each form of delete has to end in free; the sized ones can
    // ignore the size.
    Release(p);
}
void operator delete[](void* p) noexcept {
    Release(p);
}
void operator delete(void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    Release(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    Release(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    Release(p);
}

using namespace engine;
using rendertest::Canvas;
using rendertest::Near;
using rendertest::Rgba;
using rendertest::SolidSprite;

namespace {

constexpr uint32_t kRed = 0xffff0000, kBlue = 0xff0000ff, kWhite = 0xffffffff;

class SpriteRenderTest : public ::testing::Test {
protected:
    // The layer list is shared by the whole program, so a test that changes it would otherwise
    // alter the draw order in the next one.
    void TearDown() override { SortingLayer::SetLayers({"Default"}); }
};

TEST_F(SpriteRenderTest, DrawOrderDecidesTheColourOnTop) {
    struct Case {
        const char* what;
        const char *redLayer, *blueLayer;
        int redOrder, blueOrder;
        bool redFirst;  // created first
        Rgba want;
    };
    const Case cases[] = {
        {"same order: the younger covers", "Default", "Default", 0, 0, true, {0, 0, 255, 255}},
        {"same order, created the other way round", "Default", "Default", 0, 0, false, {255, 0, 0, 255}},
        {"higher order wins over age", "Default", "Default", 5, 1, true, {255, 0, 0, 255}},
        {"negative order goes below", "Default", "Default", 0, -1, false, {255, 0, 0, 255}},
        {"a later layer beats any order", "Front", "Back", -100, 100, true, {255, 0, 0, 255}},
        {"an unknown layer counts as Default", "Nowhere", "Back", 0, 0, false, {255, 0, 0, 255}},
    };
    // Listed from bottom to top: Front covers Default, which covers Back. An order of -100 in
    // Front therefore still beats 100 in Back.
    SortingLayer::SetLayers({"Back", "Default", "Front"});
    for (const Case& c : cases) {
        Canvas canvas(64, 64);
        auto red = SolidSprite(32, 32, kRed), blue = SolidSprite(32, 32, kBlue);
        SpriteRenderer* r = nullptr;
        SpriteRenderer* b = nullptr;
        // Creation order is the input here: with equal layers and orders, the sprite created last
        // ends up on top.
        if (c.redFirst) {
            r = canvas.AddSprite("red", red);
            // Shifted by 0.1 units, blue covers x 26 to 58 and red 16 to 48, so both lie under the
            // centre pixel at 32 and the colour there tells which is on top.
            b = canvas.AddSprite("blue", blue, {0.1f, 0, 0});
        } else {
            b = canvas.AddSprite("blue", blue, {0.1f, 0, 0});
            r = canvas.AddSprite("red", red);
        }
        r->SetSortingLayerName(c.redLayer);
        b->SetSortingLayerName(c.blueLayer);
        r->sortingOrder = c.redOrder;
        b->sortingOrder = c.blueOrder;
        canvas.Draw();
        EXPECT_TRUE(Near(canvas.Center(), c.want, 0)) << c.what;
        EXPECT_TRUE(Near(canvas.At(2, 2), {0, 0, 0, 255}, 0)) << c.what << ": outside both sprites";
    }
}

TEST_F(SpriteRenderTest, TintAndAlphaBlendOverTheBackground) {
    struct Case {
        const char* what;
        uint32_t pixel;
        Color tint;
        Color background;
        Rgba want;
    };
    // The wanted values follow from source * alpha + background * (1 - alpha), with the tint
    // multiplied in first. Sprite alpha 0x80 with tint alpha 0.5 gives about 0.25, so white over
    // black becomes 64. A red channel of 0x80 under a tint of 0.5 also gives 64.
    const Case cases[] = {
        {"white tinted red", kWhite, {1, 0, 0, 1}, {0, 0, 0, 1}, {255, 0, 0, 255}},
        {"half-transparent red tint over blue", kWhite, {1, 0, 0, 0.5f}, {0, 0, 1, 1}, {128, 0, 127, 255}},
        {"tint multiplies the sprite's colour",
         0xff80ff40,
         {0.5f, 1, 1, 1},
         {0, 0, 0, 1},
         {64, 255, 64, 255}},
        {"sprite alpha and tint alpha multiply",
         0x80ffffff,
         {1, 1, 1, 0.5f},
         {0, 0, 0, 1},
         {64, 64, 64, 255}},
        {"half-transparent white over white stays white",
         0x80ffffff,
         {1, 1, 1, 1},
         {1, 1, 1, 1},
         {255, 255, 255, 255}},
    };
    for (const Case& c : cases) {
        Canvas canvas(32, 32);
        canvas.camera->backgroundColor = c.background;
        canvas.AddSprite("s", SolidSprite(32, 32, c.pixel))->color = c.tint;
        canvas.Draw();
        EXPECT_TRUE(Near(canvas.Center(), c.want)) << c.what;
    }
}

TEST_F(SpriteRenderTest, HalfTransparentSvgEdgeDoesNotDarken) {
    // Cairo hands out premultiplied colour; drawn as if it were straight, a 50% white edge comes
    // out grey over white (191) and too dark over black (64).
    rendertest::TempAssets assets;
    // The atlas name is the folder under art/Atlas and the sprite name is the file without its
    // extension, hence "Edge/half" below.
    assets.Write("art/Atlas/Edge/half.svg", rendertest::RectSvg(16, 16, "#ffffff", 0.5));
    auto sprite = SpriteAtlas::LoadSprite("Edge/half");
    ASSERT_TRUE(sprite);
    // Half of white over white is 255 and over black 128. Applying alpha twice would give a
    // quarter of white: 64 over black, and 64 + 127 = 191 over white.
    for (auto [background, want] : {std::pair{Color::white(), Rgba{255, 255, 255, 255}},
                                    std::pair{Color::black(), Rgba{128, 128, 128, 255}}}) {
        Canvas canvas(32, 32);
        canvas.camera->backgroundColor = background;
        // Doubles the 16 px art to 32 px, so it fills the canvas and the centre is well away from
        // any border.
        canvas.AddSprite("s", sprite)->transform().localScale = {2, 2, 1};
        canvas.Draw();
        EXPECT_TRUE(Near(canvas.Center(), want));
    }
    SpriteAtlas::Unload("Edge");
}

TEST_F(SpriteRenderTest, TransformPlacesTurnsScalesAndFlips) {
    // A 0.4 x 0.1 bar (40 x 10 px); left half red, right half blue.
    std::vector<uint32_t> px(40 * 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 40; ++x) px[static_cast<size_t>(y * 40 + x)] = x < 20 ? kRed : kBlue;
    auto bar = Sprite::Create("bar", 40, 10, px);
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255}, black{0, 0, 0, 255};

    Canvas canvas(100, 100);
    // Centred on the 100 px canvas, the bar covers x 30 to 70 and y 45 to 55, with the change from
    // red to blue at x = 50.
    SpriteRenderer* r = canvas.AddSprite("bar", bar);
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.At(35, 50), red, 0));
    EXPECT_TRUE(Near(canvas.At(65, 50), blue, 0));
    EXPECT_TRUE(Near(canvas.At(50, 40), black, 0)) << "bar is only 10 px high";

    r->flipX = true;
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.At(35, 50), blue, 0)) << "flipX mirrors";
    r->flipX = false;

    r->transform().localRotation = Quaternion::AngleZ(90);  // left end now at the bottom
    canvas.Draw();
    // The turned bar covers x 45 to 55 and y 30 to 70. Surface y grows downwards, so the bottom
    // end is the one at y = 65.
    EXPECT_TRUE(Near(canvas.At(50, 65), red, 0));
    EXPECT_TRUE(Near(canvas.At(50, 35), blue, 0));
    EXPECT_TRUE(Near(canvas.At(35, 50), black, 0));

    r->transform().localRotation = Quaternion::identity();
    r->transform().localPosition = {0.2f, 0.3f, 0};  // world units: 20 px right, 30 px up
    r->transform().localScale = {0.5f, 2, 1};        // 20 x 20 px
    canvas.Draw();
    // The centre moves to (70, 20), since up in the world is a smaller y on the surface. The bar
    // now covers x 60 to 80 and y 10 to 30, and the samples sit near opposite corners, so a wrong
    // size shows as well as a wrong place.
    EXPECT_TRUE(Near(canvas.At(62, 12), red, 0));
    EXPECT_TRUE(Near(canvas.At(78, 28), blue, 0));
    EXPECT_TRUE(Near(canvas.At(50, 50), black, 0));

    // A parent's transform carries its children.
    auto* parent = GameObject::Create("parent");
    parent->transform().localPosition = {-0.2f, 0, 0};
    r->transform().SetParent(&parent->transform(), false);
    // With the child's own offset cleared, only the parent moves it: 20 px left, to x 10 to 50,
    // with red up to x = 30.
    r->transform().localPosition = {};
    r->transform().localScale = {1, 1, 1};
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.At(15, 50), red, 0));
    EXPECT_TRUE(Near(canvas.At(45, 50), blue, 0));
}

TEST_F(SpriteRenderTest, CamerasDrawByDepthIntoTheirOwnRects) {
    Canvas canvas(100, 100);
    canvas.camera->backgroundColor = {0, 0, 1, 1};
    auto* go = GameObject::Create("Overlay");
    go->transform().localPosition = {0, 0, -10};
    auto* overlay = go->AddComponent<Camera>();
    // Half a unit each way over 100 px is the same scale as the main camera's.
    overlay->orthographicSize = 0.5f;
    overlay->rect = {0.5f, 0, 0.5f, 1};  // right half of the view
    overlay->backgroundColor = {0, 1, 0, 1};
    // A higher depth draws later, so the overlay's green clear lands on top of the main camera's
    // blue one, inside its own rect only.
    overlay->depth = 1;
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.At(25, 50), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(Near(canvas.At(75, 50), {0, 255, 0, 255}, 0));

    // Drawn below the main camera now: the main camera's clear covers everything.
    overlay->depth = -1;
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.At(75, 50), {0, 0, 255, 255}, 0));

    // A camera that does not clear draws over what is there. The overlay sees 0.4 units across its
    // 100 px height, so the 0.1-unit dot is 25 px there and 10 px in the main view.
    overlay->depth = 1;
    // Leaves the colour already in the rect alone, so the main camera's picture stays visible
    // around the overlay's dot.
    overlay->clearFlags = CameraClearFlags::Depth;
    overlay->orthographicSize = 0.2f;
    canvas.AddSprite("dot", SolidSprite(10, 10, kRed));
    canvas.Draw();
    // The overlay's rect is centred on (75, 50), so its 25 px dot covers about x 63 to 87 and y 38
    // to 62. The main camera's dot covers 45 to 55 both ways and cannot reach this pixel.
    EXPECT_TRUE(Near(canvas.At(65, 40), {255, 0, 0, 255}, 0)) << "the overlay's large dot";
    EXPECT_TRUE(Near(canvas.At(58, 50), {0, 0, 255, 255}, 0)) << "no clear in the overlay's rect";
    EXPECT_TRUE(Near(canvas.At(47, 50), {255, 0, 0, 255}, 0)) << "the main camera's small dot";
    EXPECT_TRUE(Near(canvas.At(47, 44), {0, 0, 255, 255}, 0));
}

TEST_F(SpriteRenderTest, InactiveMaskedOrOutOfViewRenderersAreLeftOut) {
    Canvas canvas(40, 40);
    struct Case {
        const char* what;
        void (*change)(SpriteRenderer&, Camera&);
        bool visible;
    };
    // The camera looks from z = -10, so a sprite at z = -20 is behind it, and one at z = 0 is 10
    // units away, past a far plane of 5.
    const Case cases[] = {
        {"plain", [](SpriteRenderer&, Camera&) {}, true},
        {"object inactive", [](SpriteRenderer& r, Camera&) { r.gameObject().SetActive(false); }, false},
        {"renderer disabled", [](SpriteRenderer& r, Camera&) { r.SetEnabled(false); }, false},
        {"layer outside the mask",
         [](SpriteRenderer& r, Camera& c) {
             r.gameObject().layer = 5;
             // Clears bit 5 and leaves the other layers visible.
             c.cullingMask = ~(1 << 5);
         },
         false},
        {"fully transparent", [](SpriteRenderer& r, Camera&) { r.color.a = 0; }, false},
        {"behind the camera", [](SpriteRenderer& r, Camera&) { r.transform().localPosition.z = -20; }, false},
        {"beyond the far plane", [](SpriteRenderer& r, Camera& c) { c.farClipPlane = 5; }, false},
        {"no sprite", [](SpriteRenderer& r, Camera&) { r.sprite = nullptr; }, false},
    };
    for (const Case& c : cases) {
        // The cases share one camera, so what an earlier one changed is undone here; the sprite is
        // new for each case.
        canvas.camera->cullingMask = -1;
        canvas.camera->farClipPlane = 1000;
        SpriteRenderer* r = canvas.AddSprite("s", SolidSprite(20, 20, kRed));
        c.change(*r, *canvas.camera);
        canvas.Draw();
        EXPECT_EQ(canvas.Center().r == 255, c.visible) << c.what;
        // Removed at once: a sprite left over would cover the centre in the next case and add to
        // the statistics checked at the end.
        DestroyImmediate(&r->gameObject());
    }
    // Far outside the view: culled before any drawing.
    canvas.AddSprite("far", SolidSprite(20, 20, kRed), {50, 0, 0});
    canvas.Draw();
    EXPECT_EQ(canvas.system.stats().items, 0);
    EXPECT_EQ(canvas.system.stats().culled, 1);
}

TEST_F(SpriteRenderTest, SpritesSharingATextureGoInOneDrawCall) {
    Canvas canvas(100, 100);
    auto a = SolidSprite(8, 8, kRed), b = SolidSprite(8, 8, kBlue);
    for (int i = 0; i < 10; ++i) canvas.AddSprite("a", a, {-0.4f + i * 0.08f, 0.2f, 0});
    // The higher order keeps all of the second sprite's quads after the first's, so the texture
    // changes once and 20 quads need two draw calls.
    for (int i = 0; i < 10; ++i) canvas.AddSprite("b", b, {-0.4f + i * 0.08f, -0.2f, 0})->sortingOrder = 1;
    canvas.Draw();
    EXPECT_EQ(canvas.system.stats().quads, 20);
    EXPECT_EQ(canvas.system.stats().drawCalls, 2);
}

TEST_F(SpriteRenderTest, SteadyFrameAllocatesNothing) {
    Canvas canvas(120, 120);
    auto s = SolidSprite(16, 16, kRed);
    for (int i = 0; i < 40; ++i) {
        // Lays the 40 sprites out in 8 columns and 5 rows; i / 8 is meant as integer division. The
        // mixed turns and orders give the sort and the transforms real work.
        auto* r = canvas.AddSprite("s", s, {(i % 8) * 0.1f - 0.4f, (i / 8) * 0.1f - 0.2f, 0});
        r->transform().localRotation = Quaternion::AngleZ(i * 9.0f);
        r->sortingOrder = i % 3;
    }
    auto* line = GameObject::Create("line")->AddComponent<LineRenderer>();
    line->positions = {{-0.5f, -0.5f, 0}, {0, 0.3f, 0}, {0.5f, -0.5f, 0}};
    line->dashLength = 0.05f;
    line->gapLength = 0.05f;
    auto* ps = GameObject::Create("ps")->AddComponent<ParticleSystem>();
    ps->burstCount = 30;
    ps->Play();
    // Two frames run uncounted, so that textures and scratch buffers made on first use exist
    // before the measured frame.
    canvas.Draw();
    canvas.Draw();
    g_allocations = 0;
    g_counting = true;
    canvas.Draw();
    // Switched off before the check, so that allocations made by the test framework are not
    // counted.
    g_counting = false;
    EXPECT_EQ(g_allocations.load(), 0);
}

}  // namespace
