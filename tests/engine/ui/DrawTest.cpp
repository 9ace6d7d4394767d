#include <SDL.h>

#include <algorithm>
#include <vector>

#include "UiFixture.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/UIRender.hpp"

namespace uitest {
namespace {

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "(" << c.r << "," << c.g << "," << c.b << ")";
}

constexpr Rgb kBlack{0, 0, 0}, kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

// The interface drawn by its pass into a 540 x 960 software renderer (canvas scale 0.5).
struct UiDrawFixture : UiFixture {
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    UIRenderPass pass;
    GameObject* canvas = nullptr;

    void SetUp() override {
        UiFixture::SetUp();
        SetScreen(540, 960);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        canvas = MakeCanvas();
    }
    void TearDown() override {
        rt.scene().Clear();
        pass.ReleaseTextures();
        render::ReleaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Draw() {
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        pass.Render({renderer, {0, 0, 540, 960}});
        SDL_RenderFlush(renderer);
    }
    // Pixel at view pixel (x, y), origin bottom left like the interface.
    Rgb At(int x, int y) const {
        const auto* row =
            static_cast<const uint8_t*>(surface->pixels) + static_cast<size_t>(959 - y) * surface->pitch;
        const uint32_t p = reinterpret_cast<const uint32_t*>(row)[x];
        return {int((p >> 16) & 0xff), int((p >> 8) & 0xff), int(p & 0xff)};
    }
    Image* Solid(const std::string& name, GameObject* parent, Vector2 center, Vector2 size, Color c) {
        Image* img = ImageAt(name, parent, center, size);
        img->SetColor(c);
        return img;
    }
};

// A 30 x 30 sprite: 10-pixel red corners, green elsewhere.
SpritePtr CornerSprite() {
    std::vector<uint32_t> px(30 * 30, 0xFF00FF00u);
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x)
            if ((x < 10 || x >= 20) && (y < 10 || y >= 20)) px[y * 30 + x] = 0xFFFF0000u;
    Sprite::Settings s;
    s.border = {10, 10, 10, 10};
    return Sprite::Create("corners", 30, 30, std::move(px), s);
}

TEST_F(UiDrawFixture, LaterSiblingsAndHigherCanvasesDrawOnTop) {
    GameObject* overlay = MakeCanvas("Overlay", 10);
    GameObject* under = MakeCanvas("Under", -1);  // enabled last, but sorted below
    Solid("under", under, {0, 0}, {1080, 1920}, {0, 0, 1, 1});
    Solid("red", canvas, {-200, 0}, {400, 400}, {1, 0, 0, 1});
    Solid("green", canvas, {0, 0}, {400, 400}, {0, 1, 0, 1});  // later sibling over "red"
    Solid("top", overlay, {200, 0}, {200, 200}, {1, 0, 0, 1});
    Draw();
    EXPECT_EQ(At(270 - 150, 480), kRed);   // red alone
    EXPECT_EQ(At(270 - 20, 480), kGreen);  // where red and green overlap
    EXPECT_EQ(At(270 + 100, 480), kRed);   // the overlay canvas over green
    EXPECT_EQ(At(10, 10), kBlue);          // the lowest canvas shows where nothing covers it
}

TEST_F(UiDrawFixture, MasksClipTheirChildren) {
    Image* view = Solid("view", canvas, {0, 0}, {200, 200}, {0, 0, 1, 1});
    view->gameObject().AddComponent<Mask>()->SetShowMaskGraphic(false);
    Solid("child", &view->gameObject(), {0, 0}, {800, 800}, {1, 0, 0, 1});
    Draw();
    EXPECT_EQ(At(270, 480), kRed);
    EXPECT_EQ(At(270 + 49, 480), kRed);    // the mask is 100 px wide on screen
    EXPECT_EQ(At(270 + 51, 480), kBlack);  // the child goes on, clipped
    EXPECT_EQ(At(270, 480 + 150), kBlack);
}

TEST_F(UiDrawFixture, NineSliceKeepsCornersAndFillShowsPart) {
    Image* sliced = ImageAt("sliced", canvas, {0, 400}, {600, 120});  // 300 x 60 px
    sliced->SetSprite(CornerSprite());
    sliced->SetType(ImageType::Sliced);
    Draw();
    // Screen box: x 120..420, y 650..710 (centre 270, 680). Corners are 5 px (10 units at 0.5).
    EXPECT_EQ(At(122, 652), kRed);
    EXPECT_EQ(At(417, 707), kRed);
    EXPECT_EQ(At(128, 652), kGreen);  // past the corner along the edge
    EXPECT_EQ(At(270, 680), kGreen);

    Image* gauge = Solid("gauge", canvas, {0, -400}, {600, 40}, {0, 1, 0, 1});  // x 120..420, y 270..290
    gauge->SetType(ImageType::Filled);
    gauge->SetFillAmount(0.25f);
    Draw();
    EXPECT_EQ(At(150, 280), kGreen);
    EXPECT_EQ(At(200, 280), kBlack);  // past a quarter (195)
}

TEST_F(UiDrawFixture, EdgesLandOnWholePixels) {
    // 101 x 51 units at scale 0.5 from an odd position: 50.5 x 25.5 px, snapped, never half-blended.
    Solid("odd", canvas, {33, -17}, {101, 51}, {1, 0, 0, 1});
    Draw();
    for (int x = 270 - 40; x < 270 + 60; ++x) {
        const Rgb c = At(x, 480 - 8);
        EXPECT_TRUE(c == kRed || c == kBlack) << x << ": " << c;
    }
}

TEST_F(UiDrawFixture, TextDrawsInsideItsBox) {
    auto* t = Element("label", canvas, {0, 0}, {480, 100})->gameObject().AddComponent<Text>();
    t->SetText("WWWW 수박");
    t->SetFontSize(60);
    t->SetColor({1, 1, 1, 1});
    t->SetAlignment(TextAnchor::MiddleCenter);
    Draw();
    // Box on screen: x 150..390, y 455..505. Something is drawn inside, nothing outside.
    int inside = 0, outside = 0;
    for (int y = 400; y < 560; ++y)
        for (int x = 100; x < 440; ++x) {
            const bool lit = !(At(x, y) == kBlack);
            const bool in = x >= 150 && x < 390 && y >= 455 && y < 505;
            (in ? inside : outside) += lit;
        }
    EXPECT_GT(inside, 200);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(pass.stats().drawCalls, 0);
}

// A score that grows in a tween passes through a size a frame, each with glyph images of its own:
// the pages they fill start afresh after a few instead of piling up for the rest of the session.
TEST_F(UiDrawFixture, TextGrowingThroughManySizesKeepsFewGlyphPages) {
    auto* t = Element("score", canvas, {0, 0}, {1000, 400})->gameObject().AddComponent<Text>();
    t->SetText("0123456789ABCDEFGHIJ");
    t->SetColor({1, 1, 1, 1});
    size_t most = 0;
    for (int size = 100; size <= 800; size += 4) {
        t->SetFontSize(size);
        Draw();
        most = std::max(most, FontLibrary::Get().pages().size());
    }
    EXPECT_LE(most, 4u) << "glyph pages alive at once while the text grew";
    EXPECT_GT(pass.stats().drawCalls, 0);
}

// Each size such a tween passes through is a face of its own (and an outlined text two): only the
// most recently used keep their font open, and a face whose font was closed draws as it did before.
TEST_F(UiDrawFixture, TextGrowingThroughManySizesKeepsFewFontsOpen) {
    auto* t = Element("score", canvas, {0, 0}, {1000, 400})->gameObject().AddComponent<Text>();
    t->SetText("Best 1234 수박");  // the Hangul comes from a fallback face of each size
    t->SetColor({1, 1, 1, 1});
    t->SetStyleIndex(static_cast<int>(TextStyle::Outlined));
    t->SetOutlineColor({1, 0, 0, 1});
    t->SetOutlineWidth(3);
    t->SetFontSize(60);
    Draw();
    const std::vector<uint8_t> first(static_cast<const uint8_t*>(surface->pixels),
                                     static_cast<const uint8_t*>(surface->pixels) + surface->pitch * 960);
    size_t most = 0;
    for (int size = 61; size <= 160; ++size) {
        t->SetFontSize(size);
        Draw();
        most = std::max(most, FontLibrary::Get().openFaceCount());
    }
    EXPECT_LE(most, FontFace::kOpenFaces) << "faces with their font open while the text grew";
    EXPECT_GE(FontLibrary::Get().faceCount(), 100u);
    FontLibrary::Get().TrimGlyphs(0);  // every glyph image is made again, from the fonts reopened
    t->SetFontSize(60);
    Draw();
    const auto* again = static_cast<const uint8_t*>(surface->pixels);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), again)) << "the text drawn again at its first size";
}

}  // namespace
}  // namespace uitest
