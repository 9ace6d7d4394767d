/*
 * Decides what the home page shows and what its buttons do. Initialize takes effect once, binding
 * the buttons and subscribing to the Event_Race timer text. OnEnter then brings the buttons and
 * the attendance notice in line with player data on each visit, while every timer text rechecks
 * the race button in between. OnDestroy gives the subscription back. Without player data the race,
 * continue and link buttons are hidden and the attendance notice is left as it was.
 */
#include "ui/UIHome.hpp"

#include <spdlog/spdlog.h>
#include <cctype>

#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"

namespace {

// Does not check the address itself, so callers must pass it through IsWebAddress first. False
// also covers a platform without services or without an opener.
bool OpenInBrowser(const std::string& address) {
    if (!platform::HasServices() || !platform::Services().openWebAddress) return false;
    return platform::Services().openWebAddress(address);
}

void Show(const engine::Ref<engine::ui::Button>& button, bool shown) {
    if (button) button->gameObject().SetActive(shown);
}

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = FindManager<Analytics>()) analytics->LogDesignEvent(name);
}

}  // namespace

// Names the two hidden states rather than the shown ones, so any other value, including a state
// added later, shows the button.
bool UIHome::IsRaceButtonShown(int32_t eventRaceState) {
    return eventRaceState != static_cast<int32_t>(EventRaceState::None) &&
           eventRaceState != static_cast<int32_t>(EventRaceState::Wait);
}

bool UIHome::IsWebAddress(const std::string& address) {
    auto startsWith = [&](std::string_view prefix) {
        // Also keeps the loop below within the address, since a shorter one is turned away here.
        if (address.size() <= prefix.size()) return false;
        // The cast to unsigned char is needed because std::tower is undefined for negative values,
        // which a plain char can hold for non-ASCII bytes.
        for (size_t i = 0; i < prefix.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(address[i])) != prefix[i]) return false;
        return true;
    };
    return startsWith("http://") || startsWith("https://");
}

void UIHome::Initialize() {
    if (m_initialized) return;  // the button listeners and the race subscription are made once
    m_initialized = true;
    if (m_titleImage_android) m_titleImage_android->SetActive(true);
    if (m_titleImage_ios) m_titleImage_ios->SetActive(false);
    // An empty label stays hidden until SetRaceTimeText brings a time; one with text in the
    // template is left showing.
    if (m_raceTimeText && m_raceTimeText->text().empty()) m_raceTimeText->gameObject().SetActive(false);

    engine::Ref<UIHome> self(this);
    auto bind = [&](const engine::Ref<engine::ui::Button>& button, void (UIHome::*action)()) {
        if (button)
            button->onClick.AddListener([self, action] {
                if (self) ((*self).*action)();
            });
    };
    bind(m_gameStartButton, &UIHome::OnClick_GameStart);
    bind(m_continueButton, &UIHome::OnClick_Continue);
    bind(m_dailyAttendanceButton, &UIHome::OnClick_DailyAttance);
    bind(m_raceButton, &UIHome::OnClick_EventRace);
    bind(m_buttonFernwick, &UIHome::OnClick_Fernwick);

    // The schedule manager has to exist by the first Initialize: m_initialized is already set, so
    // a later call does not try again, and the id stays 0.
    if (auto* schedules = FindManager<UserScheduleManager>())
        m_raceTextSubscription =
            schedules->Regist(UserScheduleManager::SchedulerType::Event_Race,
                              UserScheduleManager::TimerText([self](const std::string& text) {
                                  if (self) self->SetRaceTimeText(text);
                              }));
}

void UIHome::OnDestroy() {
    // 0 means nothing was registered. If the manager is already gone, the id is simply cleared.
    if (m_raceTextSubscription == 0) return;
    if (auto* schedules = FindManager<UserScheduleManager>())
        schedules->Deregist(UserScheduleManager::SchedulerType::Event_Race, m_raceTextSubscription);
    m_raceTextSubscription = 0;
}

void UIHome::OnEnter() {
    auto* users = FindManager<UserDataManager>();
    Show(m_buttonFernwick, users && users->GetReview());
    RefreshRaceButton();
    SetDailyAttendanceButton();
    // Continue is offered only while a saved stage exists, so this is checked again on every
    // visit.
    Show(m_continueButton, users && users->IsStageSaveData());
}

void UIHome::RefreshRaceButton() {
    auto* users = FindManager<UserDataManager>();
    Show(m_raceButton, users && IsRaceButtonShown(static_cast<int32_t>(users->GetEventRaceState())));
}

void UIHome::SetDailyAttendanceButton() {
    auto* users = FindManager<UserDataManager>();
    if (!users) return;
    const auto& attendance = users->GetUserDailyAttendanceData();
    const auto entry = attendance.ReceiveCheckDictionary.find(attendance.CurrentDay);
    // A day with no entry counts as not received, just like an entry of None. If CurrentDay is 3
    // and the dictionary ends at 2, the notice shows and the animation plays.
    const bool received = entry != attendance.ReceiveCheckDictionary.end() &&
                          entry->second != UserDailyAttendanceData::ReceiveType::None;
    if (m_dailyAttendanceNoti) m_dailyAttendanceNoti->SetActive(!received);
    if (!m_dailyAttendanceTween) return;
    if (!received) {
        m_dailyAttendanceTween->Play();
    } else {
        // Stopping alone could leave the button partway through its movement, so the curve is then
        // applied at 0. The order matters, as a running animation could move it again.
        m_dailyAttendanceTween->Stop();
        m_dailyAttendanceTween->ProcessAnimationCurve(0);
    }
}

void UIHome::SetRaceTimeText(const std::string& timeText) {
    // Comes before the label test, so the button follows the race state even in a template without
    // a time label.
    RefreshRaceButton();
    if (!m_raceTimeText) return;
    m_raceTimeText->SetText(timeText);  // the curve bends whatever text is drawn: nothing to redo
    // The time's label (with its backing) shows only once there is a time to show.
    m_raceTimeText->gameObject().SetActive(!timeText.empty());
}

void UIHome::OnClick_GameStart() {
    // The saved game goes only when the new game starts; without a heart it stays for Continue.
    if (auto* game = FindManager<GameManager>()) game->LoadStage(true);
    // Logged for every press, whether or not a stage was loaded.
    LogDesignEvent("GameStartType:New");
}

void UIHome::OnClick_Continue() {
    // Called without the argument that OnClick_GameStart passes, since true is what asks for a new
    // game in place of the saved one.
    if (auto* game = FindManager<GameManager>()) game->LoadStage();
    LogDesignEvent("GameStartType:Continue");
}

void UIHome::OnClick_DailyAttance() {
    PopupGateway::Open("UIPopup_DailyAttendance");
}

void UIHome::OnClick_EventRace() {
    PopupGateway::Open("UIPopup_EventRace");
}

void UIHome::OnClick_Fernwick() {
    std::string address;
    if (platform::HasServices() && platform::Services().deployment)
        address = platform::Services().deployment->GetString("OtherGameAddress", "");
    // The address comes from deployment settings, so it is checked before it is opened. Without
    // those settings it stays empty, fails the check and ends in the warning.
    if (IsWebAddress(address)) {
        if (!OpenInBrowser(address)) spdlog::warn("UIHome: the other game's page could not be opened");
    } else {
        // Never hand anything but a web address to the desktop's opener.
        spdlog::warn("UIHome: OtherGameAddress is not an http(s) address; nothing opened");
    }
    LogDesignEvent("MarketLink:Android:Fernwick");
}

// The strings are the names the template settings are registered under, so each must stay paired
// with its own member; two swapped members of the same type would still compile.
static const bool kRegistered = engine::RegisterComponent<UIHome>("UIHome", [](auto& t) {
    t.Field("m_dailyAttendanceButton", &UIHome::m_dailyAttendanceButton);
    t.Field("m_dailyAttendanceNoti", &UIHome::m_dailyAttendanceNoti);
    t.Field("m_dailyAttendanceTween", &UIHome::m_dailyAttendanceTween);
    t.Field("m_raceButton", &UIHome::m_raceButton);
    t.Field("m_raceTimeText", &UIHome::m_raceTimeText);
    t.Field("m_raceTextCurve", &UIHome::m_raceTextCurve);
    t.Field("m_titleImage_android", &UIHome::m_titleImage_android);
    t.Field("m_titleImage_ios", &UIHome::m_titleImage_ios);
    t.Field("m_buttonFernwick", &UIHome::m_buttonFernwick);
    t.Field("m_continueButton", &UIHome::m_continueButton);
    t.Field("m_gameStartButton", &UIHome::m_gameStartButton);
});
