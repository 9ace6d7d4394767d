// SVG art into bitmaps, atlases by name, sprite settings, the size art is rasterised at, and
// freeing what an unloaded atlas leaves unreferenced.
#include <gtest/gtest.h>

#include "RenderTestSupport.hpp"
#include "engine/Template.hpp"
#include "engine/render/Animation.hpp"
#include "engine/render/SvgRaster.hpp"
#include "support/LogCapture.hpp"

using namespace engine;
using rendertest::Canvas;
using rendertest::Near;
using rendertest::Rgba;
using rendertest::TempAssets;

namespace {

// SVG files written to a temporary asset folder are turned into bitmaps, gathered into atlases by
// name and drawn on a small canvas, and the tests look at pixels, sprite settings, log lines and
// the number of live textures. The first tests call the rasteriser directly; the later ones share
// an atlas fixture. Atlases and clips are cached across the process, so the fixture unloads them
// after each test. This helper unpacks one pixel of a row-by-row bitmap with alpha in the top
// byte: 0x800000FF gives blue 255 with alpha 128.
Rgba Pixel(const std::vector<uint32_t>& px, int w, int x, int y) {
    const uint32_t p = px[static_cast<size_t>(y * w + x)];
    return {static_cast<int>((p >> 16) & 0xff), static_cast<int>((p >> 8) & 0xff), static_cast<int>(p & 0xff),
            static_cast<int>(p >> 24)};
}

// The circle spans 2 to 14 of 16 units, so the corners stay transparent at any raster size and the
// centre is solid.
const char* kDot =
    "<svg xmlns='http://www.w3.org/2000/svg' width='16' height='16'>"
    "<circle cx='8' cy='8' r='6' fill='#ff0000'/></svg>";

TEST(SvgTest, RasterisesAtTheAskedSizeWithStraightAlpha) {
    for (int size : {16, 64}) {
        auto px = render::RasteriseSvg(kDot, size, size);
        ASSERT_TRUE(px);
        EXPECT_TRUE(Near(Pixel(*px, size, size / 2, size / 2), {255, 0, 0, 255}, 0)) << size;
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            EXPECT_EQ(Pixel(*px, size, x, y).a, 0) << "corner " << x << "," << y << " at " << size;
        // The circle's rim is partly covered: its colour stays pure red, only alpha falls.
        int rim = 0;
        for (int x = 0; x < size; ++x) {
            const Rgba p = Pixel(*px, size, x, size / 2);
            if (p.a > 0 && p.a < 255) {
                ++rim;
                // Straight alpha keeps the colour apart from the coverage. With premultiplied
                // colour a half-covered rim pixel would read red 128 instead of 255, and fail
                // here.
                EXPECT_TRUE(Near(p, {255, 0, 0, p.a}, 2)) << "x " << x;
            }
        }
        EXPECT_GT(rim, 0);
    }
    auto half = render::RasteriseSvg(rendertest::RectSvg(4, 4, "#ffffff", 0.5), 4, 4);
    ASSERT_TRUE(half);
    // Half of 255 is 127.5, so either rounding is accepted.
    EXPECT_TRUE(Near(Pixel(*half, 4, 1, 1), {255, 255, 255, 128}, 1));
}

// Transparent pixels take the mean colour of the visible ones around them and stay transparent; a
// pixel with none around it is left alone.
TEST(SvgTest, TransparentPixelsTakeTheColourOfVisibleNeighbours) {
    // 5 x 3: red at (0, 1), half-transparent blue at (2, 1).
    std::vector<uint32_t> px(15, 0);
    // Index is y * 5 + x: 5 is (0, 1) and 7 is (2, 1).
    px[5] = 0xFFFF0000u;
    px[7] = 0x800000FFu;
    render::BleedTransparent(px, 5, 3);
    struct Case {
        int x, y;
        Rgba want;
    };
    // Neighbours include the diagonal ones, so (1, 0) sees both colours. The mean is not weighted
    // by alpha: red 255 and half-transparent blue 255 give 127 each, rounded down. Pixel (4, 1)
    // stays empty although (3, 1) beside it is filled, since filled pixels do not pass their
    // colour on.
    const Case cases[] = {
        {0, 0, {255, 0, 0, 0}},   {0, 2, {255, 0, 0, 0}},    // beside red
        {1, 1, {127, 0, 127, 0}}, {1, 0, {127, 0, 127, 0}},  // beside both
        {3, 0, {0, 0, 255, 0}},   {3, 1, {0, 0, 255, 0}},    // beside blue
        {4, 1, {0, 0, 0, 0}},                                // beside neither
        {0, 1, {255, 0, 0, 255}}, {2, 1, {0, 0, 255, 128}},  // visible: as they were
    };
    for (const Case& c : cases) EXPECT_TRUE(Near(Pixel(px, 5, c.x, c.y), c.want, 0)) << c.x << "," << c.y;
}

TEST(SvgTest, SizeFromDimensionsOrViewBoxAndErrors) {
    EXPECT_EQ(render::SvgIntrinsicSize(kDot), (Vector2{16, 16}));
    EXPECT_EQ(render::SvgIntrinsicSize("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 30 12'/>"),
              (Vector2{30, 12}));
    std::string error;
    // A tag that is never closed gives no size and a message; damaged text or a zero width gives
    // no bitmap.
    EXPECT_FALSE(render::SvgIntrinsicSize("<svg xmlns='http://www.w3.org/2000/svg'", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(render::RasteriseSvg("not svg at all", 8, 8));
    EXPECT_FALSE(render::RasteriseSvg(kDot, 0, 8));
}

// One atlas folder with three good sprites, a damaged SVG and a file that is not art, plus
// settings for the whole atlas and for one sprite.
class AtlasTest : public ::testing::Test {
protected:
    void SetUp() override {
        assets.Write("art/Atlas/Fruit/body_00.svg", kDot);
        assets.Write("art/Atlas/Fruit/body_01.svg", rendertest::RectSvg(40, 20, "#00ff00"));
        assets.Write("art/Atlas/Fruit/face_00.svg", rendertest::RectSvg(10, 10, "#0000ff"));
        assets.Write("art/Atlas/Fruit/broken.svg", "<svg");
        assets.Write("art/Atlas/Fruit/notes.txt", "not art");
        // The whole atlas uses 20 pixels per unit; face_00 overrides that with 10 and sets its own
        // pivot and border.
        assets.Write(
            "art/Atlas/Fruit/atlas.json",
            R"({"pixelsPerUnit": 20, "sprites": {"face_00": {"pivot": [0.5, 0], "border": [1, 2, 3, 4],
                         "pixelsPerUnit": 10}}})");
    }
    void TearDown() override {
        // Unloading drops the cached atlas, and freeing unused assets drops what it leaves behind,
        // so the next test loads from its own files.
        SpriteAtlas::Unload("Fruit");
        SpriteAtlas::UnloadUnusedAssets();
    }
    TempAssets assets;
};

TEST_F(AtlasTest, LoadsSpritesByNameWithTheirSettings) {
    testbed::LogCapture log;
    // The folder prefix is optional: both spellings must give the same atlas object.
    auto atlas = SpriteAtlas::Load("Atlas/Fruit");
    ASSERT_TRUE(atlas);
    EXPECT_EQ(SpriteAtlas::Load("Fruit"), atlas) << "loaded once";
    // The damaged file and the text file are left out without failing the rest of the atlas.
    EXPECT_EQ(atlas->spriteNames(), (std::vector<std::string>{"body_00", "body_01", "face_00"}));
    EXPECT_TRUE(log.Contains("broken.svg")) << "the damaged file is named";

    auto body = atlas->GetSprite("body_01");
    ASSERT_TRUE(body);
    EXPECT_EQ(body->pixelSize(), (Vector2{40, 20}));
    EXPECT_EQ(body->size(), (Vector2{2, 1})) << "atlas-wide 20 px per unit";
    EXPECT_EQ(body->pivot(), (Vector2{0.5f, 0.5f}));
    EXPECT_EQ(body->path(), "Fruit/body_01");
    auto face = SpriteAtlas::LoadSprite("Fruit/face_00");
    ASSERT_TRUE(face);
    // 10 pixels at the sprite's own 10 per unit make one unit; the atlas-wide 20 would give half a
    // unit.
    EXPECT_EQ(face->size(), (Vector2{1, 1}));
    EXPECT_EQ(face->pivot(), (Vector2{0.5f, 0}));
    EXPECT_EQ(face->border(), (SpriteBorder{1, 2, 3, 4}));
}

TEST_F(AtlasTest, MissingAtlasOrSpriteAnswersNoneAndLogsOnce) {
    testbed::LogCapture log;
    auto atlas = SpriteAtlas::Load("Fruit");
    ASSERT_TRUE(atlas);
    EXPECT_FALSE(atlas->GetSprite("face_99"));
    EXPECT_FALSE(atlas->GetSprite("face_99"));
    EXPECT_FALSE(SpriteAtlas::LoadSprite("Fruit/face_99"));
    EXPECT_FALSE(SpriteAtlas::Load("NoSuchAtlas"));
    EXPECT_FALSE(SpriteAtlas::Load("NoSuchAtlas"));
    EXPECT_FALSE(SpriteAtlas::Load("../Fruit")) << "atlas names stay inside the art folder";
    int spriteLines = 0, atlasLines = 0;
    for (const auto& l : log.Lines()) {
        // Counts log lines that mention the name. Three requests for face_99, by two different
        // routes, may leave one line, so a sprite asked for every frame does not flood the log.
        spriteLines += l.text.find("face_99") != std::string::npos;
        atlasLines += l.text.find("NoSuchAtlas") != std::string::npos;
    }
    EXPECT_EQ(spriteLines, 1);
    EXPECT_EQ(atlasLines, 1);
    EXPECT_FALSE(SpriteAtlas::Unload("NoSuchAtlas"));
}

TEST_F(AtlasTest, ArtIsRasterisedAtTheSizeItIsDrawn) {
    Canvas canvas(200, 200);
    auto dot = SpriteAtlas::LoadSprite("Fruit/body_00");  // 16 px art, 0.8 units, 80 px in this view
    ASSERT_TRUE(dot);
    SpriteRenderer* r = canvas.AddSprite("dot", dot);
    canvas.Draw();
    // Kept as a reference, so each later read shows the bitmap width after the latest draw.
    const render::SpriteImage& image = dot->image();
    EXPECT_GE(image.rasterWidth, 80);
    // Some spare size is allowed, up to 104 pixels for the 80 drawn.
    EXPECT_LE(image.rasterWidth, 80 * 1.3);
    EXPECT_TRUE(Near(canvas.Center(), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(Near(canvas.At(100 - 45, 100), {0, 0, 0, 255}, 0)) << "just outside the circle";

    const int first = image.rasterWidth;
    // Needs 88 pixels, which is near enough to the first bitmap not to rasterise again; scale 2
    // needs 160 and does. Going down to 40 keeps the large one, so art that pulses in size is not
    // rasterised over and over.
    r->transform().localScale = {1.1f, 1.1f, 1};
    canvas.Draw();
    EXPECT_EQ(image.rasterWidth, first) << "a little larger: the bitmap is kept";
    r->transform().localScale = {2, 2, 1};
    canvas.Draw();
    EXPECT_GE(image.rasterWidth, 160);
    const int big = image.rasterWidth;
    r->transform().localScale = {0.5f, 0.5f, 1};
    canvas.Draw();
    EXPECT_EQ(image.rasterWidth, big) << "never shrinks";
    // The larger bitmap has taken the place of the first, not joined it.
    EXPECT_EQ(render::LiveTextureCount(), 1);
}

TEST_F(AtlasTest, UnloadFreesTexturesNothingElseHolds) {
    Canvas canvas(100, 100);
    const int before = render::LiveTextureCount();
    GameObject* kept = nullptr;
    {
        auto atlas = SpriteAtlas::Load("Fruit");
        ASSERT_TRUE(atlas);
        std::vector<GameObject*> others;
        for (const auto& name : atlas->spriteNames()) {
            kept = &canvas.AddSprite(name, atlas->GetSprite(name))->gameObject();
            others.push_back(kept);
        }
        // The last sprite by name, face_00, stays with kept; the objects of body_00 and body_01
        // are the ones destroyed below.
        others.pop_back();
        // A cached clip that shows one of the sprites holds it too, until unused assets go.
        assets.Write("anim/Blink.json",
                     R"({"tracks": [{"property": "sprite", "keys": [[0, "Fruit/body_01"]]}]})");
        ASSERT_TRUE(AnimationClip::Load("Blink"));
        canvas.Draw();
        EXPECT_EQ(render::LiveTextureCount(), before + 3);

        // Every renderer but one goes; the atlas is unloaded.
        for (GameObject* go : others) DestroyImmediate(go);
        EXPECT_TRUE(SpriteAtlas::Unload("Fruit"));
        EXPECT_FALSE(SpriteAtlas::Find("Fruit"));
    }
    // Only body_00 has lost its last holder: the cached clip still holds body_01 and the renderer
    // holds face_00.
    EXPECT_EQ(render::LiveTextureCount(), before + 2) << "the clip's sprite and the drawn one live on";
    // Drops the cached clip, and body_01 with it; a sprite in use by a renderer is not touched.
    SpriteAtlas::UnloadUnusedAssets();
    EXPECT_EQ(render::LiveTextureCount(), before + 1) << "only the sprite still drawn";
    canvas.Draw();
    EXPECT_EQ(canvas.system.stats().items, 1);
    DestroyImmediate(kept);
    EXPECT_EQ(render::LiveTextureCount(), before);
}

TEST_F(AtlasTest, TemplatesNameSpritesAsAtlasSlashSprite) {
    Runtime rt;
    render::RegisterRenderComponents();
    testbed::LogCapture log;
    auto def = TemplateLibrary::Parse(nlohmann::json::parse(R"({"name": "Fruit", "components": [
        {"type": "SpriteRenderer", "sprite": "Fruit/body_01", "color": "#ff000080", "flipX": true,
         "sortingOrder": 3, "sortingLayerName": "Default"}],
        "children": [{"name": "Face", "components": [{"type": "SpriteRenderer", "sprite": "Fruit/nope"}]}]})"),
                                      "test", nullptr);
    ASSERT_TRUE(def);
    std::string error;
    GameObject* go = TemplateLibrary::Get().Instantiate(*def, nullptr, "test", &error);
    ASSERT_TRUE(go) << error;
    auto* r = go->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(r);
    ASSERT_TRUE(r->sprite);
    EXPECT_EQ(r->sprite->path(), "Fruit/body_01");
    EXPECT_TRUE(r->flipX);
    EXPECT_EQ(r->sortingOrder, 3);
    // The last two hex digits are alpha: 0x80 is 128 of 255.
    EXPECT_NEAR(r->color.a, 128 / 255.0f, 1e-6f);
    auto* face = go->transform().Find("Face")->GetComponent<SpriteRenderer>();
    EXPECT_FALSE(face->sprite) << "missing art leaves the renderer empty rather than failing the template";
    EXPECT_TRUE(log.Contains("nope"));
}

}  // namespace
