// What a score check costs: one verification's CPU time per 100 s of game time (each replay in its own
// limited child, as the verifier runs it), and verifications per second with N verifiers side by side
// (N children at once, as N verifier processes on one queue would run them).
//
// Replays: the games in VX_REPLAYS (a folder of .vddr files of this build), else the bot records
// VX_GAMES games (default 6) with the game program this benchmark was built beside.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "LimitedChild.hpp"
#include "dev/ReplayVerify.hpp"

namespace {

struct Game {
    std::string bytes;
    double gameSeconds = 0;
};

const std::vector<Game>& Games() {
    static const std::vector<Game> games = [] {
        std::string folder = std::getenv("VX_REPLAYS") ? std::getenv("VX_REPLAYS") : "";
        if (folder.empty()) {
            folder = (std::filesystem::temp_directory_path() / "vx-bench-verify").string();
            std::filesystem::remove_all(folder);
            const char* count = std::getenv("VX_GAMES");
            const std::string command = std::string("SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ") +
                                        VX_GAME_BINARY + " --headless --autoplay --seed 21 --games " +
                                        (count ? count : "6") + " --record " + folder + " --asset-dir " +
                                        VX_ASSET_DIR + " --log-level off > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0) std::fprintf(stderr, "the bot could not record games\n");
        }
        std::vector<Game> out;
        for (const auto& file : std::filesystem::directory_iterator(folder)) {
            std::ifstream in(file.path(), std::ios::binary);
            Game g{std::string(std::istreambuf_iterator<char>(in), {}), 0};
            const replay::Verification header = replay::Inspect(g.bytes);
            if (header.outcome != replay::Verification::Outcome::Played) continue;
            g.gameSeconds = header.recorded.frames / 60.0;
            out.push_back(std::move(g));
        }
        return out;
    }();
    return games;
}

bool VerifyInChild(const Game& game, double* cpuSeconds) {
    replay::VerifyOptions options;
    options.assetDir = VX_ASSET_DIR;
    const vexa::ChildOutcome out = vexa::RunLimited(
        [&] {
            spdlog::set_level(spdlog::level::off);
            return replay::VerifyHeadless(game.bytes, options).Reproduced() ? std::string("1")
                                                                            : std::string("0");
        },
        vexa::ChildLimits{});
    if (cpuSeconds) *cpuSeconds = out.CpuSeconds;
    return out.Answered && out.Output == "1";
}

// Manual time is the child's CPU time; the counter scales it to 100 s of game time.
void BM_VerifyCpuPer100sOfGame(benchmark::State& state) {
    const auto& games = Games();
    if (games.empty()) return state.SkipWithError("no replays");
    double cpu = 0, game = 0;
    size_t next = 0;
    for (auto _ : state) {
        const Game& g = games[next++ % games.size()];
        double seconds = 0;
        if (!VerifyInChild(g, &seconds)) return state.SkipWithError("a replay did not reproduce");
        state.SetIterationTime(seconds);
        cpu += seconds;
        game += g.gameSeconds;
    }
    state.counters["cpu_s_per_100s_game"] = cpu / game * 100;
    state.counters["game_s_per_verification"] = game / static_cast<double>(state.iterations());
}
BENCHMARK(BM_VerifyCpuPer100sOfGame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(12);

// N verifiers at once, each taking the next replay until 4N are done: verifications per second.
void BM_VerificationsPerSecond(benchmark::State& state) {
    const auto& games = Games();
    if (games.empty()) return state.SkipWithError("no replays");
    const int verifiers = static_cast<int>(state.range(0));
    int64_t done = 0;
    double game = 0;
    for (auto _ : state) {
        std::atomic<int> next{0};
        std::atomic<bool> failed{false};
        const int total = 4 * verifiers;
        std::vector<std::thread> pool;
        for (int v = 0; v < verifiers; ++v)
            pool.emplace_back([&] {
                for (int i; (i = next++) < total;)
                    if (!VerifyInChild(games[static_cast<size_t>(i) % games.size()], nullptr)) failed = true;
            });
        for (auto& t : pool) t.join();
        if (failed) return state.SkipWithError("a replay did not reproduce");
        done += total;
        for (int i = 0; i < total; ++i) game += games[static_cast<size_t>(i) % games.size()].gameSeconds;
    }
    state.SetItemsProcessed(done);
    state.counters["game_s_verified_per_s"] = benchmark::Counter(game, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VerificationsPerSecond)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
