// The real start scene started up to the lobby, with the game's own assets seen through a scratch
// folder whose popup catalogue also lists the HUD's two popups, and helpers to start a game, drop
// fruits and press interface buttons with a finger.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "../framework/UiFrameworkFixture.hpp"
#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageLinks.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/UIController_Skill.hpp"
#include "ui/UIPopup_Option_Ingame.hpp"

namespace hudtest {

// The interface template with catalogue entries for the two in-game popups (kept as the file has
// them when it lists them already).
inline std::string InterfaceWithHudPopups() {
    std::ifstream in(testbed::Services::AssetDir() + "/ui/UIRoot.json");
    nlohmann::json root = nlohmann::json::parse(in);
    std::function<bool(nlohmann::json&)> visit = [&](nlohmann::json& object) {
        if (object.contains("components"))
            for (auto& c : object["components"])
                if (c.value("type", "") == "UIPopupManager") {
                    auto& paths = c["m_popupPaths"];
                    for (const char* name : {"UIPopup_SkillSelectBlock", "UIPopup_Option_Ingame"}) {
                        bool listed = false;
                        for (auto& p : paths) listed = listed || p.value("PopupName", "") == name;
                        if (!listed)
                            paths.push_back(
                                {{"PopupName", name}, {"Order", "Normal"}, {"AddOpenPopupList", true}});
                    }
                    return true;
                }
        if (object.contains("children"))
            for (auto& child : object["children"])
                if (visit(child)) return true;
        return false;
    };
    visit(root);
    return root.dump(1);
}

struct HudFixture : ::testing::Test {
    static constexpr double kFrame = 0.05;

    testbed::LogCapture logs;
    testbed::Services services;
    uiframework::ScratchAssets assets;
    std::unique_ptr<engine::Runtime> runtime;

    void SetUp() override {
        services.appInfo.reachability = platform::NetworkReachability::NotReachable;
        assets.Write("ui/UIRoot.json", InterfaceWithHudPopups());
    }
    void TearDown() override {
        runtime.reset();
        PopupGateway::Get().OpenPopup = nullptr;
        StageLinks::Reset();
        StageController_Input::Links::Reset();
        StageController_Camera::Links::Reset();
    }

    // Start-up to the lobby, on a screen of w x h pixels.
    void Launch(int w = 1080, int h = 1920) {
        runtime = std::make_unique<engine::Runtime>();
        runtime->screen().width = w;
        runtime->screen().height = h;
        runtime->screen().safeWidth = static_cast<float>(w);
        runtime->screen().safeHeight = static_cast<float>(h);
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        for (double t = 0; t < 30 && !(gm() && gm()->StartupFinished()); t += kFrame) runtime->Tick(kFrame);
        ASSERT_TRUE(gm() && gm()->StartupFinished());
    }
    GameManager* gm() { return GameManager::Instance(); }
    UserDataManager* users() { return UserDataManager::Instance(); }
    StageController_Drop* drop() { return StageController_Drop::Instance(); }

    void Frames(int n, double dt = kFrame) {
        for (int i = 0; i < n; ++i) runtime->Tick(dt);
    }
    // Ticks until `done` holds, at most `seconds`; answers whether it came.
    template <class Done>
    bool RunUntil(Done done, double seconds = 10) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (done()) return true;
            runtime->Tick(kFrame);
        }
        return done();
    }

    // A game started from the lobby and ready for the first drop.
    void StartGame() {
        gm()->LoadStage();
        ASSERT_TRUE(RunUntil([&] { return drop() && drop()->EnableDrop(); }))
            << "the first fruit never grew in";
    }
    // Drops the fruit in the hand and waits until the next one may be dropped.
    void DropOne() {
        ASSERT_TRUE(drop() && drop()->EnableDrop());
        drop()->Drop();
        ASSERT_TRUE(RunUntil([&] { return drop()->EnableDrop(); })) << "the next fruit never grew in";
    }
    void SetItemCount(ItemType item, int32_t count) {
        users()->AddItemCount(item, count - users()->GetItemCount(item));
    }

    // A tap (press and release) at the centre of the interface element on `object`.
    void Tap(engine::GameObject* object) {
        ASSERT_TRUE(object);
        engine::ui::Canvas::ForceUpdateCanvases();
        auto* rect = object->GetComponent<engine::ui::RectTransform>();
        ASSERT_TRUE(rect);
        engine::Vector3 c[4];
        rect->GetWorldCorners(c);
        const engine::Vector2 at{(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
        auto* events = engine::ui::EventSystem::current();
        ASSERT_TRUE(events);
        events->ProcessTouch({0, at, {}, engine::TouchPhase::Began});
        events->ProcessTouch({0, at, {}, engine::TouchPhase::Ended});
    }
    template <class C>
    void Tap(C* component) {
        ASSERT_TRUE(component);
        Tap(&component->gameObject());
    }
};

}  // namespace hudtest
