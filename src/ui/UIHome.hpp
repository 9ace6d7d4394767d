// UIHome: the lobby's home page: play and continue, the attendance and race buttons, and the link
// to the studio's other game.
//
// - Continue shows only while a saved game exists; play always starts afresh (the saved game is
//   discarded first), continue resumes the saved one.
// - The race button shows only while a race is offered, running or over (states Start, Running,
//   End); it is hidden for None and Wait. The race schedule's text keeps its label up to date.
// - The attendance button wears a red dot and bounces while today's reward is still to be claimed.
// - The other-game button shows only once the player has been through the review prompt. Its
//   address is the deployment setting "OtherGameAddress"; only http and https addresses are opened.
// The attendance and race popups are opened by name through PopupGateway: either may be missing.
#pragma once

#include <functional>
#include <string>

#include "engine/Tween.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "ui/UILobbyPage.hpp"

class UIHome : public UILobbyPage {
public:
    // ---- template settings ----
    engine::Ref<engine::ui::Button> m_dailyAttendanceButton;
    engine::Ref<engine::GameObject> m_dailyAttendanceNoti;  // red dot
    engine::Ref<Tween> m_dailyAttendanceTween;              // the attendance button's bounce
    engine::Ref<engine::ui::Button> m_raceButton;
    engine::Ref<engine::ui::Text> m_raceTimeText;
    engine::Ref<engine::ui::TextCurve> m_raceTextCurve;  // bends the race time over the button
    engine::Ref<engine::GameObject> m_titleImage_android;
    engine::Ref<engine::GameObject> m_titleImage_ios;
    engine::Ref<engine::ui::Button> m_buttonFernwick;
    engine::Ref<engine::ui::Button> m_continueButton;
    engine::Ref<engine::ui::Button> m_gameStartButton;

    void Initialize() override;
    void OnEnter() override;
    void OnDestroy() override;

    void SetDailyAttendanceButton();
    void SetRaceTimeText(const std::string& timeText);

    void OnClick_GameStart();
    void OnClick_Continue();
    void OnClick_DailyAttance();
    void OnClick_EventRace();
    void OnClick_Fernwick();

    // Whether the race button shows for the player's race state.
    static bool IsRaceButtonShown(int32_t eventRaceState);
    // Whether an address may be handed to the desktop's opener: http:// or https:// only.
    static bool IsWebAddress(const std::string& address);

private:
    void RefreshRaceButton();

    int m_raceTextSubscription = 0;
    bool m_initialized = false;
};
