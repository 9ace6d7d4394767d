/*
 * Checks how an image description is turned into textured rectangles, with no canvas or frames
 * involved. The first test runs a table of inputs through BuildImageQuads and compares each quad's
 * position and texture rectangle with values worked out by hand. The second takes sliced images of
 * awkward sizes and checks a general property instead: the pieces stay inside the box and their
 * areas add up to it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/ui/Image.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

struct GeometryCase {
    const char* name;
    ImageGeometryInput in;
    // Compared index by index, so the order of the quads matters as well as their values. Texture
    // coordinates are fractions of the sprite, from 0 to 1.
    std::vector<ImageQuad> want;
};

// Sets what most cases need. Fill, aspect and pivot settings keep their defaults unless a case
// changes them on `c.in` before it is stored.
ImageGeometryInput Input(ImageType type, Rect rect, Vector2 sprite = {0, 0}, Border border = {}) {
    ImageGeometryInput in;
    in.type = type;
    in.rect = rect;
    in.spriteSize = sprite;
    in.border = border;
    return in;
}

TEST(UiImageGeometryTest, QuadsForEachKind) {
    std::vector<GeometryCase> cases;
    cases.push_back(
        {"simple", Input(ImageType::Simple, {-50, -20, 100, 40}), {{{-50, -20, 100, 40}, {0, 0, 1, 1}}}});
    {
        // A 40 x 40 sprite with 10-unit corners on a 100 x 60 box: corners stay 10, the centre stretches.
        GeometryCase c{
            "nine-slice", Input(ImageType::Sliced, {0, 0, 100, 60}, {40, 40}, {10, 10, 10, 10}), {}};
        // A 10-unit corner is 10 / 40 = 0.25 of the sprite. `us` serves both axes because the
        // sprite is square and its borders are equal.
        const float xs[] = {0, 10, 90, 100}, ys[] = {0, 10, 50, 60}, us[] = {0, 0.25f, 0.75f, 1};
        // Quads are expected row by row from the lowest y, and from left to right within a row.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                c.want.push_back({RectMinMax(xs[col], ys[row], xs[col + 1], ys[row + 1]),
                                  RectMinMax(us[col], us[row], us[col + 1], us[row + 1])});
        cases.push_back(c);
    }
    {
        // Corners larger than the box squeeze together instead of crossing: 30 + 10 over 20 units.
        GeometryCase c{"nine-slice narrower than its corners",
                       Input(ImageType::Sliced, {0, 0, 20, 100}, {40, 100}, {30, 0, 10, 0}),
                       {}};
        // The borders need 40 units and get 20, so both are halved to 15 and 5 while still showing
        // their full share of the sprite, 0.75 and 0.25. The centre and the top and bottom rows
        // have no size left and produce no quads.
        c.want = {{RectMinMax(0, 0, 15, 100), RectMinMax(0, 0, 0.75f, 1)},
                  {RectMinMax(15, 0, 20, 100), RectMinMax(0.75f, 0, 1, 1)}};
        cases.push_back(c);
    }
    {
        GeometryCase c{"nine-slice without its centre",
                       Input(ImageType::Sliced, {0, 0, 100, 60}, {40, 40}, {10, 10, 10, 10}),
                       {}};
        // Leaves the eight border pieces out of nine.
        c.in.fillCenter = false;
        cases.push_back(c);  // checked by count below
    }
    {
        GeometryCase c{"fill 0.3 from the left",
                       Input(ImageType::Filled, {0, 0, 200, 50}),
                       {{{0, 0, 60, 50}, {0, 0, 0.3f, 1}}}};
        // 0.3 of 200 units is 60. The texture is cut at 0.3 too, so the picture is revealed and
        // not squashed.
        c.in.fillAmount = 0.3f;
        cases.push_back(c);
    }
    {
        GeometryCase c{"fill 0.25 from the right",
                       Input(ImageType::Filled, {0, 0, 200, 50}),
                       {{{150, 0, 50, 50}, {0.75f, 0, 0.25f, 1}}}};
        c.in.fillAmount = 0.25f;
        // The filled part now hangs on the right edge: 50 units wide, starting at 200 - 50 = 150,
        // with the texture starting at 0.75 to match.
        c.in.fillOrigin = FillOrigin::RightOrTop;
        cases.push_back(c);
    }
    {
        GeometryCase c{"fill 0.5 upwards",
                       Input(ImageType::Filled, {0, 0, 20, 100}),
                       {{{0, 0, 20, 50}, {0, 0, 1, 0.5f}}}};
        c.in.fillAmount = 0.5f;
        c.in.fillMethod = FillMethod::Vertical;
        cases.push_back(c);
    }
    {
        GeometryCase c{"fill 0 draws nothing", Input(ImageType::Filled, {0, 0, 200, 50}), {}};
        // The expected list is empty: a quad of zero width would fail this case.
        c.in.fillAmount = 0;
        cases.push_back(c);
    }
    {
        GeometryCase c{"fill above 1 is full",
                       Input(ImageType::Filled, {0, 0, 200, 50}),
                       {{{0, 0, 200, 50}, {0, 0, 1, 1}}}};
        // The amount is limited to 1, so neither the position nor the texture runs past the full
        // rectangle.
        c.in.fillAmount = 7;
        cases.push_back(c);
    }
    {
        // A sliced gauge at half: the sliced shape shrinks to 100 units and keeps both rounded ends.
        GeometryCase c{
            "sliced fill 0.5", Input(ImageType::Filled, {0, 0, 200, 40}, {40, 40}, {20, 0, 20, 0}), {}};
        c.in.fillAmount = 0.5f;
        // The two 20-unit ends use up the whole 40-unit sprite, so the centre takes its texture
        // from the single line at 0.5. It is still drawn, since its place on screen is 60 units
        // wide; just pieces without screen size are dropped.
        c.want = {{RectMinMax(0, 0, 20, 40), RectMinMax(0, 0, 0.5f, 1)},
                  {RectMinMax(20, 0, 80, 40), RectMinMax(0.5f, 0, 0.5f, 1)},
                  {RectMinMax(80, 0, 100, 40), RectMinMax(0.5f, 0, 1, 1)}};
        cases.push_back(c);
    }
    {
        // A wide sprite kept in proportion inside a square, placed by the pivot (bottom here).
        GeometryCase c{"preserve aspect",
                       Input(ImageType::Simple, {0, 0, 100, 100}, {200, 100}),
                       {{{0, 0, 100, 50}, {0, 0, 1, 1}}}};
        // The sprite is twice as wide as high, so at a width of 100 it is 50 high. With the pivot
        // at y = 0 the 50 spare units stay above it.
        c.in.preserveAspect = true;
        c.in.pivot = {0.5f, 0};
        cases.push_back(c);
    }
    cases.push_back({"empty rectangle", Input(ImageType::Simple, {0, 0, 0, 40}), {}});

    for (const auto& c : cases) {
        const std::vector<ImageQuad> got = BuildImageQuads(c.in);
        // This case is found by its name, so the text must match the one given above. Otherwise
        // its empty list would be compared and fail.
        if (std::string(c.name) == "nine-slice without its centre") {
            EXPECT_EQ(got.size(), 8u) << c.name;
            continue;
        }
        // Has to stop the test on a mismatch, because the loop below indexes both lists by the
        // same counter.
        ASSERT_EQ(got.size(), c.want.size()) << c.name;
        for (size_t i = 0; i < got.size(); ++i) {
            const auto& g = got[i].position;
            const auto& w = c.want[i].position;
            EXPECT_NEAR(g.x, w.x, 1e-4f) << c.name << " quad " << i;
            EXPECT_NEAR(g.y, w.y, 1e-4f) << c.name << " quad " << i;
            EXPECT_NEAR(g.width, w.width, 1e-4f) << c.name << " quad " << i;
            EXPECT_NEAR(g.height, w.height, 1e-4f) << c.name << " quad " << i;
            EXPECT_NEAR(got[i].uv.x, c.want[i].uv.x, 1e-4f) << c.name << " uv " << i;
            EXPECT_NEAR(got[i].uv.y, c.want[i].uv.y, 1e-4f) << c.name << " uv " << i;
            EXPECT_NEAR(got[i].uv.width, c.want[i].uv.width, 1e-4f) << c.name << " uv " << i;
            EXPECT_NEAR(got[i].uv.height, c.want[i].uv.height, 1e-4f) << c.name << " uv " << i;
        }
    }
}

TEST(UiImageGeometryTest, SlicesTileTheRectangleWithoutGapsOrOverlaps) {
    // Whatever the sizes, the quads of a sliced image cover exactly its rectangle.
    const float sizes[][2] = {{100, 60}, {20, 20}, {7, 300}, {1000, 3}};
    for (const auto& s : sizes) {
        // Opposite borders add up to 28 on both axes, so widths of 20 and 7 and a height of 3
        // force the corners to squeeze. The offset of (5, -5) exposes code that assumes a box
        // starting at zero.
        ImageGeometryInput in = Input(ImageType::Sliced, {5, -5, s[0], s[1]}, {64, 64}, {12, 20, 16, 8});
        float area = 0;
        for (const auto& q : BuildImageQuads(in)) {
            EXPECT_GE(q.position.xMin(), in.rect.xMin() - 1e-4f);
            EXPECT_LE(q.position.xMax(), in.rect.xMax() + 1e-4f);
            EXPECT_GE(q.position.yMin(), in.rect.yMin() - 1e-4f);
            EXPECT_LE(q.position.yMax(), in.rect.yMax() + 1e-4f);
            // A gap would make the sum too small and an overlap too large, while the four checks
            // above keep pieces from spilling outside.
            area += q.position.width * q.position.height;
        }
        // The tolerance grows with the box: for 100 x 60 it is 0.6.
        EXPECT_NEAR(area, s[0] * s[1], s[0] * s[1] * 1e-4f) << s[0] << "x" << s[1];
    }
}

}  // namespace
