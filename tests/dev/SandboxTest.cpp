// The sandbox played headless: clicks drop fruits where they land, keys switch bodies and tilt the
// box, and a screenshot of a busy container is saved for a look (VDD_SANDBOX_SHOT names the file).
#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "../stage/core/StageKit.hpp"
#include "dev/Sandbox.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderSystem.hpp"

using namespace stagekit;

namespace {

// Input reaches the sandbox through the frame-start hook: Frame stores a script, Tick runs the
// hook, and the hook hands the script the runtime's InputState before the rest of the frame sees
// it.
struct SandboxPlay : ::testing::Test {
    testbed::Services services;
    Runtime rt;
    std::function<void(InputState&)> script;  // this frame's input
    void SetUp() override {
        // StageLinks is shared state outside the fixture, so it is reset before and after each
        // test and links from one stage do not reach the next.
        StageLinks::Reset();
        rt.AddFrameStartHook([this] {
            // BeginFrame opens the new input frame first, so what the script adds belongs to this
            // tick. The script is tested because calling an empty std::function throws.
            rt.input().BeginFrame();
            if (script) script(rt.input());
        });
    }
    void TearDown() override { StageLinks::Reset(); }
    void Frame(std::function<void(InputState&)> input = {}) {
        script = std::move(input);
        rt.Tick(kFrame);
        script = {};
    }
    // A click spans two ticks, Began and then Ended at the same point and with the same touch id
    // 0.
    void Click(Vector2 screen) {
        Frame([&](InputState& in) { in.AddTouch({0, screen, {}, TouchPhase::Began}); });
        Frame([&](InputState& in) { in.AddTouch({0, screen, {}, TouchPhase::Ended}); });
    }
};

TEST_F(SandboxPlay, ClicksDropWhereClickedAndKeysSwitchAndTilt) {
    std::string error;
    Sandbox* sandbox = Sandbox::Create(&error);
    ASSERT_TRUE(sandbox) << error;
    Frame();
    Camera* camera = Camera::main();
    ASSERT_TRUE(camera);
    const Vector3 target{-1.5f, 0, 0};
    // The click point is projected from a world position, so the test holds for whatever view the
    // camera has.
    const Vector3 screen = camera->WorldToScreenPoint(target);
    Click({screen.x, screen.y});
    auto fruits = sandbox->Fruits();
    ASSERT_EQ(fruits.size(), 1u);
    EXPECT_NEAR(fruits[0]->transform().position().x, target.x, 0.05f);
    EXPECT_TRUE(fruits[0]->EnableMerge);
    // The two frames of one click must count as one drop.
    EXPECT_EQ(StageController_Generate::Instance()->m_generateCount, 1);

    // Far outside the walls: the fruit is dropped just inside.
    const Vector3 outside = camera->WorldToScreenPoint({-20, 0, 0});
    // A point this far left can project to a negative x, so it is held at 0 or more.
    Click({std::max(outside.x, 0.0f), outside.y});
    fruits = sandbox->Fruits();
    ASSERT_EQ(fruits.size(), 2u);
    // The left edge is tested, not the centre: a fruit 1 unit wide must have its centre right of
    // -3.98.
    for (ObjectStep* f : fruits) EXPECT_GT(f->transform().position().x - f->Width() * 0.5f, -4.48f);

    // Fruits already in the box must change body too, not just later ones.
    Frame([](InputState& in) { in.SetKeyDown(KeyCode::Space); });
    EXPECT_FALSE(sandbox->Is3D());
    for (ObjectStep* f : sandbox->Fruits()) EXPECT_FALSE(f->m_isRigidbody3D);
    // One press followed by 30 frames without input must leave exactly one step of tilt, on the
    // sandbox's value and on the box's own transform.
    Frame([](InputState& in) { in.SetKeyDown(KeyCode::Left); });
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FLOAT_EQ(sandbox->Tilt(), Sandbox::kTiltStep);
    const float z = sandbox->m_stage->BoxObject()->transform().localEulerAngles().z;
    EXPECT_NEAR(z, Sandbox::kTiltStep, 0.01f);
}

TEST_F(SandboxPlay, Screenshot) {
    const int w = 540, h = 960;
    // The dummy driver needs no display. SDL reads the hint while starting video, so it has to be
    // set before SDL_InitSubSystem.
    if (!getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    ASSERT_TRUE(renderer);
    rt.screen().width = w;
    rt.screen().height = h;
    {
        // This block ends the render system's life while the SDL renderer still exists.
        render::RenderSystem system;
        std::string error;
        Sandbox* sandbox = Sandbox::Create(&error);
        ASSERT_TRUE(sandbox) << error;
        // Both random sources get fixed seeds, so repeated runs drop the same fruits at the same
        // places.
        StageController_Generate::Instance()->SetRandomSeed(11);
        std::mt19937 random(5);
        std::uniform_real_distribution<float> x(-4.2f, 4.2f);
        // A game well under way: a few large fruits at the bottom, then ordinary drops.
        const StepType base[] = {StepType::Step_0256, StepType::Step_0128, StepType::Step_0064,
                                 StepType::Step_0032, StepType::Step_0512, StepType::Step_0016,
                                 StepType::Step_0064};
        const float baseX[] = {-2.9f, 0.2f, 2.9f, -0.9f, 2.6f, -3.3f, 0.9f};
        // base and baseX are paired by index. Each fruit gets 25 frames to fall before the next
        // one.
        for (int i = 0; i < 7; ++i) {
            sandbox->DropNew(base[i], baseX[i]);
            for (int f = 0; f < 25; ++f) Frame();
        }
        for (int i = 0; i < 26; ++i) {
            sandbox->DropAt(x(random));
            for (int f = 0; f < 14; ++f) Frame();
        }
        // The pile settles for 40 frames, then one more fruit gets only 6, so the picture catches
        // it in the air.
        for (int f = 0; f < 40; ++f) Frame();
        sandbox->DropAt(1.2f);  // one falling
        for (int f = 0; f < 6; ++f) Frame();
        const char* env = std::getenv("VDD_SANDBOX_SHOT");
        const std::string path =
            env && *env ? env : (std::filesystem::temp_directory_path() / "vdd_sandbox.png").string();
        system.Render({renderer, {0, 0, w, h}});  // only the last frame is looked at
        EXPECT_TRUE(system.SaveScreenshot(path));
        std::printf("[ sandbox ] %zu fruits, score %d, screenshot %s\n", sandbox->Fruits().size(),
                    StageController_Score::Instance()->GetScore(), path.c_str());
        // Objects go first, then the textures, both before the renderer is destroyed.
        rt.scene().Clear();
        system.ReleaseTextures();
    }
    // The software renderer draws into the surface, so the surface is freed after it.
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(surface);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
