// The start scene, started offline up to the lobby, with the results popups in the catalogue, the
// adverts and the share sheet replaced by recorders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Template.hpp"
#include "platform/Share.hpp"
#include "player/UserDataManager.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageLinks.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/UIGameEnd.hpp"
#include "ui/UIPopupManager.hpp"

namespace gameendtest {

// The advertising as the screens see it, over the test ad kit: the banner and the medium rectangle
// have loaded, interstitials are always ready and close at once, and a rewarded advert is ready only
// when the test says so and then plays until the test ends it.
struct AdvertRecorder {
    platform::TestAds* kit = nullptr;
    std::vector<bool> mrec;    // what the kit was told to do with the medium rectangle
    std::vector<bool> banner;  // ... and with the banner
    int interstitials = 0;

    void Install(platform::TestAds& ads) {
        kit = &ads;
        ads.FinishLoad(platform::AdFormat::Banner, true);
        ads.FinishLoad(platform::AdFormat::MRec, true);
        ads.loadResult[platform::AdFormat::Interstitial] = true;
        ads.closeInterstitials = true;
        ads.FinishLoad(platform::AdFormat::Interstitial, true);
        if (auto* manager = AdManager::Instance()) manager->m_interstitialTime = -1;  // no pacing here
        ads.onView = [this](platform::AdFormat f, bool shown) {
            (f == platform::AdFormat::MRec ? mrec : banner).push_back(shown);
        };
    }
    int Interstitials() const { return kit->shows[platform::AdFormat::Interstitial]; }
    // A rewarded advert is ready for the next press.
    void Ready() { kit->FinishLoad(platform::AdFormat::Rewarded, true); }
    // Rewarded adverts shown so far.
    int Shown() const { return kit->shows[platform::AdFormat::Rewarded]; }
    // Ends the advert that plays: watched to the reward, or closed early.
    void Finish(bool watched) {
        if (watched) kit->Reward();
        kit->Close(platform::AdFormat::Rewarded);
    }
};

struct GameEndFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime;
    AdvertRecorder ads;
    platform::FakeShareService share;
    int stageEnds = 0;
    int screenWidth = 1080, screenHeight = 1920;  // set before SetUp to play on another window
    static constexpr double kFrame = 0.05;

    void SetUp() override {
        services.appInfo.reachability = platform::NetworkReachability::NotReachable;
        runtime = std::make_unique<engine::Runtime>();
        auto& screen = runtime->screen();
        screen.width = screenWidth;
        screen.height = screenHeight;
        screen.safeWidth = static_cast<float>(screenWidth);
        screen.safeHeight = static_cast<float>(screenHeight);
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        for (double t = 0; t < 30 && !GameManager::Instance()->StartupFinished(); t += kFrame)
            runtime->Tick(kFrame);
        ASSERT_TRUE(GameManager::Instance()->StartupFinished());
        ASSERT_NE(UIPopupManager::Instance(), nullptr);
        ads.Install(services.ads);
        platform::Services().share = &share;
    }
    void TearDown() override {
        runtime.reset();
        platform::Services().share = nullptr;
        StageController_Camera::Links::Reset();
        StageLinks::Reset();
        PopupGateway::Get().OpenPopup = nullptr;
    }

    void RunFor(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    // Counts the stage's hand-overs to the game flow instead of running it.
    void CountStageEnds() {
        StageLinks::Get().GameEnd = [this] { ++stageEnds; };
    }
    UserDataManager* users() { return UserDataManager::Instance(); }
    UIGameEnd* screen() { return UIGameEnd::Instance(); }
    // The game-end screen entered as the game flow enters it, then told the score.
    void ShowGameEnd(int32_t score) {
        GameManager::Instance()->GameStep = GameStep::GameEnd;
        UIManager::Instance()->SetUI(GameStep::GameEnd);
        screen()->SetScore(score);
    }
    bool Logged(const std::string& line) const { return logs.Find(line) >= 0; }
    int CountLogged(const std::string& line) const {
        int n = 0;
        for (const auto& l : logs.Lines()) n += l.text == line;
        return n;
    }
};

}  // namespace gameendtest
