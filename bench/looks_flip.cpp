// Memory while a player flips through the looks: the real start scene drawn at 540 x 960 into a
// software renderer, the lobby on the Skin page, every skin and background whose art is there owned
// and selected in turn through the page's own cards, 20 rounds. The process's resident memory is read
// after one warm-up round (everything drawn once) and after the 20 rounds; a skin's atlas must go
// when another is chosen, so the two figures stay together.
//   counters: rss_before_mb, rss_after_mb, growth_mb, skins, backgrounds, atlases_loaded (the skin
//   atlases still loaded at the end: 1 when only the skin in use is kept)
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "../tests/support/TestServices.hpp"
#include "app/GameManager.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/Template.hpp"
#include "engine/render/RenderSystem.hpp"
#include "engine/render/Sprite.hpp"
#include "engine/ui/UIRender.hpp"
#include "player/UserDataManager.hpp"
#include "ui/UILobbyPageController.hpp"
#include "ui/UISkin.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

double ResidentMegabytes() {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

struct DrawnLobby {
    testbed::Services services;
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
    engine::render::RenderSystem renderSystem;
    engine::ui::UIRenderPass uiPass;
    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;

    DrawnLobby() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (!getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        SDL_InitSubSystem(SDL_INIT_VIDEO);
        surface = SDL_CreateRGBSurfaceWithFormat(0, 540, 960, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer = SDL_CreateSoftwareRenderer(surface);
        rt->screen().width = 540;
        rt->screen().height = 960;
        rt->screen().safeWidth = 540;
        rt->screen().safeHeight = 960;
        renderSystem.AddPass(&uiPass);
        rt->AddRenderHook([this] {
            renderSystem.Render({renderer, {0, 0, 540, 960}});
            SDL_RenderFlush(renderer);
        });
    }
    ~DrawnLobby() {
        rt.reset();
        renderSystem.ReleaseTextures();
        uiPass.ReleaseTextures();
        SDL_DestroyRenderer(renderer);
        SDL_FreeSurface(surface);
    }
    bool Start() {
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", rt->scene(), &error)) return false;
        GameManager::OnGameStart();
        for (int i = 0; i < 60 * 60 && !GameManager::Instance()->StartupFinished(); ++i) rt->Tick(kFrame);
        return GameManager::Instance()->StartupFinished() && UILobbyPageController::Instance();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt->Tick(kFrame);
    }
};

void BM_FlipThroughLooks(benchmark::State& state) {
    for (auto _ : state) {
        DrawnLobby game;
        if (!game.Start()) {
            state.SkipWithError("start-up did not finish");
            return;
        }
        auto* lobby = UILobbyPageController::Instance();
        auto* page = lobby->GetPage<UISkin>();
        auto* users = UserDataManager::Instance();
        if (!page) {
            state.SkipWithError("no Skin page");
            return;
        }
        lobby->OnSelectPage(MenuType::Skin);
        game.Frames(30);
        std::vector<UISkin_Item*> cards;
        for (auto& card : page->SkinItems())
            if (card && card->IsAvailable()) {
                users->AddSkinType(card->SkinType);
                cards.push_back(card.Get());
            }
        const size_t skins = cards.size();
        for (auto& card : page->BGItems())
            if (card && card->IsAvailable()) {
                users->AddBGType(card->BGType);
                cards.push_back(card.Get());
            }
        auto round = [&] {
            for (UISkin_Item* card : cards) {
                card->OnClick_Selected();
                game.Frames(3);  // drawn, and the old atlas released at the end of the frames after
            }
        };
        round();
        game.Frames(10);
        const double before = ResidentMegabytes();
        for (int i = 0; i < 20; ++i) round();
        game.Frames(10);
        const double after = ResidentMegabytes();
        int loaded = 0;
        for (const auto& data : SkinManager::Instance()->m_skinDatas)
            loaded += engine::SpriteAtlas::Find("Atlas/" + data.FolderName) != nullptr;
        state.counters["rss_before_mb"] = before;
        state.counters["rss_after_mb"] = after;
        state.counters["growth_mb"] = after - before;
        state.counters["skins"] = static_cast<double>(skins);
        state.counters["backgrounds"] = static_cast<double>(cards.size() - skins);
        state.counters["atlases_loaded"] = loaded;
    }
}
BENCHMARK(BM_FlipThroughLooks)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
