// The start scene, started offline up to the lobby, with the results popups in the catalogue, the
// adverts and the share sheet replaced by recorders.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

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
#include "ui/AdvertLinks.hpp"
#include "ui/UIGameEnd.hpp"
#include "ui/UIPopupManager.hpp"

namespace gameendtest {

// What the screens asked of the advertising. Rewarded adverts are held until the test answers them.
struct AdvertRecorder {
    struct Reward {
        AdvertLinks::Callback start;
        AdvertLinks::Callback result;
    };
    std::vector<Reward> rewards;
    std::vector<bool> mrec;
    std::vector<bool> banner;
    int interstitials = 0;

    void Install() {
        auto& ads = AdvertLinks::Get();
        ads.ShowRewardVideo = [this](AdvertLinks::Callback start, AdvertLinks::Callback result) {
            rewards.push_back({std::move(start), std::move(result)});
        };
        ads.ShowMREC = [this](bool show) { mrec.push_back(show); };
        ads.ShowBanner = [this](bool show) { banner.push_back(show); };
        ads.ShowInterstitial = [this] { ++interstitials; };
    }
    // Plays the last advert asked for: starts it, and with `watched` set ends it watched or closed early.
    void Start(bool started = true) { rewards.back().start(started); }
    void Finish(bool watched) { rewards.back().result(watched); }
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
        ads.Install();
        platform::Services().share = &share;
    }
    void TearDown() override {
        runtime.reset();
        AdvertLinks::Reset();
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
