// The lobby and a game with a full box, drawn at both window sizes, against stored pictures of the
// same frames (whole-image PSNR of at least 40 dB): drawing may get cheaper, but what the player sees
// must stay the same.
//
// reference/before/ holds the frames as the renderer drew them when every sprite went out as two
// triangles sampling a larger bitmap; since sprites are copied from bitmaps made at their drawn size
// the edges fall up to half a pixel differently (and the old 1080 x 1920 lobby showed a wrong part of
// the kitchen at its right edge), so against those only a broken frame (a sprite missing or wrong)
// is caught.
//
// VDD_WRITE_REFERENCE=<folder> writes the frames there instead of comparing (to make new pictures
// after a deliberate change of the art).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BuildInfo.hpp"
#include "support/ReferenceFrames.hpp"

namespace {

struct Case {
    const char* name;
    testbed::ReferenceScene scene;
    int width, height;
};

const Case kCases[] = {
    {"lobby_540x960", testbed::ReferenceScene::Lobby, 540, 960},
    {"fullbox_540x960", testbed::ReferenceScene::FullBox, 540, 960},
    {"lobby_1080x1920", testbed::ReferenceScene::Lobby, 1080, 1920},
    {"fullbox_1080x1920", testbed::ReferenceScene::FullBox, 1080, 1920},
};

std::filesystem::path ReferenceFolder() {
    return std::filesystem::path(buildinfo::kSourceAssetDir).parent_path() / "tests/engine/render/reference";
}

SDL_Surface* LoadRgb(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return nullptr;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB24, 0);
    SDL_FreeSurface(loaded);
    return rgb;
}

// Peak signal to noise over every channel of every pixel; infinity for identical pictures.
double Psnr(const SDL_Surface* a, const SDL_Surface* b) {
    double sum = 0;
    for (int y = 0; y < a->h; ++y) {
        const auto* ra = static_cast<const uint8_t*>(a->pixels) + static_cast<size_t>(y) * a->pitch;
        const auto* rb = static_cast<const uint8_t*>(b->pixels) + static_cast<size_t>(y) * b->pitch;
        for (int x = 0; x < a->w * 3; ++x) {
            const double d = double(ra[x]) - double(rb[x]);
            sum += d * d;
        }
    }
    const double mse = sum / (double(a->w) * a->h * 3);
    return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class ReferenceFrameTest : public ::testing::TestWithParam<Case> {};

TEST_P(ReferenceFrameTest, MatchesTheStoredPicture) {
    const Case& c = GetParam();
    testbed::ReferenceFrame frame(c.width, c.height);
    ASSERT_TRUE(frame.Build(c.scene));
    frame.screen.Draw();
    const char* write = std::getenv("VDD_WRITE_REFERENCE");
    if (write && *write) {
        std::filesystem::create_directories(write);
        ASSERT_TRUE(frame.screen.system.SaveScreenshot(std::string(write) + "/" + c.name + ".png"));
        return;
    }
    const std::string drawn = (std::filesystem::temp_directory_path() /
                               ("vdd-reference-" + std::to_string(::getpid()) + "-" + c.name + ".png"))
                                  .string();
    ASSERT_TRUE(frame.screen.system.SaveScreenshot(drawn));
    SDL_Surface* got = LoadRgb(drawn);
    std::filesystem::remove(drawn);
    ASSERT_TRUE(got) << IMG_GetError();
    struct Against {
        std::filesystem::path file;
        double floor;
    };
    const Against against[] = {{ReferenceFolder() / (std::string(c.name) + ".png"), 40.0},
                               {ReferenceFolder() / "before" / (std::string(c.name) + ".png"), 25.0}};
    for (const Against& a : against) {
        SDL_Surface* want = LoadRgb(a.file.string());
        ASSERT_TRUE(want) << a.file << ": " << IMG_GetError();
        EXPECT_EQ(got->w, want->w);
        EXPECT_EQ(got->h, want->h);
        if (got->w == want->w && got->h == want->h) {
            const double psnr = Psnr(got, want);
            std::printf("%s against %s: PSNR %.2f dB\n", c.name, a.file.parent_path().filename().c_str(),
                        psnr);
            EXPECT_GE(psnr, a.floor) << a.file;
        }
        SDL_FreeSurface(want);
    }
    SDL_FreeSurface(got);
}

INSTANTIATE_TEST_SUITE_P(Frames, ReferenceFrameTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
