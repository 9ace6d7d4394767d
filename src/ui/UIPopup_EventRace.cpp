/*
 * Draws the race event in the view that fits the stored race state and passes the player's start
 * and claim on to the managers. OnEnter loads the atlas, checks the event, draws, subscribes to
 * the race timer and builds the prize list, in that order. Each timer text comes in through
 * SetTimeText, which redraws the view while the race is running. OnExit drops the subscription and
 * gives the atlas back.
 */
#include "ui/UIPopup_EventRace.hpp"

#include <spdlog/spdlog.h>

#include <cmath>

#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "player/EventManager.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "ui/UIPopupItem_EventRace.hpp"
#include "ui/UIPopupItem_RacePrize.hpp"

namespace {

using Schedule = UserScheduleManager::SchedulerType;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// Fills in the first "{0}" only: "Join {0}h" with "8" gives "Join 8h". A pattern without the mark
// comes back unchanged.
std::string FormatOne(std::string pattern, const std::string& value) {
    const size_t at = pattern.find("{0}");
    if (at != std::string::npos) pattern.replace(at, 3, value);
    return pattern;
}

}  // namespace

void UIPopup_EventRace::Awake() {
    engine::Ref<UIPopup_EventRace> self(this);
    // Takes a member function pointer, so every button shares one listener that tests the popup
    // before calling the action.
    auto bind = [&](const engine::Ref<engine::ui::Button>& button, void (UIPopup_EventRace::*action)()) {
        if (button)
            button->onClick.AddListener([self, action] {
                if (self) ((*self).*action)();
            });
    };
    for (auto& button : m_closeButtons) bind(button, &UIPopup_EventRace::Close);
    bind(m_raceStartButton, &UIPopup_EventRace::OnClick_RaceStart);
    bind(m_rewardButton, &UIPopup_EventRace::OnClick_Reward);
    bind(m_claimButton, &UIPopup_EventRace::OnClick_ClaimPrize);
}

void UIPopup_EventRace::OnEnter(const Parameters&) {
    // Must come before SetContent, which hands the atlas to the runners. An atlas still held is
    // kept and not loaded twice.
    if (auto* sprites = FindManager<SpriteManager>(); sprites && !m_useAtlas)
        m_useAtlas = sprites->LoadAtlas(kAtlasName);
    // Runs before SetContent reads the race state, so the view shows the state as it is after this
    // check.
    if (auto* events = FindManager<EventManager>()) events->CheckEvent_Race();
    auto* vars = FindManager<VariableManager>();
    auto* localize = FindManager<LocalizeManager>();
    if (m_joinText && vars) {
        // The running time is divided as seconds and rounded to whole hours: 28800 gives 8, and
        // 27000 (7.5 hours) also gives 8.
        const auto hours = static_cast<int64_t>(std::nearbyint(vars->EventRaceRunningTime / 3600.0));
        // Without a LocalizeManager the bare number is shown.
        const std::string pattern = localize ? localize->GetLanguage("UI_Popup_EventReadyDesc") : "{0}";
        m_joinText->SetText(FormatOne(pattern, std::to_string(hours)));
    }
    SetContent();
    // Drops a subscription from an earlier entry, so entering twice without an exit leaves just
    // one listener.
    Unsubscribe();
    if (auto* schedules = FindManager<UserScheduleManager>()) {
        engine::Ref<UIPopup_EventRace> self(this);
        m_textSubscription = schedules->Regist(
            Schedule::Event_Race, UserScheduleManager::TimerText([self](const std::string& text) {
                if (self) self->SetTimeText(text);
            }));
        // Called after Regist, so the listener is in place when the schedule is activated.
        schedules->ActiveEventRace();
    }
    // The prize list starts closed on each entry; OnClick_Reward opens and closes it.
    Show(m_rewardListObject, false);
    BuildPrizes();
}

void UIPopup_EventRace::OnExit() {
    Unsubscribe();
    if (m_useAtlas)
        if (auto* sprites = FindManager<SpriteManager>()) sprites->UnloadAtlas(m_useAtlas);
    // Clearing the pointer makes the next OnEnter load the atlas again.
    m_useAtlas.reset();
}

void UIPopup_EventRace::Unsubscribe() {
    // Zero stands for no subscription. The id is cleared below, so OnExit and OnDestroy may both
    // call this and the second call does nothing.
    if (m_textSubscription)
        if (auto* schedules = FindManager<UserScheduleManager>())
            schedules->Deregist(Schedule::Event_Race, m_textSubscription);
    m_textSubscription = 0;
}

void UIPopup_EventRace::BuildPrizes() {
    // Entries of an earlier build go first, so reopening the popup does not pile up prizes.
    for (auto& prize : m_prizes)
        if (prize) engine::DestroyImmediate(prize.Get());
    m_prizes.clear();
    auto* vars = FindManager<VariableManager>();
    if (!vars || !m_rewardParent) return;
    const auto& infos = vars->EventRaceRewardInfos;
    // Centres the row on the parent: three prizes at a spacing of 170 start at -170 and stand at
    // -170, 0 and 170. A single prize stands at 0.
    const float left = -m_rewardSpacing * static_cast<float>(infos.size() - 1) / 2;
    for (size_t i = 0; i < infos.size(); ++i) {
        std::string error;
        engine::GameObject* entry = engine::TemplateLibrary::Get().Instantiate(
            m_rewardItemTemplate, &m_rewardParent->transform(), &error);
        auto* item = entry ? entry->GetComponent<UIPopupItem_RacePrize>() : nullptr;
        // Each entry uses the same template, so the first failure ends the build; prizes already
        // made stay. An entry without the component is destroyed here because m_prizes does not
        // hold it yet.
        if (!item) {
            spdlog::error("UIPopup_EventRace: the prize template {} cannot be used: {}", m_rewardItemTemplate,
                          error.empty() ? "it has no UIPopupItem_RacePrize" : error);
            if (entry) engine::DestroyImmediate(entry);
            return;
        }
        item->SetReward(infos[i]);
        if (auto* rt = entry->GetComponent<engine::ui::RectTransform>())
            rt->SetAnchoredPosition({left + m_rewardSpacing * static_cast<float>(i), 0});
        // Kept so that the next BuildPrizes can destroy it.
        m_prizes.emplace_back(entry);
    }
}

void UIPopup_EventRace::SetContent() {
    auto* users = FindManager<UserDataManager>();
    auto* events = FindManager<EventManager>();
    if (!users) return;
    const EventRaceState state = users->GetEventRaceState();
    const bool ended = state == EventRaceState::End;
    const bool winner = events && events->IsEventRaceWinner();
    // Start shows the join view and any other state the race view. Inside the race view, End shows
    // the result and the rest the running part.
    Show(m_readyObject, state == EventRaceState::Start);
    Show(m_playObject, state != EventRaceState::Start);
    Show(m_endObject, ended);
    Show(m_runningObject, !ended);
    // Set in each state, whether or not the race has ended. Without an EventManager the player
    // counts as not having won.
    Show(m_endWinnerObject, winner);
    Show(m_endLoserObject, !winner);
    // The runners are left alone in the join view. Outside it, each gets its place in the list as
    // its number, so the order of m_runners matters.
    if (state != EventRaceState::Start)
        for (size_t no = 0; no < m_runners.size(); ++no)
            if (m_runners[no]) m_runners[no]->SetContent(static_cast<int32_t>(no), m_useAtlas);
    // Only the winner may claim (EventManager holds to it); the others see the result and close.
    if (m_claimButton) m_claimButton->gameObject().SetActive(events && events->CanClaimPrize());
}

void UIPopup_EventRace::SetTimeText(const std::string& text) {
    for (auto& t : m_timeTexts)
        if (t) t->SetText(text);
    // A tick redraws only a running race. In the join view and after the end just the time texts
    // change.
    auto* users = FindManager<UserDataManager>();
    if (users && users->GetEventRaceState() == EventRaceState::Running) SetContent();  // the runners move on
}

void UIPopup_EventRace::OnClick_RaceStart() {
    auto* users = FindManager<UserDataManager>();
    // Accepts the press only in Start, so a second press cannot set the state again.
    if (!users || users->GetEventRaceState() != EventRaceState::Start) return;
    users->SetEventRace(EventRaceState::Running);
    SetContent();
}

void UIPopup_EventRace::OnClick_Reward() {
    if (m_rewardListObject) m_rewardListObject->SetActive(!m_rewardListObject->activeSelf());
}

void UIPopup_EventRace::OnClick_ClaimPrize() {
    if (auto* events = FindManager<EventManager>())
        events->ClaimPrize(m_claimButton ? &m_claimButton->transform() : nullptr);
    if (m_claimButton) {
        // Asks again after the claim, so the button goes away as soon as CanClaimPrize says no.
        auto* events = FindManager<EventManager>();
        m_claimButton->gameObject().SetActive(events && events->CanClaimPrize());
    }
}

static const bool kRegistered = RegisterPopup<UIPopup_EventRace>([](auto& t) {
    using P = UIPopup_EventRace;
    // Lists the members a template may set. The atlas, the built prizes and the subscription id
    // are run-time state and stay out.
    t.Field("m_readyObject", &P::m_readyObject);
    t.Field("m_playObject", &P::m_playObject);
    t.Field("m_endObject", &P::m_endObject);
    t.Field("m_runningObject", &P::m_runningObject);
    t.Field("m_endWinnerObject", &P::m_endWinnerObject);
    t.Field("m_endLoserObject", &P::m_endLoserObject);
    t.Field("m_joinText", &P::m_joinText);
    t.Field("m_timeTexts", &P::m_timeTexts);
    t.Field("m_runners", &P::m_runners);
    t.Field("m_raceStartButton", &P::m_raceStartButton);
    t.Field("m_rewardButton", &P::m_rewardButton);
    t.Field("m_claimButton", &P::m_claimButton);
    t.Field("m_rewardListObject", &P::m_rewardListObject);
    t.Field("m_rewardParent", &P::m_rewardParent);
    t.Field("m_rewardItemTemplate", &P::m_rewardItemTemplate);
    t.Field("m_rewardSpacing", &P::m_rewardSpacing);
    t.Field("m_closeButtons", &P::m_closeButtons);
});
