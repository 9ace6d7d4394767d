// The bitmaps behind SVG sprites follow the size they are drawn at (so the renderer copies them
// without stretching), wait for a size to settle before making another, and stay bounded: a few
// sizes per sprite and a budget over all of them.
#include <gtest/gtest.h>

#include <set>

#include "RenderTestSupport.hpp"
#include "support/LogCapture.hpp"

using namespace engine;
using rendertest::Canvas;
using rendertest::TempAssets;

namespace {

struct TextureCacheTest : ::testing::Test {
    TempAssets assets;
    void SetUp() override {
        assets.Write("art/Atlas/Cache/square.svg", rendertest::RectSvg(20, 20, "#ff0000"));
        assets.Write("art/Atlas/Cache/big.svg", rendertest::RectSvg(1024, 1024, "#00ff00"));
    }
    void TearDown() override { SpriteAtlas::Unload("Cache"); }
    // Draws `frames` frames with the sprite at `scale`; the size of the texture drawn last.
    static std::pair<int, int> DrawAt(Canvas& canvas, SpriteRenderer* r, float scale, int frames) {
        r->transform().localScale = {scale, scale, 1};
        for (int i = 0; i < frames; ++i) canvas.Draw();
        const render::SpriteImage& image = r->sprite->image();
        return {image.rasterWidth, image.rasterHeight};
    }
};

TEST_F(TextureCacheTest, UprightArtIsRasterisedAtTheWholePixelsItCovers) {
    Canvas canvas(400, 400);  // 100 px a unit; the square is 20 px of art at 100 px a unit
    auto sprite = SpriteAtlas::LoadSprite("Cache/square");
    ASSERT_TRUE(sprite);
    SpriteRenderer* r = canvas.AddSprite("square", sprite);
    struct Case {
        float scale;
        int frames, side;
        const char* why;
    };
    const Case cases[] = {
        {4, 1, 80, "first drawn: made at once at its size"},
        {4.4f, 1, 80, "a little larger for a frame: the bitmap it has"},
        {4.4f, render::kSettleFrames, 88, "settled at the new size"},
        {9, 1, 180, "much larger: made at once, it would blur"},
        {1.37f, render::kSettleFrames, 27, "smaller, settled: 27.4 px covers 27 whole pixels"},
    };
    for (const Case& c : cases) {
        const auto [w, h] = DrawAt(canvas, r, c.scale, c.frames);
        EXPECT_EQ(w, c.side) << c.why;
        EXPECT_EQ(h, c.side) << c.why;
    }
    EXPECT_LE(sprite->image().rasters.size(), static_cast<size_t>(render::kSizesPerSprite));
}

TEST_F(TextureCacheTest, SizesPerSpriteAndBytesOverAllStayBounded) {
    Canvas canvas(1024, 1024);  // the pictures fit it whole: each is drawn at its full size
    auto square = SpriteAtlas::LoadSprite("Cache/square");
    SpriteRenderer* r = canvas.AddSprite("square", square);
    for (int k = 1; k <= 12; ++k)
        DrawAt(canvas, r, 1.0f + 0.5f * static_cast<float>(k), render::kSettleFrames);
    EXPECT_EQ(square->image().rasters.size(), static_cast<size_t>(render::kSizesPerSprite))
        << "twelve settled sizes, the last few kept";

    // Two dozen 1024 px pictures, one drawn a frame: 96 MiB in all, over the budget.
    r->SetEnabled(false);
    std::vector<SpriteRenderer*> pictures;
    for (int k = 0; k < 24; ++k)
        assets.Write("art/Atlas/Big/big_" + std::to_string(k) + ".svg",
                     rendertest::RectSvg(1024, 1024, "#00ff00"));
    for (int k = 0; k < 24; ++k) {
        const std::string name = "big_" + std::to_string(k);
        auto sprite = SpriteAtlas::LoadSprite("Big/" + name);
        ASSERT_TRUE(sprite) << name;
        pictures.push_back(canvas.AddSprite(name, sprite));
        pictures.back()->SetEnabled(false);
    }
    const size_t perPicture = size_t{1024} * 1024 * 4;
    size_t most = 0;
    for (SpriteRenderer* p : pictures) {
        p->SetEnabled(true);
        canvas.Draw();
        p->SetEnabled(false);
        most = std::max(most, render::TextureBytes());
    }
    EXPECT_LE(most, render::TextureBudgetBytes());
    EXPECT_LE(render::TextureBudgetBytes(), render::kTextureBudgetBytes);
    EXPECT_GE(most, render::TextureBudgetBytes() - 2 * perPicture) << "the budget is used, not emptied";

    // Five of them in every frame (20 MiB): the budget grows to hold them, so none is made again.
    for (int k = 0; k < 5; ++k) pictures[static_cast<size_t>(k)]->SetEnabled(true);
    canvas.Draw();
    std::vector<uint32_t> versions;
    for (int k = 0; k < 5; ++k) versions.push_back(pictures[static_cast<size_t>(k)]->sprite->image().version);
    for (int frame = 0; frame < 4; ++frame) canvas.Draw();
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(pictures[static_cast<size_t>(k)]->sprite->image().version, versions[static_cast<size_t>(k)])
            << "picture " << k << " was made again";
    EXPECT_GE(render::TextureBudgetBytes(), 5 * perPicture);

    // Then a while of small frames: the budget falls back, and the pictures no longer drawn go.
    for (int k = 0; k < 5; ++k) pictures[static_cast<size_t>(k)]->SetEnabled(false);
    r->SetEnabled(true);
    for (uint64_t frame = 0; frame < 2 * render::kBusyFrames; ++frame) canvas.Draw();
    EXPECT_EQ(render::TextureBudgetBytes(), render::kMinTextureBudgetBytes);
    EXPECT_LE(render::TextureBytes(), render::kMinTextureBudgetBytes);
    SpriteAtlas::Unload("Big");
}

// A zoom leaves a sprite a few large sizes: those it no longer draws go after a while, while a sprite
// that is not drawn at all (its screen hidden) keeps its own for when it comes back.
TEST_F(TextureCacheTest, SizesNoLongerDrawnGoButHiddenSpritesKeepTheirs) {
    assets.Write("art/Atlas/Cache/other.svg", rendertest::RectSvg(20, 20, "#0000ff"));
    Canvas canvas(400, 400);
    SpriteRenderer* zoomed = canvas.AddSprite("zoomed", SpriteAtlas::LoadSprite("Cache/square"));
    SpriteRenderer* hidden = canvas.AddSprite("hidden", SpriteAtlas::LoadSprite("Cache/other"));
    for (float scale : {4.0f, 6.0f, 9.0f}) {
        DrawAt(canvas, zoomed, scale, render::kSettleFrames);
        DrawAt(canvas, hidden, scale, render::kSettleFrames);
    }
    ASSERT_EQ(zoomed->sprite->image().rasters.size(), 3u);
    hidden->SetEnabled(false);
    const auto [w, h] = DrawAt(canvas, zoomed, 4, 2 * static_cast<int>(render::kSupersededFrames));
    EXPECT_EQ(w, 80);
    EXPECT_EQ(zoomed->sprite->image().rasters.size(), 1u) << "the sizes of the zoom are gone";
    EXPECT_EQ(hidden->sprite->image().rasters.size(), 3u) << "a sprite not drawn keeps its sizes";
}

// A zoom draws a sprite far larger than the view, at a new size every frame. Its texture never holds
// more pixels than the view (the renderer stretches it the rest of the way), every size past that is
// one texture, and the held zoom makes nothing more.
TEST_F(TextureCacheTest, AZoomPastTheViewRasterisesNoMoreThanTheViewHolds) {
    Canvas canvas(200, 300);  // 60,000 pixels; the square is 20 px at scale 1
    const int64_t view = int64_t{canvas.width()} * canvas.height();
    struct Case {
        const char* why;
        float turn;
    };
    const Case cases[] = {{"upright: copied as a rectangle", 0}, {"turned: drawn as triangles", 30}};
    for (const char* name : {"upright", "turned"})
        assets.Write(std::string("art/Atlas/Zoom/") + name + ".svg", rendertest::RectSvg(20, 20, "#ff0000"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const std::string name = c.turn == 0 ? "upright" : "turned";
        SpriteRenderer* r = canvas.AddSprite(name, SpriteAtlas::LoadSprite("Zoom/" + name));
        ASSERT_TRUE(r->sprite);
        r->transform().localRotation = Quaternion::AngleZ(c.turn);
        const render::SpriteImage& image = r->sprite->image();
        std::set<std::pair<int, int>> sizes;
        int64_t most = 0;
        // A second's zoom from the view's width (10x) to six times that.
        for (int frame = 0; frame <= 60; ++frame) {
            DrawAt(canvas, r, 10 + 50 * static_cast<float>(frame) / 60, 1);
            for (const auto& raster : image.rasters) {
                sizes.insert({raster.width, raster.height});
                most = std::max(most, int64_t{raster.width} * raster.height);
            }
        }
        EXPECT_LE(most, view);
        EXPECT_GE(most, view * 9 / 10) << "as many pixels as the view holds, not fewer";
        EXPECT_LE(sizes.size(), 2u) << "the size it started at and the bound";
        const uint32_t version = image.version;
        DrawAt(canvas, r, 60, 4 * render::kAnimatedSettleFrames);
        EXPECT_EQ(image.version, version) << "the held zoom rasterises nothing";
        EXPECT_TRUE(rendertest::Near(canvas.Center(), {255, 0, 0, 255})) << "and still draws the art";
        DestroyImmediate(&r->gameObject());
    }
    SpriteAtlas::Unload("Zoom");
}

// Art that asks for more pixels than any texture holds is refused by name before anything is
// rasterised; a blank sprite stands in and drawing it, however large, draws nothing and goes on.
TEST(SvgSizeLimit, OversizedArtIsRefusedByNameAndDrawsBlank) {
    TempAssets assets;
    struct Case {
        const char* name;
        int w, h;
        bool refused;
    };
    const Case cases[] = {
        {"square_two_million", 2000000, 2000000, true},
        {"wide_two_million", 2000000, 10, true},
        {"tall_over_limit", 16, render::kMaxSvgSide + 1, true},
        {"at_the_limit", render::kMaxSvgSide, 16, false},
    };
    for (const Case& c : cases)
        assets.Write(std::string("art/Atlas/Huge/") + c.name + ".svg",
                     rendertest::RectSvg(c.w, c.h, "#0000ff"));
    testbed::LogCapture log;
    Canvas canvas(200, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto sprite = SpriteAtlas::LoadSprite(std::string("Huge/") + c.name);
        ASSERT_TRUE(sprite) << "a refused picture still answers a sprite";
        EXPECT_EQ(log.Contains(std::string(c.name) + ".svg asks for"), c.refused);
        if (c.refused) {
            EXPECT_EQ(sprite->pixelSize().x, 1);
            EXPECT_EQ(sprite->pixelSize().y, 1);
        } else {
            EXPECT_EQ(sprite->pixelSize().x, c.w);
        }
        SpriteRenderer* r = canvas.AddSprite(c.name, sprite);
        r->transform().localScale = {3000, 3000, 1};
        canvas.Draw();
        r->SetEnabled(false);
    }
    SpriteAtlas::Unload("Huge");
}

TEST_F(TextureCacheTest, ABreathingSpriteStopsMakingBitmapsAtEachTurn) {
    Canvas canvas(400, 400);
    auto sprite = SpriteAtlas::LoadSprite("Cache/square");
    SpriteRenderer* r = canvas.AddSprite("square", sprite);
    // Four sizes, each held long enough to settle, one more than a sprite keeps: without telling an
    // animation from a new size the sprite would rasterise at every turn for ever.
    const float scales[] = {3.0f, 3.3f, 3.6f, 3.9f};
    auto cycle = [&] {
        for (float scale : scales) DrawAt(canvas, r, scale, render::kSettleFrames + 2);
    };
    for (int i = 0; i < 3; ++i) cycle();
    const uint32_t version = sprite->image().version;
    for (int i = 0; i < 20; ++i) cycle();
    // At most one bitmap made (and one freed) each time the sprite has gone a while without one.
    const int frames = 20 * 4 * (render::kSettleFrames + 2);
    EXPECT_LE(sprite->image().version - version, 2u * (frames / render::kAnimatingFrames + 1))
        << "bitmaps made and freed over twenty turns, against 120 when every turn makes one";
    DrawAt(canvas, r, 3.3f, render::kAnimatingFrames + render::kAnimatedSettleFrames);
    EXPECT_EQ(sprite->image().rasterWidth, 66) << "at rest, the size it rests at is made after all";
}

}  // namespace
