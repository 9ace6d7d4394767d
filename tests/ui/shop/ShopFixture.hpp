// The real lobby (see LobbyFixture) with the Shop and Skin pages at hand, advert results driven by
// the test ad kit and the design events read from the log.
#pragma once

#include <chrono>
#include <string>

#include "app/base/VariableManager.hpp"
#include "content/SkinManager.hpp"
#include "platform/test/TestAds.hpp"
#include "ui/UIShop.hpp"
#include "ui/UISkin.hpp"
#include "ui/lobby/LobbyFixture.hpp"

namespace shoptest {

struct ShopFixture : lobbytest::LobbyFixture {
    UIShop* shop() { return lobby()->GetPage<UIShop>(); }
    UISkin* skin() { return lobby()->GetPage<UISkin>(); }

    // Sets the player's gold to exactly `gold`.
    void SetGold(int32_t gold) {
        users()->UseGold(users()->GetGold());
        users()->AddGold(gold);
    }
    // A rewarded advert is ready and stays up until the test plays it out.
    void AdvertReady() {
        services.ads.playOut = platform::TestAds::PlayOut::Hold;
        services.ads.FinishLoad(platform::AdFormat::Rewarded, true);
        Frames(1);
    }
    int AdvertsShown() { return services.ads.shows[platform::AdFormat::Rewarded]; }
    // The shown advert ends, watched to the end or not.
    void FinishAdvert(bool watched) {
        if (watched) services.ads.Reward();
        services.ads.Close(platform::AdFormat::Rewarded);
        Frames(2);
    }
    // Runs long enough for every reward effect to land.
    void Land() { Frames(60); }
    // How often the design event `event` was sent.
    int Logged(const std::string& event) {
        int n = 0;
        for (const auto& line : logs.Lines()) n += line.text == "design event " + event;
        return n;
    }
    static bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
    // Lends the Fruit skin's art to `type`, as if that skin's art had been drawn.
    static void LendFruitArt(SkinType type) {
        auto* skins = SkinManager::Instance();
        SkinManager::SkinData data = skins->m_skinDatas.front();
        data.SkinType = type;
        skins->m_skinDatas.push_back(data);
        skins->Load([] {});
    }
    void NextDay() {
        services.clock.Advance(std::chrono::hours{24});
        Frames(30);
    }
};

}  // namespace shoptest
