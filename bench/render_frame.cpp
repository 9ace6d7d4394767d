// One frame of the software renderer at 540 x 960: 120 fruit-like sprites (a 64 px body and a face
// on top, each turned) through the render system, beside SDL drawing the same textures bare, one
// SDL_RenderGeometry call per sprite. BM_RenderVsBare times both in the same iterations and
// reports the ratio (render system / bare).
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <vector>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/render/Camera.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/SpriteRenderer.hpp"

namespace {

// Writes two small SVG sprites to a temporary asset folder, then builds one scene twice: as game
// objects for the engine and as a plain list of positions and angles for direct SDL calls. One
// Bench owns the surface, renderer, runtime and textures, and the benchmarks reach it through
// Shared, so set-up stays outside their timed loops. Each frame method ends in a flush, which puts
// the pixel work inside the measured time. The constructor must draw an engine frame before it
// takes the textures for the bare path.
constexpr int kWidth = 540, kHeight = 960, kFruits = 120;
constexpr float kPixelsPerUnit = 100;

const char* kBodySvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='64' height='64'>"
    "<circle cx='32' cy='32' r='30' fill='#f6a04d' stroke='#c46a1c' stroke-width='3'/>"
    "<ellipse cx='22' cy='20' rx='8' ry='5' fill='#ffffff' fill-opacity='0.5'/></svg>";
const char* kFaceSvg =
    "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='28'>"
    "<circle cx='10' cy='9' r='4' fill='#3a2a20'/><circle cx='30' cy='9' r='4' fill='#3a2a20'/>"
    "<path d='M12 18 Q20 26 28 18' stroke='#3a2a20' stroke-width='3' fill='none'/></svg>";

struct Fruit {
    float x, y, angle;  // pixels from the top left, degrees
};

// Built once: both benchmarks draw the very same scene into the very same surface.
class Bench {
public:
    // Order matters: the art is on disk before the asset root is set, the root before sprites
    // load, and the renderer exists before the first frame.
    Bench() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vdd-bench-XXXXXX").string();
        // mkdtemp replaces the X's in the string's own buffer, so pattern holds the real folder
        // name afterwards.
        if (mkdtemp(pattern.data())) m_folder = pattern;
        std::filesystem::create_directories(m_folder / "art/Atlas/Bench");
        // The temporary stream closes at the end of the statement, so the file is complete before
        // LoadSprite needs it.
        std::ofstream(m_folder / "art/Atlas/Bench/body.svg") << kBodySvg;
        std::ofstream(m_folder / "art/Atlas/Bench/face.svg") << kFaceSvg;
        engine::Assets::SetRoot(m_folder.string());

        // A driver chosen in the environment wins; otherwise the dummy driver lets this run
        // without a display.
        if (!getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
        m_runtime = std::make_unique<engine::Runtime>();
        m_runtime->screen().width = kWidth;
        m_runtime->screen().height = kHeight;
        m_system = std::make_unique<engine::render::RenderSystem>();

        auto* cam = engine::GameObject::Create("Camera");
        cam->transform().localPosition = {0, 0, -10};
        auto* camera = cam->AddComponent<engine::Camera>();
        // Half the view height in world units: 960 / (2 * 100) = 4.8, which makes one unit 100
        // pixels on the surface.
        camera->orthographicSize = kHeight / (2 * kPixelsPerUnit);
        camera->backgroundColor = {0.98f, 0.93f, 0.80f, 1};

        m_body = engine::SpriteAtlas::LoadSprite("Bench/body");
        m_face = engine::SpriteAtlas::LoadSprite("Bench/face");
        std::mt19937 rng(42);
        // The body's circle reaches 31.5 px from its centre with its stroke, so a 40 px margin
        // keeps it whole on the surface.
        std::uniform_real_distribution<float> px(40, kWidth - 40), py(40, kHeight - 40), deg(0, 360);
        for (int i = 0; i < kFruits; ++i) {
            // Braces evaluate left to right, so the generator is drawn from in the order x, y,
            // angle for each fruit.
            const Fruit f{px(rng), py(rng), deg(rng)};
            m_fruits.push_back(f);
            auto* go = engine::GameObject::Create("fruit");
            // Moves the origin to the centre and turns y upwards: pixel (40, 40) becomes (-2.3,
            // 4.4) in world units.
            go->transform().localPosition = {(f.x - kWidth / 2.0f) / kPixelsPerUnit,
                                             (kHeight / 2.0f - f.y) / kPixelsPerUnit, 0};
            go->transform().localRotation = engine::Quaternion::AngleZ(f.angle);
            go->AddComponent<engine::SpriteRenderer>()->sprite = m_body;
            auto* face = engine::GameObject::Create("face", &go->transform());
            auto* fr = face->AddComponent<engine::SpriteRenderer>();
            fr->sprite = m_face;
            fr->sortingOrder = 1;
        }
        RenderSystemFrame();  // rasterises the art once
        // Sizes match the SVGs' own width and height, and the same numbers go to Quad in
        // BareFrame.
        m_bodyTex = engine::render::SpriteTexture(*m_body, m_renderer, 64, 64);
        m_faceTex = engine::render::SpriteTexture(*m_face, m_renderer, 40, 28);
    }
    // Scene and sprites go before the cached textures, and those before the renderer they belong
    // to. The surface goes last of the SDL objects because the software renderer draws into it.
    ~Bench() {
        m_runtime.reset();
        m_body.reset();
        m_face.reset();
        engine::SpriteAtlas::Unload("Bench");
        engine::render::ReleaseTextures();
        m_system.reset();
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
        // With an error code, remove_all reports a failed deletion there instead of throwing out
        // of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(m_folder, ec);
    }

    void RenderSystemFrame() {
        m_system->Render({m_renderer, {0, 0, kWidth, kHeight}});
        // SDL queues draw commands; without the flush their cost could fall into the next frame
        // measured.
        SDL_RenderFlush(m_renderer);
    }

    // Paints the same picture by hand. The background is the camera's colour in bytes (0.98 * 255
    // is about 250), and all bodies precede all faces, as the faces' sortingOrder of 1 asks.
    void BareFrame() {
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, 250, 237, 204, 255);
        SDL_RenderFillRect(m_renderer, nullptr);
        for (const Fruit& f : m_fruits) Quad(m_bodyTex, f, 64, 64);
        for (const Fruit& f : m_fruits) Quad(m_faceTex, f, 40, 28);
        SDL_RenderFlush(m_renderer);
    }

    int quads() const { return m_system->stats().quads; }

private:
    // Rotates the corners about the fruit's centre. The angle is negated because y points down
    // here: at 90 degrees c = 0 and s = -1, so the body's bottom left corner (-32, 32) moves to
    // (32, 32), a counter-clockwise turn on screen.
    void Quad(SDL_Texture* tex, const Fruit& f, float w, float h) {
        const float a = -f.angle * 3.14159265f / 180, c = std::cos(a), s = std::sin(a);
        const float corners[4][2] = {{-w / 2, h / 2}, {w / 2, h / 2}, {w / 2, -h / 2}, {-w / 2, -h / 2}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            v[i].position = {f.x + corners[i][0] * c - corners[i][1] * s,
                             f.y + corners[i][0] * s + corners[i][1] * c};
            // Opaque white leaves the texture's colours unchanged.
            v[i].color = {255, 255, 255, 255};
            v[i].tex_coord = {uv[i][0], uv[i][1]};
        }
        // Two triangles sharing the diagonal from corner 0 to corner 2.
        static const int kIndices[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(m_renderer, tex, v, 4, kIndices, 6);
    }

    std::filesystem::path m_folder;
    SDL_Surface* m_surface = nullptr;
    SDL_Renderer* m_renderer = nullptr;
    std::unique_ptr<engine::Runtime> m_runtime;
    std::unique_ptr<engine::render::RenderSystem> m_system;
    engine::SpritePtr m_body, m_face;
    // Borrowed from the engine's texture cache: the destructor releases that cache and doesn't
    // destroy these pointers itself.
    SDL_Texture* m_bodyTex = nullptr;
    SDL_Texture* m_faceTex = nullptr;
    std::vector<Fruit> m_fruits;
};

// The scene is built on the first call and lives until the program exits, so repeated runs of a
// benchmark don't rebuild it.
Bench& Shared() {
    static Bench bench;
    return bench;
}

void BM_RenderSystemFrame(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) b.RenderSystemFrame();
    state.counters["quads"] = b.quads();
}
BENCHMARK(BM_RenderSystemFrame)->Unit(benchmark::kMicrosecond);

void BM_BareSdlFrame(benchmark::State& state) {
    Bench& b = Shared();
    for (auto _ : state) b.BareFrame();
}
BENCHMARK(BM_BareSdlFrame)->Unit(benchmark::kMicrosecond);

// Both in each iteration, so load on the machine falls on both alike.
void BM_RenderVsBare(benchmark::State& state) {
    Bench& b = Shared();
    using Clock = std::chrono::steady_clock;
    double system = 0, bare = 0;
    for (auto _ : state) {
        // Three clock readings bound two adjacent spans, so t1 both ends the engine's frame and
        // starts the bare one.
        const auto t0 = Clock::now();
        b.RenderSystemFrame();
        const auto t1 = Clock::now();
        b.BareFrame();
        const auto t2 = Clock::now();
        system += std::chrono::duration<double, std::micro>(t1 - t0).count();
        bare += std::chrono::duration<double, std::micro>(t2 - t1).count();
    }
    // The sums become means per iteration; the benchmark's own time column covers both frames
    // together.
    const double n = static_cast<double>(state.iterations());
    state.counters["system_us"] = system / n;
    state.counters["bare_us"] = bare / n;
    state.counters["ratio"] = bare > 0 ? system / bare : 0;
}
BENCHMARK(BM_RenderVsBare)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
