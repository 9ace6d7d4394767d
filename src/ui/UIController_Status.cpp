/*
 * Fills the lobby bar's labels from player data and connects its buttons and refill timer to their
 * handlers. Initialize binds the buttons once and renews two HeartRefill subscriptions, whose
 * callbacks then switch the timer block and write the time labels. OnEnter rewrites hearts, name
 * and gold, and the same setters can be called one by one when a value changes. Clear and
 * OnDestroy both end the subscriptions. Managers are looked up at each use and tested for null, so
 * a missing one leaves the labels as they were.
 */
#include "ui/UIController_Status.hpp"

#include <spdlog/spdlog.h>

#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "ui/UILobbyPageController.hpp"

namespace {
using Schedule = UserScheduleManager::SchedulerType;

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// The visibility test is made on the bar, not on the target, so flying rewards get no landing
// place while the bar or one of its parents is inactive.
std::optional<engine::Vector3> ShownPosition(const engine::Component& owner,
                                             const engine::Ref<engine::Transform>& target) {
    if (!target || !owner.gameObject().activeInHierarchy()) return std::nullopt;
    return target->position();
}
}  // namespace

void UIController_Status::Initialize(const Parameters& parameters) {
    UIController<UIController_Status>::Initialize(parameters);
    // Keeps the template text before SetNameText writes over it. The second test matters when
    // Initialize runs again: the label may then hold a player's name, which must not become the
    // default.
    if (m_nameText && !m_defaultName) m_defaultName = m_nameText->text();

    // Each callback below holds this reference and tests it first, so a call that arrives once the
    // reference is empty does nothing.
    engine::Ref<UIController_Status> self(this);
    // AddListener adds to what is there, so binding on every Initialize would make one press run
    // its handler several times. Clear leaves the flag set because the listeners stay.
    if (!m_buttonsBound) {
        m_buttonsBound = true;
        auto bind = [&](const engine::Ref<engine::ui::Button>& button,
                        void (UIController_Status::*action)()) {
            if (button)
                button->onClick.AddListener([self, action] {
                    if (self) ((*self).*action)();
                });
        };
        bind(m_profileButton, &UIController_Status::OnClick_Profile);
        bind(m_heartButton, &UIController_Status::OnClick_HeartRefill);
        bind(m_goldButton, &UIController_Status::OnClick_Gold);
        bind(m_settingButton, &UIController_Status::OnClick_Setting);
    }

    // Must come before the new registrations: they overwrite both ids, and without the old ids the
    // earlier callbacks could no longer be deregistered.
    Unsubscribe();
    if (auto* schedules = FindManager<UserScheduleManager>()) {
        m_heartActiveSubscription =
            schedules->Regist(Schedule::HeartRefill, UserScheduleManager::TimerActivator([self](bool active) {
                                  if (self) self->SchedularHeartRefillActive(active);
                              }));
        m_heartTextSubscription = schedules->Regist(
            Schedule::HeartRefill, UserScheduleManager::TimerText([self](const std::string& text) {
                if (self) self->SchedulerHeartRefillText(text);
            }));
        // Called after both registrations, so that whatever it reports finds the bar already
        // listening.
        schedules->ActiveHeartRefill();
    }
}

void UIController_Status::Clear(const Parameters& parameters) {
    Unsubscribe();
    UIController<UIController_Status>::Clear(parameters);
}

void UIController_Status::OnDestroy() {
    Unsubscribe();
}

// May run repeatedly, as when OnDestroy follows Clear. An id of 0 means no subscription, and both
// ids are zeroed even when the schedule manager is already gone.
void UIController_Status::Unsubscribe() {
    auto* schedules = FindManager<UserScheduleManager>();
    if (schedules) {
        if (m_heartActiveSubscription) schedules->Deregist(Schedule::HeartRefill, m_heartActiveSubscription);
        if (m_heartTextSubscription) schedules->Deregist(Schedule::HeartRefill, m_heartTextSubscription);
    }
    m_heartActiveSubscription = m_heartTextSubscription = 0;
}

void UIController_Status::OnEnter() {
    SetHeartCount();
    SetNameText();
    SetGoldCount();
}

void UIController_Status::SetHeartCount() {
    auto* users = FindManager<UserDataManager>();
    if (users && m_heartCountText) m_heartCountText->SetText(std::to_string(users->GetHeart()));
}

void UIController_Status::SetGoldCount() {
    auto* users = FindManager<UserDataManager>();
    if (users && m_goldText) m_goldText->SetText(std::to_string(users->GetGold()));
}

void UIController_Status::SetNameText() {
    auto* users = FindManager<UserDataManager>();
    if (!users || !m_nameText) return;
    const auto& name = users->GetUserName();
    // An unset name and an empty one are treated alike. The label goes blank only when no template
    // text was kept.
    if (name && !name->empty())
        m_nameText->SetText(*name);
    else
        m_nameText->SetText(m_defaultName.value_or(""));
}

void UIController_Status::SchedularHeartRefillActive(bool active) {
    Show(m_heartTimeText, active);
    Show(m_heartRefillButton, active);
    Show(m_heartFullText, !active);
}

// Splits at every colon: "04:37" gives "04" from the first pass and "37" from the second, where no
// colon is found and the loop ends. At least one piece is stored even for an empty text, so
// pieces[0] exists. Pieces after the second are ignored.
void UIController_Status::SchedulerHeartRefillText(const std::string& text) {
    std::vector<std::string> pieces;
    size_t from = 0;
    for (;;) {
        const size_t colon = text.find(':', from);
        pieces.push_back(text.substr(from, colon == std::string::npos ? std::string::npos : colon - from));
        if (colon == std::string::npos) break;
        // For a text ending in a colon this equals the text's length, where substr still returns
        // an empty last piece.
        from = colon + 1;
    }
    // A text without a separator leaves the seconds label as it was rather than guessing.
    if (m_heartRefillTimeMinText) m_heartRefillTimeMinText->SetText(pieces[0]);
    if (pieces.size() > 1 && m_heartRefillTimeSecText) m_heartRefillTimeSecText->SetText(pieces[1]);
}

std::optional<engine::Vector3> UIController_Status::MoneyTarget() const {
    return ShownPosition(*this, m_moneyTarget);
}

std::optional<engine::Vector3> UIController_Status::ProfileTarget() const {
    return ShownPosition(*this, m_profileTarget);
}

void UIController_Status::OnClick_Profile() {
    PopupGateway::Open("UIPopup_Profile");
}

void UIController_Status::OnClick_HeartRefill() {
    auto* users = FindManager<UserDataManager>();
    auto* vars = FindManager<VariableManager>();
    if (!users || !vars) return;
    // Hearts above the cap also keep the popup closed: with a cap of 5, it opens at 4 but not at 5
    // or 6.
    if (users->GetHeart() >= vars->HeartMaxCount) return;
    PopupGateway::Open("UIPopup_HeartRefill");
}

void UIController_Status::OnClick_Gold() {
    if (auto* lobby = UILobbyPageController::Instance()) lobby->OnSelectPage(MenuType::Shop);
}

void UIController_Status::OnClick_Setting() {
    PopupGateway::Open("UIPopup_Option");
}

// Runs during static initialisation, so the class is registered without an explicit call. The
// compiler does not check the field strings against the members, so renaming a member does not
// change its string.
static const bool kRegistered =
    engine::RegisterComponent<UIController_Status>("UIController_Status", [](auto& t) {
        t.Field("m_profileTarget", &UIController_Status::m_profileTarget);
        t.Field("m_nameText", &UIController_Status::m_nameText);
        t.Field("m_heartCountText", &UIController_Status::m_heartCountText);
        t.Field("m_heartFullText", &UIController_Status::m_heartFullText);
        t.Field("m_heartTimeText", &UIController_Status::m_heartTimeText);
        t.Field("m_heartRefillTimeSecText", &UIController_Status::m_heartRefillTimeSecText);
        t.Field("m_heartRefillTimeMinText", &UIController_Status::m_heartRefillTimeMinText);
        t.Field("m_heartRefillButton", &UIController_Status::m_heartRefillButton);
        t.Field("m_goldText", &UIController_Status::m_goldText);
        t.Field("m_moneyTarget", &UIController_Status::m_moneyTarget);
        t.Field("m_profileButton", &UIController_Status::m_profileButton);
        t.Field("m_heartButton", &UIController_Status::m_heartButton);
        t.Field("m_goldButton", &UIController_Status::m_goldButton);
        t.Field("m_settingButton", &UIController_Status::m_settingButton);
    });
