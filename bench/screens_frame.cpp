// Whole frames of the game's screens, drawn: the real start scene through start-up, then one
// Runtime::Tick with the stage cameras and the interface rendered into a software renderer at the
// window's default 540 x 960 (first argument 1: 1080 x 1920); second argument 0: not drawn.
//   BM_LobbyScrollFrame: the lobby while its page strip scrolls between Shop and Rank.
//   BM_InGameFullBoxFrame: a game in play with the HUD, the box full (the pile's top near the
//   danger line) while the autoplay bot goes on dropping; frames before the box is full, and new
//   games, are not counted.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/support/TestServices.hpp"
#include "FullBox.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "engine/Template.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/ui/UIRender.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageLinks.hpp"
#include "ui/UILobbyPageController.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct DrawnGame {
    testbed::Services services;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
    engine::render::RenderSystem renderSystem;
    engine::ui::UIRenderPass uiPass;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    int width, height;
    AutoPlay* bot = nullptr;
    bool draw = true;  // off while a benchmark fast-forwards to the state it measures

    DrawnGame(int w, int h) : width(w), height(h) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        rt->screen().width = w;
        rt->screen().height = h;
        rt->screen().safeWidth = static_cast<float>(w);
        rt->screen().safeHeight = static_cast<float>(h);
        renderSystem.AddPass(&uiPass);
        rt->AddFrameStartHook([this] {
            rt->input().BeginFrame();
            if (bot) bot->OnFrameStart(*rt);
        });
        rt->AddRenderHook([this] {
            if (!draw) return;
            renderSystem.Render({renderer, {0, 0, width, height}});
            SDL_RenderFlush(renderer);
        });
    }
    ~DrawnGame() {
        rt.reset();
        renderSystem.ReleaseTextures();
        uiPass.ReleaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool Start() {
        StageLinks::Reset();
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", rt->scene(), &error)) return false;
        GameManager::OnGameStart();
        for (int i = 0; i < 60 * 60 && !GameManager::Instance()->StartupFinished(); ++i) rt->Tick(kFrame);
        rt->Tick(kFrame);
        return GameManager::Instance()->StartupFinished();
    }
};

int Width(const benchmark::State& state) {
    return state.range(0) == 1 ? 1080 : 540;
}
// The second argument 0 leaves the drawing out: what the game itself costs beside the renderer's
// pixel work (the software renderer is the slowest case; a desktop's accelerated one draws the same
// frame on the graphics card).
bool Drawn(const benchmark::State& state) {
    return state.range(1) != 0;
}

void BM_LobbyScrollFrame(benchmark::State& state) {
    DrawnGame game(Width(state), Width(state) * 16 / 9);
    if (!game.Start()) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    auto* lobby = UILobbyPageController::Instance();
    if (!lobby) {
        state.SkipWithError("no lobby");
        return;
    }
    game.draw = Drawn(state);
    bool toRank = true;
    int64_t frames = 0;
    for (auto _ : state) {
        if (!lobby->IsScrolling()) {
            state.PauseTiming();
            lobby->OnSelectPage(toRank ? MenuType::Rank : MenuType::Shop);
            toRank = !toRank;
            state.ResumeTiming();
        }
        game.rt->Tick(kFrame);
        ++frames;
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_LobbyScrollFrame)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMicrosecond);

void BM_InGameFullBoxFrame(benchmark::State& state) {
    std::unique_ptr<DrawnGame> game;
    std::unique_ptr<AutoPlay> bot;
    uint32_t seed = 1;
    double fruits = 0;
    auto make = [&] {
        auto g = std::make_unique<DrawnGame>(Width(state), Width(state) * 16 / 9);
        g->draw = false;
        return g;
    };
    for (auto _ : state) {
        for (;;) {
            // Fast-forward undrawn; then, when frames are drawn, one drawn frame first, so art the
            // fast-forward skipped is rasterised before the timed frame.
            if (!bench::PlayUntilFullBox(game, bot, seed, kFrame, make,
                                         [](DrawnGame& g) { g.draw = false; })) {
                state.SkipWithError("start-up did not finish");
                return;
            }
            if (game->draw || !Drawn(state)) break;
            game->draw = true;
            game->rt->Tick(kFrame);
        }
        const auto t0 = std::chrono::steady_clock::now();
        game->rt->Tick(kFrame);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        if (auto* drop = StageController_Drop::Instance())
            fruits += static_cast<double>(drop->DropList().size());
    }
    state.counters["fruits"] = benchmark::Counter(fruits, benchmark::Counter::kAvgIterations);
    game.reset();
}
BENCHMARK(BM_InGameFullBoxFrame)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->UseManualTime()
    ->Iterations(600)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
