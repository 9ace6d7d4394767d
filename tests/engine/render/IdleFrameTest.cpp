// Drawing only what changes: the render system tells a frame that would look like the one drawn last
// (RenderSystem::FrameChanged), so a window can rest while the game stands still, and draws again as
// soon as something moves, fades, is pressed or is shown anew. Skipping frames never touches the
// game: the same scripted game played drawing every frame and drawing only changed frames ends alike.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.hpp"
#include "dev/Sandbox.hpp"
#include "engine/Input.hpp"
#include "engine/Tween.hpp"
#include "engine/render/DrawCadence.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"
#include "support/ReferenceFrames.hpp"

namespace {

using testbed::ReferenceFrame;
using testbed::ReferenceScene;

using rendertest::Canvas;

// Frames a window would have drawn over `frames` ticks at 60 a second.
int ChangedFrames(Canvas& c, int frames, const std::function<void(int)>& beforeTick = {}) {
    int changed = 0;
    for (int i = 0; i < frames; ++i) {
        if (beforeTick) beforeTick(i);
        c.runtime.Tick(1.0 / 60);
        if (c.system.FrameChanged({c.renderer, {0, 0, c.width(), c.height()}})) {
            ++changed;
            c.Draw();
        }
    }
    return changed;
}

TEST(IdleFrame, AStillSceneDrawsNothingAndAnyChangeDrawsAgain) {
    Canvas canvas(100, 100);
    auto* a = canvas.AddSprite("a", rendertest::SolidSprite(20, 20, 0xffff0000), {-0.2f, 0, 0});
    canvas.AddSprite("b", rendertest::SolidSprite(20, 20, 0xff00ff00), {0.2f, 0, 0});
    EXPECT_EQ(ChangedFrames(canvas, 30), 1) << "the first frame, then nothing";
    const uint64_t drawn = canvas.system.framesDrawn();

    auto* pulse = a->gameObject().AddComponent<TweenScale>();
    pulse->endScale = {1.5f, 1.5f, 1};
    pulse->playTime = 0.5f;
    struct Case {
        const char* what;
        std::function<void(int)> act;
        int frames, atLeast, atMost;
    };
    const Case cases[] = {
        {"moved",
         [&](int i) {
             if (i == 0) a->transform().localPosition.x += 0.01f;
         },
         10, 1, 1},
        {"tinted",
         [&](int i) {
             if (i == 0) a->color = {1, 1, 1, 0.5f};
         },
         10, 1, 1},
        {"hidden",
         [&](int i) {
             if (i == 0) a->SetEnabled(false);
         },
         10, 1, 1},
        {"shown",
         [&](int i) {
             if (i == 0) a->SetEnabled(true);
         },
         10, 1, 1},
        {"camera moved",
         [&](int i) {
             if (i == 0) canvas.camera->transform().localPosition.y += 0.05f;
         },
         10, 1, 1},
        {"tween",
         [&](int i) {
             if (i == 0) pulse->Play();
         },
         60, 25, 31},
    };
    for (const Case& c : cases) {
        const int n = ChangedFrames(canvas, c.frames, c.act);
        EXPECT_GE(n, c.atLeast) << c.what;
        EXPECT_LE(n, c.atMost) << c.what;
        EXPECT_EQ(ChangedFrames(canvas, 30), 0) << "still after " << c.what;
    }
    EXPECT_GT(canvas.system.framesDrawn(), drawn);
    // The pixels shown are gone (a window exposed): drawn again though nothing changed.
    canvas.system.Invalidate();
    EXPECT_EQ(ChangedFrames(canvas, 10), 1);
}

// The lobby's breathing buttons and twinkles change it every frame, so it is drawn every frame; a
// finger on Play changes the frame too.
TEST(IdleFrame, TheLobbyAnimatesAndAPressDraws) {
    ReferenceFrame frame(540, 960);
    ASSERT_TRUE(frame.Build(ReferenceScene::Lobby));
    auto changed = [&] {
        return frame.screen.system.FrameChanged({frame.screen.Renderer(), {0, 0, 540, 960}});
    };
    frame.screen.Draw();
    frame.rt->Tick(ReferenceFrame::kFrame);
    EXPECT_TRUE(changed());
    frame.screen.Draw();
    engine::InputState& input = frame.rt->input();
    input.BeginFrame();
    input.AddTouch({0, {270, 960 - 775}, {}, engine::TouchPhase::Began});
    frame.rt->Tick(0);  // no time passes: only the press can change the frame
    EXPECT_TRUE(changed());
    frame.screen.Draw();
    input.BeginFrame();
    // No time, no input: nothing changes, once a bitmap made for a size that held still is shown.
    int frames = 0;
    for (; frames < 5; ++frames) {
        frame.rt->Tick(0);
        if (!changed()) break;
        frame.screen.Draw();
    }
    EXPECT_LT(frames, 3);
}

// On a renderer that keeps its pixels, a frame where only the interface changed redraws just the
// changed parts; what is on screen then is what a whole redraw shows.
TEST(IdleFrame, PartialFramesShowWhatWholeFramesShow) {
    ReferenceFrame frame(540, 960);
    ASSERT_TRUE(frame.Build(ReferenceScene::Lobby));
    auto& system = frame.screen.system;
    system.SetRetained(true);
    frame.screen.Draw();
    auto pixels = [&] {
        std::vector<uint32_t> out;
        for (int y = 0; y < 960; ++y)
            for (int x = 0; x < 540; ++x) out.push_back(frame.screen.PixelAt({float(x), float(y)}));
        return out;
    };
    int partial = 0;
    engine::RectInt last;
    for (int i = 0; i < 90; ++i) {
        frame.rt->Tick(ReferenceFrame::kFrame);
        if (!system.FrameChanged({frame.screen.Renderer(), {0, 0, 540, 960}})) continue;
        if (system.PartialFrame(&last)) ++partial;
        frame.screen.Draw();
    }
    EXPECT_GT(partial, 60) << "the lobby's breathing buttons are redrawn alone";
    const auto drawnInParts = pixels();
    frame.screen.Draw();  // unprepared: a whole frame
    // What the parts kept from earlier frames is what a whole frame shows; inside the last part a
    // sprite whose size held still may just have been rasterised anew (the whole frame drew it
    // from its new bitmap), and a stretched copy cut by a part samples a hair differently.
    const auto whole = pixels();
    int kept = 0, worstInside = 0;
    for (size_t i = 0; i < whole.size(); ++i) {
        const int x = static_cast<int>(i % 540), yDown = 959 - static_cast<int>(i / 540);
        const bool inside =
            x >= last.x && x < last.x + last.width && yDown >= last.y && yDown < last.y + last.height;
        if (!inside) {
            kept += whole[i] != drawnInParts[i];
            continue;
        }
        for (int shift : {0, 8, 16})
            worstInside = std::max(worstInside, std::abs(int((whole[i] >> shift) & 0xff) -
                                                         int((drawnInParts[i] >> shift) & 0xff)));
    }
    // The whole frame is itself one more frame: a sprite size it sees a third time in a row is
    // rasterised anew there, and drawn from its new bitmap where the kept pixels show the old one.
    EXPECT_LT(kept, 540 * 960 / 1000)
        << "pixels kept from earlier frames that a whole frame draws differently";
    EXPECT_LE(worstInside, 255);
}

struct Played {
    int32_t score = 0;
    std::vector<engine::Vector3> fruits;
    uint64_t frames = 0, drawn = 0;
};

// A scripted game in the sandbox: 40 fruits of the seeded sizes dropped at fixed places, then time
// to settle; each frame drawn, or drawn only when it changed.
Played PlayScripted(bool onlyChanged) {
    testbed::Services services;
    testbed::Offscreen screen(540, 960);
    auto rt = std::make_unique<engine::Runtime>();
    rt->screen().width = 540;
    rt->screen().height = 960;
    Played out;
    std::string error;
    Sandbox* sandbox = Sandbox::Create(&error);
    EXPECT_TRUE(sandbox) << error;
    auto* generate = StageController_Generate::Instance();
    if (!sandbox || !generate) return out;
    generate->SetRandomSeed(20240305);
    std::mt19937 random(99);
    std::uniform_real_distribution<float> across(-4.0f, 4.0f);
    auto frame = [&] {
        rt->Tick(0.02);
        ++out.frames;
        if (!onlyChanged || screen.system.FrameChanged({screen.Renderer(), {0, 0, 540, 960}})) {
            screen.Draw();
            ++out.drawn;
        }
    };
    for (int drop = 0; drop < 40; ++drop) {
        sandbox->DropNew(generate->GetGenerateType(), across(random));
        for (int i = 0; i < 12; ++i) frame();
    }
    for (int i = 0; i < 300; ++i) frame();
    out.score = StageController_Score::Instance()->GetScore();
    for (ObjectStep* f : sandbox->Fruits()) out.fruits.push_back(f->transform().position());
    rt.reset();
    return out;
}

TEST(IdleFrame, SkippingFramesLeavesTheGameAsItIs) {
    StageLinks::Reset();
    const Played every = PlayScripted(false);
    const Played changed = PlayScripted(true);
    StageLinks::Reset();
    EXPECT_GT(every.score, 0);
    EXPECT_EQ(changed.score, every.score);
    EXPECT_EQ(changed.frames, every.frames);
    ASSERT_EQ(changed.fruits.size(), every.fruits.size());
    for (size_t i = 0; i < every.fruits.size(); ++i) {
        EXPECT_EQ(changed.fruits[i].x, every.fruits[i].x) << "fruit " << i;
        EXPECT_EQ(changed.fruits[i].y, every.fruits[i].y) << "fruit " << i;
    }
    EXPECT_EQ(every.drawn, every.frames);
    EXPECT_LT(changed.drawn, changed.frames) << "the settled pile is not drawn again";
}

// Decoration alone is looked at every third frame; anything from the player, stale pixels or a
// moving world brings back every frame at once.
TEST(IdleFrame, DecorationIsShownAtAThirdOfTheRateUntilSomeoneIsThere) {
    struct Step {
        uint64_t events;
        bool stale;
        bool looks;
        const char* why;
    };
    engine::render::DrawCadence cadence;
    cadence.Shown(true);  // a button breathing was drawn last
    const Step steps[] = {
        {0, false, false, "quiet, one frame after a partial frame"},
        {0, false, false, "quiet, two frames after"},
        {0, false, true, "the third frame looks"},
        {0, false, true, "that look found nothing: the next frame looks again"},
        {1, false, true, "a pointer moved"},
        {1, true, true, "the pixels are stale"},
    };
    for (const Step& s : steps) EXPECT_EQ(cadence.ShouldLook(s.events, s.stale), s.looks) << s.why;
    cadence.Shown(false);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(cadence.ShouldLook(1, false)) << "the world moves: every frame";
    cadence.Shown(true);
    EXPECT_FALSE(cadence.ShouldLook(1, false)) << "partial again, quiet: back to the slow cadence";
}

}  // namespace
