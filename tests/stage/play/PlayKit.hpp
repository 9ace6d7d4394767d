// The started Kitchen stage with its real drop and save controllers: the drop list and the save go to
// them, the HUD calls and the popup gateway are recorded.
#pragma once

#include <string>
#include <vector>

#include "../core/StageKit.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Tween.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Save.hpp"

namespace playkit {

using namespace engine;
using stagekit::kFrame;

struct PlayKit : stagekit::StageKit {
    std::vector<float> gauges;
    std::vector<std::string> popupsOpened;
    bool popupOpens = true;
    int reviews = 0;

    void SetUp() override {
        StageKit::SetUp();
        auto& links = StageLinks::Get();
        links.AddDropList = nullptr;
        links.RemoveDropList = nullptr;
        links.Save = nullptr;
        links.SetGauge = [this](float r) { gauges.push_back(r); };
        links.ActiveReview = [this] { ++reviews; };
        PopupGateway::Get().OpenPopup = [this](const std::string& name, const Parameters&) {
            popupsOpened.push_back(name);
            return popupOpens;
        };
        users->SetFruitRefillCount(30);
    }
    void TearDown() override {
        PopupGateway::Get().OpenPopup = nullptr;
        StageKit::TearDown();
    }

    StageController_Drop* Drop() const { return StageController_Drop::Instance(); }
    TweenScale* HandTween() const { return Drop()->m_firstParent->gameObject().GetComponent<TweenScale>(); }

    // Frames until the hand is ready again; -1 when it is not within `limit` seconds.
    double TicksUntilReady(double limit = 3) {
        double t = 0;
        while (!Drop()->EnableDrop() && t < limit) {
            rt.Tick(kFrame);
            t += kFrame;
        }
        return Drop()->EnableDrop() ? t : -1;
    }
    // Starts the stage and waits for the first fruit to grow in.
    void StartReady(BGType bg = BGType::Kitchen) {
        ASSERT_TRUE(StartStage(bg));
        ASSERT_TRUE(Drop());
        ASSERT_GE(TicksUntilReady(), 0);
    }
    // Drops and waits until the next fruit is in the hand.
    void DropAndSettle() {
        Drop()->Drop();
        ASSERT_GE(TicksUntilReady(), 0);
    }
    // Stops the current stage (as leaving a game does) and lets the end of frame destroy it.
    void LeaveStage() {
        stage->Clear();
        stage = nullptr;
        Tick(kFrame);
    }
    // A new game from the lobby: the saved game is dropped first, as the game flow does.
    void NewGame() {
        if (stage) LeaveStage();
        users->ClearStageData();
        StartReady();
    }
};

}  // namespace playkit
