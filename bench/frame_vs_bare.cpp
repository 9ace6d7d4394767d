// The drawing of two whole frames of the game on the software renderer, beside SDL drawing the very
// same sprites bare, in the same iterations: the lobby, and a game with the box filled to near the
// danger line (the fixed frames the reference pictures show), at 540 x 960 (argument 0) and
// 1080 x 1920 (argument 1).
//
// The bare draw replays what the frame handed to SDL, each sprite with the call a hand-written SDL
// program would use: an upright one as a rectangle copy, a turned one as a rotated copy, anything
// else as its two triangles; one fill clears the view first. Counters: system_us, bare_us and
// ratio (system / bare).
//
// BM_EndZoom: the game's end zoom over the full box, from the fitted view to 0.6 of it in a second
// (a new size every frame, eased in and out) and held half a second, each run from the art made at
// rest. Counters: zoom_ms (all 90 frames, rasterising included), worst_ms (the slowest frame),
// texture_mib (the most texture bytes alive meanwhile) and rss_growth_mib (the most the process's
// resident memory rose over what it held at rest).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Camera.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/TextureCache.hpp"
#include "support/ReferenceFrames.hpp"

namespace {

bool Upright(const SDL_Vertex* v) {
    return v[0].position.y == v[1].position.y && v[2].position.y == v[3].position.y &&
           v[0].position.x == v[3].position.x && v[1].position.x == v[2].position.x;
}

void DrawBare(SDL_Renderer* r, const std::vector<engine::render::RecordedQuad>& quads, int w, int h) {
    SDL_RenderSetViewport(r, nullptr);
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, 250, 237, 204, 255);
    const SDL_Rect all{0, 0, w, h};
    SDL_RenderFillRect(r, &all);
    for (const auto& q : quads) {
        const SDL_Vertex* v = q.vertices;
        const SDL_Color c = v[0].color;
        const float x0 = std::min(v[0].position.x, v[2].position.x),
                    x1 = std::max(v[0].position.x, v[2].position.x);
        const float y0 = std::min(v[0].position.y, v[2].position.y),
                    y1 = std::max(v[0].position.y, v[2].position.y);
        if (!q.texture) {
            SDL_SetRenderDrawBlendMode(r, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            const SDL_FRect d{x0, y0, x1 - x0, y1 - y0};
            SDL_RenderFillRectF(r, &d);
            continue;
        }
        int tw = 0, th = 0;
        SDL_QueryTexture(q.texture, nullptr, nullptr, &tw, &th);
        const float u0 = std::min(v[0].tex_coord.x, v[2].tex_coord.x),
                    u1 = std::max(v[0].tex_coord.x, v[2].tex_coord.x);
        const float t0 = std::min(v[0].tex_coord.y, v[2].tex_coord.y),
                    t1 = std::max(v[0].tex_coord.y, v[2].tex_coord.y);
        const SDL_Rect src{static_cast<int>(std::lround(u0 * float(tw))),
                           static_cast<int>(std::lround(t0 * float(th))),
                           std::max(1, static_cast<int>(std::lround((u1 - u0) * float(tw)))),
                           std::max(1, static_cast<int>(std::lround((t1 - t0) * float(th))))};
        SDL_SetTextureColorMod(q.texture, c.r, c.g, c.b);
        SDL_SetTextureAlphaMod(q.texture, c.a);
        if (Upright(v)) {
            const SDL_FRect d{std::round(x0), std::round(y0), float(src.w), float(src.h)};
            SDL_RenderCopyF(r, q.texture, &src, &d);
        } else {
            const float ex = v[1].position.x - v[0].position.x, ey = v[1].position.y - v[0].position.y;
            const float fx = v[3].position.x - v[0].position.x, fy = v[3].position.y - v[0].position.y;
            const float qw = std::hypot(ex, ey), qh = std::hypot(fx, fy);
            const float cx = (v[0].position.x + v[2].position.x) / 2,
                        cy = (v[0].position.y + v[2].position.y) / 2;
            const SDL_FRect d{cx - qw / 2, cy - qh / 2, qw, qh};
            SDL_RenderCopyExF(r, q.texture, &src, &d, std::atan2(ey, ex) * 180 / 3.14159265, nullptr,
                              SDL_FLIP_NONE);
        }
        SDL_SetTextureColorMod(q.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(q.texture, 255);
    }
    SDL_RenderFlush(r);
}

void Frame(benchmark::State& state, testbed::ReferenceScene scene) {
    const int w = state.range(0) == 1 ? 1080 : 540, h = w * 16 / 9;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testbed::ReferenceFrame frame(w, h);
    if (!frame.Build(scene)) {
        state.SkipWithError("the scene did not come up");
        return;
    }
    std::vector<engine::render::RecordedQuad> quads;
    frame.screen.Draw();  // rasterises the art at its sizes
    frame.screen.Draw();
    frame.screen.Draw();
    engine::render::QuadBatch::SetRecorder(&quads);
    frame.screen.Draw();
    engine::render::QuadBatch::SetRecorder(nullptr);
    SDL_Renderer* renderer = frame.screen.Renderer();
    using Clock = std::chrono::steady_clock;
    double system = 0, bare = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        frame.screen.Draw();
        const auto t1 = Clock::now();
        DrawBare(renderer, quads, w, h);
        const auto t2 = Clock::now();
        system += std::chrono::duration<double, std::micro>(t1 - t0).count();
        bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["system_us"] = system / n;
    state.counters["bare_us"] = bare / n;
    state.counters["ratio"] = bare > 0 ? system / bare : 0;
    state.counters["quads"] = static_cast<double>(quads.size());
}

void BM_LobbyDrawVsBare(benchmark::State& state) {
    Frame(state, testbed::ReferenceScene::Lobby);
}
void BM_FullBoxDrawVsBare(benchmark::State& state) {
    Frame(state, testbed::ReferenceScene::FullBox);
}

// The process's resident memory in MiB (Linux); 0 where it cannot be read.
double ResidentMiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key)
        if (key == "VmRSS:") {
            double kib = 0;
            status >> kib;
            return kib / 1024;
        }
    return 0;
}

void BM_EndZoom(benchmark::State& state) {
    const int w = state.range(0) == 1 ? 1080 : 540, h = w * 16 / 9;
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    testbed::ReferenceFrame frame(w, h);
    engine::Camera* camera = frame.Build(testbed::ReferenceScene::FullBox) ? engine::Camera::main() : nullptr;
    if (!camera) {
        state.SkipWithError("the scene did not come up");
        return;
    }
    const float fitted = camera->orthographicSize;
    using Clock = std::chrono::steady_clock;
    double total = 0, worst = 0;
    size_t most = 0;
    double grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        camera->orthographicSize = fitted;
        engine::render::ReleaseTextures();
        frame.screen.Draw();
        const double rest = ResidentMiB();
        state.ResumeTiming();
        for (int f = 0; f < 90; ++f) {
            const float t = std::min(1.0f, static_cast<float>(f) / 60);
            camera->orthographicSize = fitted * (1 - 0.4f * t * t * (3 - 2 * t));
            const auto t0 = Clock::now();
            frame.screen.Draw();
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            total += ms;
            worst = std::max(worst, ms);
            most = std::max(most, engine::render::TextureBytes());
            grown = std::max(grown, ResidentMiB() - rest);
        }
    }
    state.counters["zoom_ms"] = total / static_cast<double>(state.iterations());
    state.counters["worst_ms"] = worst;
    state.counters["texture_mib"] = static_cast<double>(most) / (1 << 20);
    state.counters["rss_growth_mib"] = grown;
}

BENCHMARK(BM_LobbyDrawVsBare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullBoxDrawVsBare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EndZoom)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
