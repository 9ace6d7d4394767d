// Lines, particles on screen, passes after the cameras, screenshots of the view, and the rendering
// components as templates describe them.
#include <SDL_image.h>
#include <gtest/gtest.h>

#include "RenderTestSupport.hpp"
#include "engine/Template.hpp"
#include "engine/render/Animation.hpp"
#include "engine/render/LineRenderer.hpp"
#include "engine/render/ParticleSystem.hpp"

using namespace engine;
using rendertest::Canvas;
using rendertest::Near;
using rendertest::Rgba;

namespace {

// Draws small scenes on a Canvas and reads single pixels back to check lines, particles, passes
// and screenshots; the last test builds components from a JSON template and compares fields
// without drawing. A test makes its Canvas or Runtime first, then the objects, sets their fields,
// draws and probes. On the 100 x 100 canvas one unit is 100 pixels and the origin is the centre,
// with world y going up and pixel rows going down: the point (0.3, 0.1) is column 80, row 40.
const Rgba kBlack{0, 0, 0, 255}, kGreen{0, 255, 0, 255};

TEST(LineRendererTest, DrawsABandBetweenItsPoints) {
    Canvas canvas(100, 100);
    auto* line = GameObject::Create("aim")->AddComponent<LineRenderer>();
    line->positions = {{-0.3f, 0.1f, 0}, {0.3f, 0.1f, 0}};  // 60 px long, 10 px above the centre
    line->SetWidth(0.06f);
    line->SetColor({0, 1, 0, 1});
    canvas.Draw();
    // The band covers columns 20 to 80 and, being 6 px wide, rows 37 to 43; 22 and 78 lie just
    // inside its ends.
    for (int x : {22, 50, 78}) EXPECT_TRUE(Near(canvas.At(x, 40), kGreen, 0)) << "along the line at " << x;
    // Above, below, and beyond each end, so a band too wide or too long is caught as well as a
    // misplaced one.
    for (auto [x, y] : {std::pair{50, 35}, {50, 45}, {15, 40}, {85, 40}})
        EXPECT_TRUE(Near(canvas.At(x, y), kBlack, 0)) << "off the line at " << x << "," << y;

    // A corner: down to the centre and back up; the join stays closed.
    line->positions = {{-0.3f, 0.3f, 0}, {0, 0, 0}, {0.3f, 0.3f, 0}};
    canvas.Draw();
    // The points are now pixels (20,20), (50,50) and (80,20). With a half width of 3 px the mitre
    // reaches 3 * 1.41 = 4.2 px below the corner; two bands merely cut square at the corner would
    // leave row 52 black.
    EXPECT_TRUE(Near(canvas.At(50, 50), kGreen, 0));
    EXPECT_TRUE(Near(canvas.At(50, 52), kGreen, 0)) << "mitred tip below the corner point";
    EXPECT_TRUE(Near(canvas.At(35, 35), kGreen, 0));

    // Local points move with the object.
    line->positions = {{-0.3f, 0, 0}, {0.3f, 0, 0}};
    line->useWorldSpace = false;
    line->transform().localPosition = {0, -0.2f, 0};
    canvas.Draw();
    // y = -0.2 is row 70. Row 50 is where the same points would show if they were still taken as
    // world positions.
    EXPECT_TRUE(Near(canvas.At(50, 70), kGreen, 0));
    EXPECT_TRUE(Near(canvas.At(50, 50), kBlack, 0));
}

TEST(LineRendererTest, DashesLeaveGaps) {
    Canvas canvas(100, 100);
    auto* line = GameObject::Create("aim")->AddComponent<LineRenderer>();
    line->positions = {{-0.4f, 0, 0}, {0.4f, 0, 0}};
    line->SetWidth(0.04f);
    line->SetColor({0, 1, 0, 1});
    line->dashLength = 0.1f;  // 10 px dash, 10 px gap, from x = 10
    line->gapLength = 0.1f;
    canvas.Draw();
    for (int x : {15, 35, 55, 75}) EXPECT_TRUE(Near(canvas.At(x, 50), kGreen, 0)) << "dash at " << x;
    for (int x : {25, 45, 65, 85}) EXPECT_TRUE(Near(canvas.At(x, 50), kBlack, 0)) << "gap at " << x;
    // The 80 px line holds four periods of 20 px, one quad for each dash; the last gap runs from
    // 80 to the end at 90 and puts out nothing.
    EXPECT_EQ(canvas.system.stats().quads, 4);
}

TEST(ParticleDrawTest, ParticlesShowWhereTheyAreAndFade) {
    Canvas canvas(100, 100);
    auto* ps = GameObject::Create("pop")->AddComponent<ParticleSystem>();
    // The system starts playing with its defaults when it is added; clearing it here leaves just
    // the one particle of the burst set up below.
    ps->Stop(true);
    ps->burstCount = 1;
    ps->startSpeed = {0, 0};
    ps->startSize = {0.2f, 0.2f};
    ps->startColor = {0, 1, 0, 1};
    ps->startLifetime = 1;
    ps->Play();
    canvas.Draw();
    EXPECT_TRUE(Near(canvas.Center(), kGreen, 0));
    // The particle is 20 px across, rows 40 to 60, so row 38 is just outside it.
    EXPECT_TRUE(Near(canvas.At(50, 38), kBlack, 0));
    canvas.runtime.Tick(0.25);
    canvas.runtime.Tick(0.25);
    canvas.Draw();
    // At 0.5 s of a 1 s life alpha is 0.5, and 255 * 0.5 over black rounds to 128. No end colour
    // is set here, so the fade is the default.
    EXPECT_TRUE(Near(canvas.Center(), {0, 128, 0, 255})) << "half way through its life, half faded";
}

// Paints with plain SDL calls, as any pass may, and counts its calls so the test can tell a
// doubled or removed pass from the pixels alone.
struct FillPass : render::IRenderPass {
    void Render(const render::RenderContext& ctx) override {
        ++calls;
        SDL_SetRenderDrawColor(ctx.renderer, 255, 255, 0, 255);
        const SDL_Rect r{0, 0, 10, 10};  // relative to the view
        SDL_RenderFillRect(ctx.renderer, &r);
    }
    int calls = 0;
};

TEST(RenderSystemTest, PassesDrawAfterTheCamerasInsideTheView) {
    Canvas canvas(60, 100);
    FillPass pass;
    canvas.system.AddPass(&pass);
    canvas.system.AddPass(&pass);  // once only
    // A view smaller than the output, offset inside it.
    canvas.runtime.screen().width = 40;
    canvas.runtime.screen().height = 60;
    canvas.camera->backgroundColor = {0, 0, 1, 1};
    // The view covers columns 10 to 49 and rows 20 to 79 of the 60 x 100 output, and the runtime's
    // screen has the view's size, not the output's.
    canvas.system.Render({canvas.renderer, {10, 20, 40, 60}});
    // SDL may hold draw calls back in a batch; they have to reach the target before its pixels are
    // read.
    SDL_RenderFlush(canvas.renderer);
    EXPECT_EQ(pass.calls, 1);
    EXPECT_TRUE(Near(canvas.At(12, 22), {255, 255, 0, 255}, 0)) << "the pass, on top, at the view's corner";
    EXPECT_TRUE(Near(canvas.At(30, 50), {0, 0, 255, 255}, 0)) << "the camera's clear";
    // Alpha 0 tells pixels never painted from ones cleared to opaque black, so a camera clearing
    // the whole output would fail here.
    EXPECT_TRUE(Near(canvas.At(5, 50), {0, 0, 0, 0}, 0)) << "outside the view: untouched";
    EXPECT_TRUE(Near(canvas.At(30, 85), {0, 0, 0, 0}, 0));

    // The pass is a local declared after the canvas and so dies before it; taking it out keeps the
    // system from being left with its address.
    canvas.system.RemovePass(&pass);
    canvas.system.Render({canvas.renderer, {10, 20, 40, 60}});
    EXPECT_EQ(pass.calls, 1);
}

TEST(RenderSystemTest, ScreenshotSavesTheViewAsPng) {
    rendertest::TempAssets folder;
    Canvas canvas(60, 100);
    canvas.runtime.screen().width = 40;
    canvas.runtime.screen().height = 60;
    canvas.camera->backgroundColor = {0, 0, 1, 1};
    // Half the view's height in units: 60 px show 0.6 units, which keeps the scale at 100 px a
    // unit.
    canvas.camera->orthographicSize = 0.3f;
    canvas.AddSprite("dot", rendertest::SolidSprite(10, 10, 0xffff0000));
    EXPECT_FALSE(canvas.system.SaveScreenshot(folder.Path("early.png"))) << "nothing drawn yet";
    canvas.system.Render({canvas.renderer, {10, 20, 40, 60}});
    const std::string path = folder.Path("shot.png");
    // The free function is given no system, only a path; the other two calls go through the
    // canvas's own system.
    ASSERT_TRUE(render::SaveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    // The loader picks its own pixel format; in this one each pixel reads as 0xAARRGGBB, whatever
    // the file held.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_TRUE(argb);
    EXPECT_EQ(argb->w, 40);
    EXPECT_EQ(argb->h, 60);
    auto at = [&](int x, int y) {
        // The pitch counts bytes and may be more than width * 4, so the row is found on a byte
        // pointer before the cast to whole pixels.
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) +
                                                 y * argb->pitch)[x];
    };
    EXPECT_EQ(at(20, 30), 0xffff0000u) << "the dot in the middle of the view";
    EXPECT_EQ(at(1, 1), 0xff0000ffu);
    SDL_FreeSurface(argb);
    EXPECT_FALSE(canvas.system.SaveScreenshot(folder.Path("no/such/folder/shot.png")));
}

TEST(RenderTemplateTest, ComponentsReadTheirFields) {
    Runtime rt;
    // Templates name component types as strings, so the types have to be registered before one is
    // used.
    render::RegisterRenderComponents();
    auto def = TemplateLibrary::Parse(nlohmann::json::parse(R"({"name": "Root", "layer": 3, "components": [
        {"type": "Camera", "orthographicSize": 12.5, "backgroundColor": "#10203040", "depth": 2,
         "rect": [0, 0.5, 1, 0.5], "clearFlags": "Depth", "cullingMask": 8, "nearClipPlane": 1, "farClipPlane": 50},
        {"type": "LineRenderer", "positions": [[0, 0, 0], [1, 2, 0]], "startWidth": 0.2, "endWidth": 0.1,
         "startColor": "#ff0000ff", "endColor": "#0000ff80", "dashLength": 0.3, "gapLength": 0.1,
         "useWorldSpace": false, "sortingOrder": -2},
        {"type": "ParticleSystem", "burstCount": 7, "startLifetime": 0.4, "startSpeed": [1, 3], "startSize": [0.1, 0.2],
         "gravityModifier": 0.5, "simulationSpace": "World", "emissionEnabled": false, "playOnAwake": false,
         "colorOverLifetimeEnd": "#ffffff00", "randomSeed": 9, "sortingLayerName": "Default"},
        {"type": "Animation", "clips": [{"name": "Pulse", "length": 2, "wrapMode": "Loop",
            "tracks": [{"property": "localScale.x", "keys": [[0, 1], [1, 2]]}]}], "clip": "Pulse", "speed": 0.5},
        {"type": "AnimatorReceiver"}]})"),
                                      "test", nullptr);
    ASSERT_TRUE(def);
    std::string error;
    GameObject* go = TemplateLibrary::Get().Instantiate(*def, nullptr, "test", &error);
    ASSERT_TRUE(go) << error;

    auto* cam = go->GetComponent<Camera>();
    ASSERT_TRUE(cam);
    EXPECT_FLOAT_EQ(cam->orthographicSize, 12.5f);
    // Colours are written as red, green, blue, alpha: the last pair, 0x40, is 64 / 255, about
    // 0.25.
    EXPECT_NEAR(cam->backgroundColor.a, 0x40 / 255.0f, 1e-6f);
    EXPECT_EQ(cam->rect, (Rect{0, 0.5f, 1, 0.5f}));
    EXPECT_EQ(cam->clearFlags, CameraClearFlags::Depth);
    EXPECT_EQ(cam->cullingMask, 8);
    EXPECT_FLOAT_EQ(cam->farClipPlane, 50);

    auto* line = go->GetComponent<LineRenderer>();
    ASSERT_TRUE(line);
    EXPECT_EQ(line->positions.size(), 2u);
    EXPECT_FLOAT_EQ(line->dashLength, 0.3f);
    EXPECT_FALSE(line->useWorldSpace);
    EXPECT_EQ(line->sortingOrder, -2);
    EXPECT_NEAR(line->endColor.a, 128 / 255.0f, 1e-6f);

    auto* ps = go->GetComponent<ParticleSystem>();
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->burstCount, 7);
    EXPECT_EQ(ps->startSpeed, (Vector2{1, 3}));
    EXPECT_EQ(ps->simulationSpace, ParticleSystemSimulationSpace::World);
    EXPECT_FALSE(ps->emissionEnabled);
    // Holds only if the fields are set before the component wakes; set afterwards, as in the
    // particle test above, the system would already be playing.
    EXPECT_FALSE(ps->isPlaying()) << "playOnAwake off";
    EXPECT_EQ(ps->randomSeed, 9u);

    auto* anim = go->GetComponent<Animation>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(anim->GetClip("Pulse"));
    EXPECT_EQ(anim->GetClip("Pulse")->wrapMode, WrapMode::Loop);
    EXPECT_FLOAT_EQ(anim->speed, 0.5f);
    // Naming a clip has not started it at this point, with no tick run and no call to Play.
    EXPECT_FALSE(anim->isPlaying());
    EXPECT_TRUE(go->GetComponent<AnimatorReceiver>());

    std::string bad;
    auto badDef = TemplateLibrary::Parse(
        nlohmann::json::parse(R"({"components": [{"type": "Animation", "clips": ["NoSuchClip"]}]})"), "bad",
        &bad);
    // A clip given as a string refers to one by name. The unknown name may be refused while
    // parsing or while instantiating; both write to the same string, and either way the message
    // has to name the clip.
    if (badDef) {
        EXPECT_FALSE(TemplateLibrary::Get().Instantiate(*badDef, nullptr, "bad", &bad));
    }
    EXPECT_NE(bad.find("NoSuchClip"), std::string::npos) << bad;
}

}  // namespace
