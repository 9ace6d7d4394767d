/*
 * Shows the refill timer and trades a watched advert for hearts. OnEnter registers two listeners
 * on one schedule, an on/off signal and a text, and keeps their ids for Unsubscribe. The popup
 * closes from its buttons, from the on/off signal once the hearts are full, or from the advert's
 * callback.
 */
#include "ui/UIPopup_HeartRefill.hpp"

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"

namespace {
using Schedule = UserScheduleManager::SchedulerType;

void LogDesignEvent(const std::string& name) {
    if (auto* analytics = Analytics::Instance()) analytics->LogDesignEvent(name);
}
}  // namespace

void UIPopup_HeartRefill::Awake() {
    engine::Ref<UIPopup_HeartRefill> self(this);
    for (auto& button : m_closeButtons)
        if (button)
            button->onClick.AddListener([self] {
                if (self) self->Close();
            });
    if (m_adsButton)
        m_adsButton->onClick.AddListener([self] {
            if (self) self->AdsHeart();
        });
}

void UIPopup_HeartRefill::OnEnter(const Parameters&) {
    // Clears ids left by an earlier entry; storing new ones over them would leave the old
    // listeners registered.
    Unsubscribe();
    auto* schedules = FindManager<UserScheduleManager>();
    if (!schedules) return;
    engine::Ref<UIPopup_HeartRefill> self(this);
    m_activeSubscription =
        schedules->Regist(Schedule::HeartRefill, UserScheduleManager::TimerActivator([self](bool on) {
                              if (self) self->SchedularHeartRefillActive(on);
                          }));
    m_textSubscription = schedules->Regist(Schedule::HeartRefill,
                                           UserScheduleManager::TimerText([self](const std::string& text) {
                                               if (self) self->SchedulerHeartRefillText(text);
                                           }));
    // Comes last, so both listeners are in place when the schedule is activated.
    schedules->ActiveHeartRefill();
}

void UIPopup_HeartRefill::OnExit() {
    Unsubscribe();
}

void UIPopup_HeartRefill::Unsubscribe() {
    if (auto* schedules = FindManager<UserScheduleManager>()) {
        if (m_activeSubscription) schedules->Deregist(Schedule::HeartRefill, m_activeSubscription);
        if (m_textSubscription) schedules->Deregist(Schedule::HeartRefill, m_textSubscription);
    }
    // Zero means not registered, so a further call from OnDestroy after OnExit deregisters
    // nothing.
    m_activeSubscription = m_textSubscription = 0;
}

void UIPopup_HeartRefill::SchedulerHeartRefillText(const std::string& text) {
    if (m_timeText) m_timeText->SetText(text);
}

void UIPopup_HeartRefill::SchedularHeartRefillActive(bool active) {
    // Only the stop signal matters. With a maximum of 5, a stop at 4 hearts leaves the popup open;
    // 5 or more closes it.
    if (active) return;
    auto* users = FindManager<UserDataManager>();
    auto* vars = FindManager<VariableManager>();
    if (users && vars && users->GetHeart() >= vars->HeartMaxCount) Close();
}

void UIPopup_HeartRefill::AdsHeart() {
    engine::Ref<UIPopup_HeartRefill> self(this);
    AdManager::RequestRewardVideo([](bool) {},
                                  [self](bool watched) {
                                      // Logged when the advert request reports back, watched or
                                      // not; the second event below marks a watched one.
                                      LogDesignEvent("RewardAds:Click:HeartRefill");
                                      if (!watched) return;
                                      auto* users = FindManager<UserDataManager>();
                                      auto* vars = FindManager<VariableManager>();
                                      // Adds a full set to what is there: 2 hearts with a maximum
                                      // of 5 asks SetHeart for 7. The count may thus pass the
                                      // maximum, which the >= in SchedularHeartRefillActive allows
                                      // for.
                                      if (users && vars)
                                          users->SetHeart(users->GetHeart() + vars->HeartMaxCount);
                                      LogDesignEvent("RewardAds:HeartRefill");
                                      // The hearts are given even if the popup has gone meanwhile;
                                      // only the closing needs it.
                                      if (self) self->Close();
                                  });
}

static const bool kRegistered = RegisterPopup<UIPopup_HeartRefill>([](auto& t) {
    t.Field("m_timeText", &UIPopup_HeartRefill::m_timeText);
    t.Field("m_adsButton", &UIPopup_HeartRefill::m_adsButton);
    t.Field("m_closeButtons", &UIPopup_HeartRefill::m_closeButtons);
});
