// What recording every game costs: whole bot games (the real start scene, no rendering, 1/60 s
// frames) played with and without the replay recorder, the same seeds either way (argument 1: the
// recorder is on). Counters: simulated frames per second of wall time, the replay's events and its
// file size. Then the writing of one finished game's replay file (compressing it), per game.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "../tests/support/TestServices.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "dev/Replay.hpp"
#include "engine/Template.hpp"
#include "services/ScoreReplays.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageLinks.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

size_t FindFruitCount() {
    auto* drop = StageController_Drop::Instance();
    return drop ? drop->DropList().size() : 0;
}

struct Game {
    testbed::Services services;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
    AutoPlay* bot = nullptr;
    std::optional<replay::Recorder> recorder;
    std::optional<replay::Replay> last;

    bool Start(bool record) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        StageLinks::Reset();
        engine::TemplateLibrary::Get().ClearCache();
        rt->AddFrameStartHook([this] {
            rt->input().BeginFrame();
            if (bot) bot->OnFrameStart(*rt);
        });
        if (record) {
            recorder.emplace([this](const replay::Replay& r) { last = r; }, false);
            recorder->Attach(*rt);
        }
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", rt->scene(), &error)) return false;
        GameManager::OnGameStart();
        for (int i = 0; i < 60 * 60 && !GameManager::Instance()->StartupFinished(); ++i) rt->Tick(kFrame);
        return GameManager::Instance()->StartupFinished();
    }
};

void BM_GameRecorded(benchmark::State& state) {
    const bool record = state.range(0) != 0;
    int64_t frames = 0, events = 0, bytes = 0;
    uint32_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        if (!game->Start(record)) {
            state.SkipWithError("start-up did not finish");
            return;
        }
        AutoPlay::Options o;
        o.seed = seed;
        GameManager::Instance()->SetGameSeeds(seed++);
        AutoPlay bot(o);
        game->bot = &bot;
        state.ResumeTiming();
        while (!bot.Finished()) game->rt->Tick(kFrame);
        state.PauseTiming();
        frames += bot.Games()[0].frames;
        if (game->last) {
            events += static_cast<int64_t>(game->last->events.size());
            bytes += static_cast<int64_t>(replay::Encode(*game->last).size());
        }
        game.reset();
        ScoreReplays::Reset();
        state.ResumeTiming();
    }
    state.counters["frames_per_s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["events"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kAvgIterations);
    state.counters["file_bytes"] =
        benchmark::Counter(static_cast<double>(bytes), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GameRecorded)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(6);

void BM_WriteReplayFile(benchmark::State& state) {
    Game game;
    if (!game.Start(true)) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    AutoPlay::Options o;
    o.seed = 7;
    AutoPlay bot(o);
    game.bot = &bot;
    while (!bot.Finished()) game.rt->Tick(kFrame);
    if (!game.last) {
        state.SkipWithError("no game was recorded");
        return;
    }
    size_t size = 0;
    for (auto _ : state) size = replay::Encode(*game.last).size();
    state.counters["file_bytes"] = static_cast<double>(size);
    state.counters["frames"] = static_cast<double>(game.last->result.frames);
    ScoreReplays::Reset();
}
BENCHMARK(BM_WriteReplayFile)->Unit(benchmark::kMicrosecond);

// The recorder's own work in one frame of a game on (its frame-start and frame-end hooks: the
// frame's input, and every 60th frame the state hash), on a box the bot has filled for 20 s.
void BM_RecorderFrame(benchmark::State& state) {
    Game game;
    if (!game.Start(false)) {
        state.SkipWithError("start-up did not finish");
        return;
    }
    replay::Recorder recorder([](const replay::Replay&) {}, false);
    recorder.Bind(*game.rt);
    game.rt->AddFrameStartHook([&] { recorder.OnFrameStart(); });
    game.rt->AddRenderHook([&] { recorder.OnFrameEnd(); });
    game.rt->Tick(kFrame);  // the recorder hears of the next game before the bot starts it
    AutoPlay::Options o;
    o.seed = 3;
    GameManager::Instance()->SetGameSeeds(3);
    AutoPlay bot(o);
    game.bot = &bot;
    for (int i = 0; i < 60 * 20 && !bot.Finished(); ++i) game.rt->Tick(kFrame);
    if (!recorder.Recording()) {
        state.SkipWithError("no game on");
        return;
    }
    for (auto _ : state) {
        recorder.OnFrameStart();
        recorder.OnFrameEnd();
    }
    if (!recorder.Recording()) state.SkipWithError("the game ended while measured");
    state.counters["fruits"] = static_cast<double>(FindFruitCount());
    ScoreReplays::Reset();
}
BENCHMARK(BM_RecorderFrame)->Unit(benchmark::kNanosecond)->Iterations(500000);  // under the four-hour cap

}  // namespace

BENCHMARK_MAIN();
