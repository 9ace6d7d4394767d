// Interface cost per frame: a screen of 300 elements (100 sliced images, 100 texts, 100 buttons) at
// 1080 x 1920, laid out, turned into a draw list, and drawn into a software renderer.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/render/RenderBackend.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Mask.hpp"
#include "engine/ui/Text.hpp"
#include "engine/ui/UIRender.hpp"

namespace {

using namespace engine;
using namespace engine::ui;

// Each benchmark builds its own Screen, which fills a runtime's scene with the element tree and
// draws one untimed frame. The loops then time parts of the same path: layout alone, draw list
// alone, the whole frame, and the clear as a baseline. Panels and buttons share one 48 x 48 sprite
// with a one-pixel edge in another colour and 12-pixel borders for slicing.
SpritePtr PanelSprite() {
    std::vector<uint32_t> px(48 * 48, 0xFFF4E2C8u);
    for (int i = 0; i < 48; ++i) px[i] = px[47 * 48 + i] = px[i * 48] = px[i * 48 + 47] = 0xFF8A5A3Cu;
    Sprite::Settings s;
    s.border = {12, 12, 12, 12};
    return Sprite::Create("panel", 48, 48, std::move(px), s);
}

// Anchors and pivot all sit at the top centre, so the position is the offset between the parent's
// top centre and the child's, and a negative y moves the child down.
RectTransform* Add(GameObject* parent, const std::string& name, Vector2 anchoredPosition, Vector2 size) {
    GameObject* go = GameObject::Create(name, &parent->transform());
    auto* rt = go->AddComponent<RectTransform>();
    rt->SetAnchorMin({0.5f, 1});
    rt->SetAnchorMax({0.5f, 1});
    rt->SetPivot({0.5f, 1});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(anchoredPosition);
    return rt;
}

// Ten cards of ten rows; each row: a sliced panel, a label and a button with its own label-free image.
GameObject* BuildScreen(const SpritePtr& sprite) {
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    canvas->AddComponent<CanvasScaler>();
    // Counts rows across all cards, 0 to 99, so every label gets its own text.
    int n = 0;
    for (int card = 0; card < 10; ++card) {
        // Even cards go left and odd ones right, and the integer division gives the line: card 5
        // lands at x 270, y -40 - 370 * 2 = -780. The last line starts at -1520 and ends at -1880,
        // still inside the 1920 screen.
        RectTransform* holder =
            Add(canvas, "Card", {(card % 2 == 0 ? -270.0f : 270.0f), -40.0f - 370.0f * float(card / 2)},
                {520, 360});
        // The ten masked holders and their images come on top of the 300 elements counted.
        holder->gameObject().AddComponent<Mask>()->SetShowMaskGraphic(false);
        holder->gameObject().AddComponent<Image>();
        for (int row = 0; row < 10; ++row, ++n) {
            // Ten rows at a pitch of 36 fill the card's height of 360; the last one spans -324 to
            // -358, so it is not cut off.
            Image* panel = Add(&holder->gameObject(), "Row", {0, -36.0f * float(row)}, {500, 34})
                               ->gameObject()
                               .AddComponent<Image>();
            panel->SetSprite(sprite);
            panel->SetType(ImageType::Sliced);
            panel->SetRaycastTarget(false);
            Text* label =
                Add(&panel->gameObject(), "Label", {-60, -2}, {360, 30})->gameObject().AddComponent<Text>();
            label->SetText("Player " + std::to_string(n) + "  " + std::to_string(1000 + 37 * n) + " 점");
            label->SetFontSize(24);
            label->SetColor({0.2f, 0.15f, 0.1f, 1});
            // Cycles through style indices 0, 1 and 2 from row to row.
            label->SetStyleIndex(n % 3);
            Image* buttonImage =
                Add(&panel->gameObject(), "Button", {190, -2}, {100, 30})->gameObject().AddComponent<Image>();
            buttonImage->SetSprite(sprite);
            buttonImage->SetType(ImageType::Sliced);
            buttonImage->SetColor({0.5f, 0.8f, 0.4f, 1});
            buttonImage->gameObject().AddComponent<Button>();
        }
    }
    return canvas;
}

struct Screen {
    // Declared first, so the runtime exists before the other members and the scene objects are
    // created, and is destroyed last.
    Runtime rt;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
    UIRenderPass pass;
    SpritePtr sprite = PanelSprite();
    GameObject* canvas = nullptr;

    Screen() {
        rt.screen().width = 1080;
        rt.screen().height = 1920;
        surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
        // Draws into the surface in memory, so no window or graphics card takes part in the
        // timing.
        renderer = SDL_CreateSoftwareRenderer(surface);
        canvas = BuildScreen(sprite);
        Frame();  // glyphs and sprite textures are made once, outside the timing
    }
    // Textures belong to the renderer and are released while it still exists; the renderer in turn
    // goes before the surface it draws into.
    ~Screen() {
        rt.scene().Clear();
        pass.ReleaseTextures();
        render::ReleaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    void Frame() {
        SDL_SetRenderDrawColor(renderer, 255, 244, 214, 255);
        SDL_RenderClear(renderer);
        pass.Render({renderer, {0, 0, 1080, 1920}});
        // SDL may queue draw commands; the flush carries them out here, so their cost falls within
        // the measured frame.
        SDL_RenderFlush(renderer);
    }
};

void BM_UILayout(benchmark::State& state) {
    Screen s;
    auto* c = s.canvas->GetComponent<Canvas>();
    for (auto _ : state) c->UpdateLayout();
    // A fixed label for the report, not a count taken from the tree.
    state.counters["elements"] = 300;
}
BENCHMARK(BM_UILayout)->Unit(benchmark::kMicrosecond);

void BM_UIDrawList(benchmark::State& state) {
    Screen s;
    // One list serves all iterations, and the counters describe it as the last iteration left it.
    DrawList list;
    for (auto _ : state) {
        UIRenderPass::BuildDrawList(list);
        benchmark::DoNotOptimize(list.quads.data());
    }
    state.counters["quads"] = static_cast<double>(list.quads.size());
    state.counters["batches"] = static_cast<double>(list.batches.size());
}
BENCHMARK(BM_UIDrawList)->Unit(benchmark::kMicrosecond);

// The whole pass as a frame pays it: layout, draw list and drawing, plus the clear.
void BM_UILayoutAndDraw(benchmark::State& state) {
    Screen s;
    for (auto _ : state) s.Frame();
    state.counters["quads"] = s.pass.stats().quads;
    state.counters["drawCalls"] = s.pass.stats().drawCalls;
}
BENCHMARK(BM_UILayoutAndDraw)->Unit(benchmark::kMicrosecond);

// The clear alone, to read the pass's share of the frame above.
void BM_ClearOnly(benchmark::State& state) {
    // Builds the full screen as the others do, though the loop touches only its renderer.
    Screen s;
    for (auto _ : state) {
        SDL_SetRenderDrawColor(s.renderer, 255, 244, 214, 255);
        SDL_RenderClear(s.renderer);
        SDL_RenderFlush(s.renderer);
    }
}
BENCHMARK(BM_ClearOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
