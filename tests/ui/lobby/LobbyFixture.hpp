// The real start scene, started offline and run until the lobby shows, with a finger to drive the
// interface through the event system and a recorder in place of the popups that do not exist yet.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/UserDataManager.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"
#include "ui/UIController_Status.hpp"
#include "ui/UIHome.hpp"
#include "ui/UILobbyPageController.hpp"

namespace lobbytest {

// Counts the focus notices of one page (put in place of the page's own component).
class FocusProbe : public UILobbyPage {
public:
    int focused = 0;
    void OnFocus() override { ++focused; }
};

struct LobbyFixture : ::testing::Test {
    static constexpr double kFrame = 0.05;

    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<std::string> popups;
    std::vector<std::string> openedAddresses;
    int screenWidth = 1080, screenHeight = 1920;  // set before StartToLobby to play on another window

    void SetUp() override {
        services.appInfo.reachability = platform::NetworkReachability::NotReachable;
        platform::Services().openWebAddress = [this](const std::string& address) {
            openedAddresses.push_back(address);
            return true;
        };
    }
    void TearDown() override {
        runtime.reset();
        PopupGateway::Get().OpenPopup = nullptr;
    }

    // Starts the game and runs it to the lobby.
    void StartToLobby() {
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
        // Popups are recorded by name instead of opened, so a test sees which ones a tap asks for.
        PopupGateway::Get().OpenPopup = [this](const std::string& name, const Parameters&) {
            popups.push_back(name);
            return true;
        };
        for (double t = 0; t < 30 && !(gm() && gm()->StartupFinished()); t += kFrame) runtime->Tick(kFrame);
        ASSERT_TRUE(gm() && gm()->StartupFinished());
        ASSERT_NE(lobby(), nullptr);
        Frames(2);  // lays the canvas out
    }

    GameManager* gm() { return GameManager::Instance(); }
    UILobbyPageController* lobby() { return UILobbyPageController::Instance(); }
    UserDataManager* users() { return UserDataManager::Instance(); }
    UIHome* home() { return lobby()->GetPage<UIHome>(); }
    UIController_Status* status() { return UIController_Status::Instance(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) runtime->Tick(kFrame);
    }
    // Runs until no page scroll is under way (at most two seconds).
    void Settle() {
        for (int i = 0; i < 40 && lobby()->IsScrolling(); ++i) runtime->Tick(kFrame);
        ASSERT_FALSE(lobby()->IsScrolling());
    }
    void GoTo(MenuType page) {
        lobby()->OnSelectPage(page);
        Settle();
        ASSERT_EQ(lobby()->CurrentPageNo(), static_cast<int>(page));
    }

    float StripX() { return lobby()->m_pageContents->anchoredPosition().x; }
    float PageX(int page) { return -lobby()->PageWidth() * static_cast<float>(page); }

    // ---- one finger on the screen (view pixels, origin bottom left) ----
    engine::ui::EventSystem* events() { return engine::ui::EventSystem::current(); }
    void Down(engine::Vector2 at) { events()->ProcessTouch({0, at, {}, engine::TouchPhase::Began}); }
    void Move(engine::Vector2 to) { events()->ProcessTouch({0, to, {}, engine::TouchPhase::Moved}); }
    void Up(engine::Vector2 at) { events()->ProcessTouch({0, at, {}, engine::TouchPhase::Ended}); }
    // The event system starts a drag once the finger has travelled its threshold; the gesture's
    // travel counts from there. Puts the finger down at `at`, starts the drag 10 px to the side
    // (`side`: -1 left, +1 right, 0 upwards) and answers where the drag began.
    engine::Vector2 BeginDrag(engine::Vector2 at, int side) {
        Down(at);
        const float threshold = static_cast<float>(events()->pixelDragThreshold());
        const engine::Vector2 begin = side == 0 ? engine::Vector2{at.x, at.y + threshold}
                                                : engine::Vector2{at.x + side * threshold, at.y};
        Move(begin);
        return begin;
    }
    void Tap(engine::Vector2 at) {
        Down(at);
        Up(at);
    }

    // The centre of an interface element on the screen.
    static engine::Vector2 CentreOf(const engine::Component& c) {
        auto* rt = c.gameObject().GetComponent<engine::ui::RectTransform>();
        engine::Vector3 corners[4];
        rt->GetWorldCorners(corners);
        return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
    }

    // Replaces page `index`'s component by a probe on the same object (the tab stays).
    FocusProbe* ProbePage(int index) {
        auto& page = lobby()->m_lobbyPages[static_cast<size_t>(index)];
        auto* probe = page.LobbyPage->gameObject().AddComponent<FocusProbe>();
        page.LobbyPage = probe;
        return probe;
    }
};

}  // namespace lobbytest
