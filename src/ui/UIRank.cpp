/*
 * Drives a ranking page on which six boards share one list, chosen by m_currentTabType. A button
 * goes through OnClick and NextTab to SetTab, which draws the lists the leaderboard manager holds
 * and asks for new ones when the board's last answer is missing or too old. Fetch requests the top
 * list, then the player's own; OnOwnListAnswered files the result under the tab that asked and
 * redraws only if that tab is still shown. Initialize has to come first, since it makes the rows
 * and listeners. The loading indicator doubles as the lock on button presses.
 */
#include "ui/UIRank.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>

#include "app/base/FindManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/TimeManager.hpp"
#include "content/LocalizeManager.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"

namespace {

void Show(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

bool IsWeekly(RankTabType tab) {
    return tab == RankTabType::Weekly_World || tab == RankTabType::Weekly_National;
}
bool IsDaily(RankTabType tab) {
    return tab == RankTabType::Daily_World || tab == RankTabType::Daily_National;
}
bool IsTotal(RankTabType tab) {
    return tab == RankTabType::Total_Score || tab == RankTabType::Total_Watermelon;
}

engine::ui::RectTransform* RectOf(engine::GameObject* object) {
    return object ? object->GetComponent<engine::ui::RectTransform>() : nullptr;
}

}  // namespace

// Tab names and periods differ: the Weekly tabs read the Monthly period and the Daily tabs the
// Weekly one. Fetch and SetContent both go through here, so the request and the later lookup stay
// on the same board. Weekly_World is served by the default case.
std::pair<PeriodType, RegionType> UIRank::BoardOf(TabType tab) {
    switch (tab) {
        case TabType::Weekly_National:
            return {PeriodType::Monthly, RegionType::Country};
        case TabType::Daily_World:
            return {PeriodType::Weekly, RegionType::All};
        case TabType::Daily_National:
            return {PeriodType::Weekly, RegionType::Country};
        case TabType::Total_Score:
            return {PeriodType::Total, RegionType::Score};
        case TabType::Total_Watermelon:
            return {PeriodType::Total, RegionType::Vexa};
        default:
            return {PeriodType::Monthly, RegionType::All};
    }
}

// Returns current when the button leads nowhere, which OnClick takes as nothing to do. For
// example, Total from Daily_National gives Total_Watermelon, and Weekly from there gives
// Weekly_National, so the choice survives the round trip.
UIRank::TabType UIRank::NextTab(RankButton button, TabType current) {
    using T = TabType;
    // The World/National choice carries over between weekly and daily, and maps onto
    // Score/Watermelon on the all-time boards.
    const bool world = current == T::Weekly_World || current == T::Daily_World || current == T::Total_Score;
    // Under None both choices are false, so no button moves the page before its first tab is set.
    const bool national =
        current == T::Weekly_National || current == T::Daily_National || current == T::Total_Watermelon;
    switch (button) {
        case RankButton::Weekly:
            if (IsWeekly(current)) return current;
            return world ? T::Weekly_World : national ? T::Weekly_National : current;
        case RankButton::Daily:
            if (IsDaily(current)) return current;
            return world ? T::Daily_World : national ? T::Daily_National : current;
        case RankButton::Total:
            if (IsTotal(current)) return current;
            return world ? T::Total_Score : national ? T::Total_Watermelon : current;
        case RankButton::World:
            return current == T::Daily_National    ? T::Daily_World
                   : current == T::Weekly_National ? T::Weekly_World
                                                   : current;
        case RankButton::National:
            return current == T::Daily_World    ? T::Daily_National
                   : current == T::Weekly_World ? T::Weekly_National
                                                : current;
        case RankButton::Score:
            return current == T::Total_Watermelon ? T::Total_Score : current;
        case RankButton::Watermelon:
            return current == T::Total_Score ? T::Total_Watermelon : current;
    }
    return current;
}

// Korean and Japanese have their own codes; other languages, and a missing manager, fall back to
// English.
std::string UIRank::GameLocale() {
    auto* localize = FindManager<LocalizeManager>();
    switch (localize ? localize->CurrentLanguage : LanguageType::ENG) {
        case LanguageType::KOR:
            return "ko";
        case LanguageType::JP:
            return "ja";
        default:
            return "en";
    }
}

int32_t UIRank::Now() {
    auto* time = FindManager<TimeManager>();
    return time ? time->GetCurrentTime() : 0;
}

void UIRank::Initialize() {
    // Set before the early return, so a repeated call still makes this page the current instance.
    s_instance = this;
    if (m_initialized) return;  // rows, listeners and subscriptions are made once
    m_initialized = true;

    // The list reads: the player's header, the placeholder, the player's row, the top-10 header, the
    // ten top rows.
    if (m_uiRankDivisionBlankObject) m_uiRankDivisionBlankObject->transform().SetAsFirstSibling();
    // Each SetAsFirstSibling goes ahead of the one before, so moving the header second puts it
    // above the placeholder.
    if (m_uiRankDivisionMineObject) m_uiRankDivisionMineObject->transform().SetAsFirstSibling();
    // Appends up to count rows from the template, each hidden until SetContent fills it. A
    // template that cannot be used is logged and ends the loop, which leaves the list shorter;
    // SetContent therefore goes by the list's size and not by the count.
    auto makeRows = [&](int count, std::vector<engine::Ref<UIRank_Item>>& rows) {
        for (int i = 0; i < count && m_uiRankItemParent; ++i) {
            std::string error;
            engine::GameObject* row = engine::TemplateLibrary::Get().Instantiate(
                m_uiRankItemListTemplate, m_uiRankItemParent.Get(), &error);
            UIRank_Item* item = row ? row->GetComponent<UIRank_Item>() : nullptr;
            if (!item) {
                spdlog::error("UIRank: the row template {} cannot be used: {}", m_uiRankItemListTemplate,
                              error.empty() ? "it has no UIRank_Item" : error);
                if (row) engine::DestroyImmediate(row);
                return;
            }
            row->transform().SetAsLastSibling();
            row->SetActive(false);
            rows.emplace_back(item);
        }
    };
    makeRows(m_myRankCount, m_myRankItemList);
    for (auto& row : m_myRankItemList)
        if (row) row->SetMine(true);
    // Must stay between the two makeRows calls: the player's rows are already above it, and the
    // top rows are appended below.
    if (m_uiRankDivisionTop10Object) m_uiRankDivisionTop10Object->transform().SetAsLastSibling();
    makeRows(m_topRankCount, m_topRankItemList);
    // None is what makes the first OnFocus choose an opening tab.
    m_currentTabType = TabType::None;

    engine::Ref<UIRank> self(this);
    auto bind = [&](const engine::Ref<engine::ui::Button>& button, void (UIRank::*action)()) {
        if (button)
            button->onClick.AddListener([self, action] {
                if (self) ((*self).*action)();
            });
    };
    bind(m_weeklyButton, &UIRank::OnClick_Weekly);
    bind(m_dailyButton, &UIRank::OnClick_Daily);
    bind(m_totalButton, &UIRank::OnClick_Total);
    bind(m_worldButton, &UIRank::OnClick_World);
    bind(m_nationalButton, &UIRank::OnClick_National);
    bind(m_scoreButton, &UIRank::OnClick_Score);
    bind(m_watermelonButton, &UIRank::OnClick_Watermelon);
    bind(m_retryButton, &UIRank::OnClick_Retry);

    if (auto* schedules = FindManager<UserScheduleManager>()) {
        using S = UserScheduleManager::SchedulerType;
        if (m_dailySubscription) schedules->Deregist(S::DailyRankReset, m_dailySubscription);
        if (m_weeklySubscription) schedules->Deregist(S::WeeklyRankReset, m_weeklySubscription);
        // Both timers stay subscribed whichever tab is shown; SetDailyResetTime and
        // SetWeeklyResetTime drop text that does not belong to it. The ids are kept for OnDestroy,
        // where 0 counts as not subscribed.
        m_dailySubscription =
            schedules->Regist(S::DailyRankReset, UserScheduleManager::TimerText([self](const std::string& t) {
                                  if (self) self->SetDailyResetTime(t);
                              }));
        m_weeklySubscription = schedules->Regist(S::WeeklyRankReset,
                                                 UserScheduleManager::TimerText([self](const std::string& t) {
                                                     if (self) self->SetWeeklyResetTime(t);
                                                 }));
    }
    SetLoading(false);
    Show(m_failedObject, false);
    Show(m_uiRankDivisionBlankObject, false);
    LayoutList();
}

void UIRank::OnDestroy() {
    // Cleared only while it still points here, so destroying an older page does not unset a newer
    // one.
    if (s_instance.Get() == this) s_instance = nullptr;
    auto* schedules = FindManager<UserScheduleManager>();
    if (!schedules) return;
    using S = UserScheduleManager::SchedulerType;
    if (m_dailySubscription) schedules->Deregist(S::DailyRankReset, m_dailySubscription);
    if (m_weeklySubscription) schedules->Deregist(S::WeeklyRankReset, m_weeklySubscription);
    m_dailySubscription = m_weeklySubscription = 0;
}

void UIRank::OnEnter() {
    // The timeout stops with the page while the lobby is away: an indicator left showing would
    // block the tabs for good.
    if (!m_waitRoutine.IsRunning()) SetLoading(false);
    auto* users = FindManager<UserDataManager>();
    const std::string code = users ? users->GetUserCountryCode().value_or("") : "";
    // Without a country code, or a name for it, the national labels keep the text they have.
    const std::string name =
        code.empty() ? std::string{} : platform::Region().DisplayCountry(code, GameLocale());
    if (!name.empty())
        for (auto& label : m_nationalTexts)
            if (label) label->SetText(name);
    SetScrollVIewSize();
}

// The first focus picks Weekly_World and may open the name editor. Later ones pass the current tab
// to SetTab again, which fetches if the board is due and otherwise changes nothing.
void UIRank::OnFocus() {
    SetScrollVIewSize();
    if (m_currentTabType != TabType::None) {
        SetTab(m_currentTabType);
        return;
    }
    SetTab(TabType::Weekly_World);
    auto* users = FindManager<UserDataManager>();
    if (users && users->GetFreeEditName()) PopupGateway::Open("UIPopup_EditName");
}

std::optional<int32_t> UIRank::RefreshTime(TabType tab) const {
    auto it = m_refreshTimeDictionary.find(tab);
    if (it == m_refreshTimeDictionary.end()) return std::nullopt;
    return it->second;
}

bool UIRank::IsLoading() const {
    return m_scrollViewLoadingObject && m_scrollViewLoadingObject->activeSelf();
}

bool UIRank::IsFailedShown() const {
    return m_failedObject && m_failedObject->activeSelf();
}

void UIRank::SetLoading(bool shown) {
    Show(m_scrollViewLoadingObject, shown);
}

void UIRank::ShowTab(TabType tab) {
    // The reset-time setters compare with this field, so it must hold the new tab before the rank
    // timers are activated below.
    m_currentTabType = tab;
    if (IsTotal(tab) && m_totalText)
        if (auto* localize = FindManager<LocalizeManager>())
            m_totalText->SetText(localize->GetLanguage(tab == TabType::Total_Score ? "UI_Rank_TotalScore"
                                                                                   : "UI_Rank_Watermelon"));
    Show(m_uiRankTabObject, !IsTotal(tab));
    Show(m_uiTotalTabObject, IsTotal(tab));
    Show(m_resetTimeObject, !IsTotal(tab));
    // The total boards show no reset time, so the text left by the previous tab is emptied.
    if (IsTotal(tab) && m_resetTimeText) m_resetTimeText->SetText("");
    if (auto* schedules = FindManager<UserScheduleManager>()) {
        schedules->ActiveDailyRankReset();
        schedules->ActiveWeeklyRankReset();
    }
    Show(m_weeklyButtonObject, IsWeekly(tab));
    Show(m_dailyButtonObject, IsDaily(tab));
    Show(m_totalButtonObject, IsTotal(tab));
    Show(m_worldButtonObject, tab == TabType::Weekly_World || tab == TabType::Daily_World);
    Show(m_nationalButtonObject, tab == TabType::Weekly_National || tab == TabType::Daily_National);
    Show(m_scoreButtonObject, tab == TabType::Total_Score);
    Show(m_watermelonButtonObect, tab == TabType::Total_Watermelon);
    SetLoading(false);
}

void UIRank::SetTab(TabType tab) {
    if (tab == TabType::None) return;
    const auto stored = RefreshTime(tab);
    // A board stays fresh for kRefreshSeconds after its last answer. If that were 60, an answer
    // stored at 1000 would count as fresh through 1059 and be asked for again from 1060.
    if (stored && *stored + kRefreshSeconds > Now()) {
        if (tab == m_currentTabType) return;
        ShowTab(tab);
        SetContent();
        return;
    }
    ShowTab(tab);
    SetContent();  // what the client still holds for this board, under the indicator
    Fetch(tab);
}

// Raises the indicator and starts a timeout that takes it away if no answer comes. The requests
// run one after the other, the player's own list only once the top list has answered, so the last
// callback knows both results.
void UIRank::Fetch(TabType tab) {
    SetLoading(true);
    Show(m_failedObject, false);
    // Only one timeout may run: one left from an earlier fetch would hide this one's indicator too
    // early.
    m_waitRoutine.Stop();
    m_waitRoutine = StartRoutine(LoadingTimeout());
    auto* board = FindManager<LeaderboardManager>();
    if (!board) {  // nobody to ask: say so at once
        // Marked before SetContent, which reads the set to decide whether to show the failed
        // object.
        m_failedTabs.insert(tab);
        SetContent();
        m_waitRoutine.Stop();
        return;
    }
    // Plain copies: lambdas may not capture structured bindings on every compiler we build with.
    const auto asked = BoardOf(tab);
    const PeriodType period = asked.first;
    const RegionType region = asked.second;
    engine::Ref<UIRank> self(this);
    board->RequestGetRankListTop(
        m_topRankCount, region, period,
        [self, tab, period, region](RegionType, const std::string&,
                                    const std::optional<QuillonGetRankInfo>& top) {
            if (!self) return;
            auto* again = FindManager<LeaderboardManager>();
            if (!again) return;
            // Only the success of the top list is carried on; SetContent reads its rows from the
            // manager later.
            const bool topFailed = !top.has_value();
            again->RequestGetMyRankList(
                m_myRankCount, region, period,
                [self, tab, topFailed](RegionType, const std::string&,
                                       const std::optional<QuillonGetRankInfo>& mine) {
                    if (self) self->OnOwnListAnswered(tab, topFailed, mine);
                });
        });
}

// Counts as a failure only when both lists are missing. A failure leaves the refresh time as it
// was, so the next SetTab for the board asks again; a single list is enough to clear the mark and
// start a new refresh period.
void UIRank::OnOwnListAnswered(TabType tab, bool topFailed, const std::optional<QuillonGetRankInfo>& mine) {
    // Everything here goes to the board that asked, `tab`, whichever tab is shown by now.
    if (topFailed && !mine) {
        m_failedTabs.insert(tab);
    } else {
        m_failedTabs.erase(tab);
        m_refreshTimeDictionary[tab] = Now();
    }
    // Only the first entry's rank is stored, and only above 0, so an empty list or a rank of 0
    // leaves the saved one untouched.
    if (mine && !mine->userList.empty() && mine->userList.front().Rank > 0)
        StoreRank(tab, mine->userList.front().Rank);
    if (tab != m_currentTabType) return;  // a late answer for another tab leaves the shown one alone
    SetContent();
    // Reached only for the shown tab; stopping the timeout for another one could take it from a
    // fetch that is still waiting.
    m_waitRoutine.Stop();
}

void UIRank::StoreRank(TabType tab, int32_t rank) const {
    auto* users = FindManager<UserDataManager>();
    if (!users) return;
    switch (tab) {
        case TabType::Daily_World:
            users->SetDailyWorldRank(rank);
            break;
        case TabType::Weekly_World:
            users->SetWeeklyWorldRank(rank);
            break;
        case TabType::Daily_National:
            users->SetDailyNationalRank(rank);
            break;
        case TabType::Weekly_National:
            users->SetWeeklyNationalRank(rank);
            break;
        case TabType::Total_Score:
            users->SetTotalScoreRank(rank);
            break;
        case TabType::Total_Watermelon:
            users->SetTotalWatermelonCountRank(rank);
            break;
        default:
            break;
    }
}

// Only hides the indicator. The requests are not cancelled, so an answer after the timeout still
// reaches OnOwnListAnswered and is drawn if its tab is showing.
engine::Routine UIRank::LoadingTimeout() {
    co_await engine::WaitForSeconds{kLoadingTimeout};
    SetLoading(false);
}

// Draws what the manager holds for the current tab without asking for anything. It also hides the
// indicator, which is why SetTab and OnClick_Retry call it before Fetch and not after.
void UIRank::SetContent() {
    SetLoading(false);
    if (m_currentTabType == TabType::None) return;
    const auto [period, region] = BoardOf(m_currentTabType);
    auto* board = FindManager<LeaderboardManager>();
    // The last argument picks the list: true for the top rows, false for the player's own.
    const QuillonGetRankInfo* top = board ? board->GetRankInfo(period, region, true) : nullptr;
    const QuillonGetRankInfo* mine = board ? board->GetRankInfo(period, region, false) : nullptr;

    // All rows are hidden first, so a shorter list leaves none behind from the previous tab.
    for (auto& row : m_topRankItemList)
        if (row) row->gameObject().SetActive(false);
    for (auto& row : m_myRankItemList)
        if (row) row->gameObject().SetActive(false);
    // Bounded by the rows that exist: with 10 rows, 12 entries fill 10 and 4 entries fill 4.
    const size_t topCount = top ? std::min(top->userList.size(), m_topRankItemList.size()) : 0;
    for (size_t i = 0; i < topCount; ++i) {
        if (!m_topRankItemList[i]) continue;
        m_topRankItemList[i]->gameObject().SetActive(true);
        m_topRankItemList[i]->SetContent(top->userList[i]);
    }
    const bool hasMine = mine && !mine->userList.empty();
    Show(m_uiRankDivisionBlankObject, !hasMine);
    if (hasMine) {
        const size_t count = std::min(mine->userList.size(), m_myRankItemList.size());
        for (size_t i = 0; i < count; ++i) {
            if (!m_myRankItemList[i]) continue;
            m_myRankItemList[i]->gameObject().SetActive(true);
            m_myRankItemList[i]->SetContent(mine->userList[i]);
        }
    }
    // Nothing to show and the last fetch reached nobody: say so instead of an empty board.
    Show(m_failedObject, topCount == 0 && !hasMine && m_failedTabs.count(m_currentTabType) > 0);
    // Positions depend on which children are active, so the layout comes after the last show or
    // hide.
    LayoutList();
}

// Makes an answered board look long out of date. A board without an entry needs no change, since
// SetTab fetches it anyway.
void UIRank::ResetRankRefreshTime(TabType tabType) {
    auto it = m_refreshTimeDictionary.find(tabType);
    if (it != m_refreshTimeDictionary.end()) it->second = 0;
}

void UIRank::SetDailyResetTime(const std::string& time) {
    if (IsDaily(m_currentTabType) && m_resetTimeText) m_resetTimeText->SetText(time);
}

void UIRank::SetWeeklyResetTime(const std::string& time) {
    if (IsWeekly(m_currentTabType) && m_resetTimeText) m_resetTimeText->SetText(time);
}

void UIRank::OnClick(RankButton button) {
    // Presses are dropped, not queued, while the indicator shows; an answer or the timeout ends
    // that.
    if (IsLoading()) return;
    const TabType next = NextTab(button, m_currentTabType);
    if (next != m_currentTabType) SetTab(next);
}

void UIRank::OnClick_Retry() {
    if (IsLoading() || m_currentTabType == TabType::None) return;
    // A failed fetch writes no time, so the 0 set here keeps the board due until an answer comes.
    ResetRankRefreshTime(m_currentTabType);
    const TabType tab = m_currentTabType;
    // Repeats the fetching half of SetTab, so no freshness test stands between the press and the
    // request.
    ShowTab(tab);
    SetContent();
    Fetch(tab);
}

// Fits the list between two anchors that need not share its parent: their world corners are
// brought into the parent's space through its inverse matrix. If a part is missing or the matrix
// has no inverse, the old size stays.
void UIRank::SetScrollVIewSize() {
    engine::ui::RectTransform* view = m_scrollViewRectTransform.Get();
    engine::ui::RectTransform* parent = view ? view->parentRectTransform() : nullptr;
    if (!parent || !m_scrollViewTopAnchor || !m_scrollViewBotAnchor) return;
    const auto inverse = parent->worldMatrix().Inverse();
    if (!inverse) return;
    engine::Vector3 top[4], bottom[4];
    m_scrollViewTopAnchor->GetWorldCorners(top);
    m_scrollViewBotAnchor->GetWorldCorners(bottom);
    // The anchors' centres in the parent's space.
    const float topY = inverse->Apply({(top[0].x + top[2].x) / 2, (top[0].y + top[2].y) / 2}).y;
    const float bottomY =
        inverse->Apply({(bottom[0].x + bottom[2].x) / 2, (bottom[0].y + bottom[2].y) / 2}).y;
    // Kept for LateUpdate, which fits the list again only when the anchors have left these values.
    m_fittedTop = topY;
    m_fittedBottom = bottomY;
    const engine::Rect area = parent->rect();
    // Anchored to the parent's vertical middle: the list's centre sits halfway between the anchors.
    view->SetAnchorMin({view->anchorMin().x, 0.5f});
    // With both vertical anchors at 0.5 the size delta is the height itself, not a difference from
    // the parent's height.
    view->SetAnchorMax({view->anchorMax().x, 0.5f});
    view->SetPivot({view->pivot().x, 0.5f});
    // With a parent rect that starts at -400 and is 800 high, the middle is 0; anchors at 300 and
    // -100 then give position 100 and height 400.
    const float middle = area.y + area.height * 0.5f;
    view->SetAnchoredPosition({view->anchoredPosition().x, (topY + bottomY) / 2 - middle});
    // Clamped so a top anchor below the bottom one gives height 0 and not a negative size.
    view->SetSizeDelta({view->sizeDelta().x, std::max(0.0f, topY - bottomY)});
}

void UIRank::LateUpdate() {
    // A resized window moves the anchors: fit the list again (two reads, no allocation).
    if (!m_scrollViewTopAnchor || !m_scrollViewBotAnchor || !m_scrollViewRectTransform) return;
    engine::ui::RectTransform* parent = m_scrollViewRectTransform->parentRectTransform();
    if (!parent) return;
    const auto inverse = parent->worldMatrix().Inverse();
    if (!inverse) return;
    engine::Vector3 top[4], bottom[4];
    m_scrollViewTopAnchor->GetWorldCorners(top);
    m_scrollViewBotAnchor->GetWorldCorners(bottom);
    const float topY = inverse->Apply({(top[0].x + top[2].x) / 2, (top[0].y + top[2].y) / 2}).y;
    const float bottomY =
        inverse->Apply({(bottom[0].x + bottom[2].x) / 2, (bottom[0].y + bottom[2].y) / 2}).y;
    // Moves of up to 0.5 are ignored: from 300, a change to 300.25 does nothing and one to 301
    // fits the list again. SetScrollVIewSize stores the new values, which ends the difference.
    if (std::abs(topY - m_fittedTop) > 0.5f || std::abs(bottomY - m_fittedBottom) > 0.5f) SetScrollVIewSize();
}

// Stacks the active children downwards in sibling order and sizes the content to hold them. Hidden
// rows and children without a RectTransform take no space, so it has to run again whenever
// visibility changes.
void UIRank::LayoutList() {
    engine::ui::RectTransform* content =
        m_uiRankItemParent ? RectOf(&m_uiRankItemParent->gameObject()) : nullptr;
    if (!content) return;
    float y = 0;
    bool first = true;
    for (int i = 0; i < m_uiRankItemParent->childCount(); ++i) {
        engine::Transform* child = m_uiRankItemParent->GetChild(i);
        if (!child || !child->gameObject().activeSelf()) continue;
        engine::ui::RectTransform* rt = RectOf(&child->gameObject());
        if (!rt) continue;
        // Spacing goes between rows and once more after the last: rows 40 and 60 high with a
        // spacing of 10 sit at 0 and -50, and the content becomes 120 high.
        if (!first) y += m_listSpacing;
        first = false;
        // Rows hang from the top edge of the list, stretched across it.
        rt->SetAnchorMin({rt->anchorMin().x, 1});
        rt->SetAnchorMax({rt->anchorMax().x, 1});
        rt->SetPivot({rt->pivot().x, 1});
        rt->SetAnchoredPosition({rt->anchoredPosition().x, -y});
        y += rt->sizeDelta().y;
    }
    content->SetSizeDelta({content->sizeDelta().x, y + m_listSpacing});
}

// Registration happens as this constant is initialized, so nothing has to call it.
static const bool kRegistered = engine::RegisterComponent<UIRank>("UIRank", [](auto& t) {
    t.Field("m_weeklyButtonObject", &UIRank::m_weeklyButtonObject);
    t.Field("m_dailyButtonObject", &UIRank::m_dailyButtonObject);
    t.Field("m_totalButtonObject", &UIRank::m_totalButtonObject);
    t.Field("m_worldButtonObject", &UIRank::m_worldButtonObject);
    t.Field("m_nationalButtonObject", &UIRank::m_nationalButtonObject);
    t.Field("m_scoreButtonObject", &UIRank::m_scoreButtonObject);
    t.Field("m_watermelonButtonObect", &UIRank::m_watermelonButtonObect);
    t.Field("m_uiRankTabObject", &UIRank::m_uiRankTabObject);
    t.Field("m_uiTotalTabObject", &UIRank::m_uiTotalTabObject);
    t.Field("m_uiRankDivisionTop10Object", &UIRank::m_uiRankDivisionTop10Object);
    t.Field("m_uiRankDivisionMineObject", &UIRank::m_uiRankDivisionMineObject);
    t.Field("m_uiRankDivisionBlankObject", &UIRank::m_uiRankDivisionBlankObject);
    t.Field("m_uiRankItemListTemplate", &UIRank::m_uiRankItemListTemplate);
    t.Field("m_uiRankItemParent", &UIRank::m_uiRankItemParent);
    t.Field("m_scrollViewLoadingObject", &UIRank::m_scrollViewLoadingObject);
    t.Field("m_scrollViewRectTransform", &UIRank::m_scrollViewRectTransform);
    t.Field("m_scrollViewTopAnchor", &UIRank::m_scrollViewTopAnchor);
    t.Field("m_scrollViewBotAnchor", &UIRank::m_scrollViewBotAnchor);
    t.Field("m_totalText", &UIRank::m_totalText);
    t.Field("m_resetTimeText", &UIRank::m_resetTimeText);
    t.Field("m_nationalTexts", &UIRank::m_nationalTexts);
    t.Field("m_weeklyButton", &UIRank::m_weeklyButton);
    t.Field("m_dailyButton", &UIRank::m_dailyButton);
    t.Field("m_totalButton", &UIRank::m_totalButton);
    t.Field("m_worldButton", &UIRank::m_worldButton);
    t.Field("m_nationalButton", &UIRank::m_nationalButton);
    t.Field("m_scoreButton", &UIRank::m_scoreButton);
    t.Field("m_watermelonButton", &UIRank::m_watermelonButton);
    t.Field("m_resetTimeObject", &UIRank::m_resetTimeObject);
    t.Field("m_failedObject", &UIRank::m_failedObject);
    t.Field("m_retryButton", &UIRank::m_retryButton);
    t.Field("m_listSpacing", &UIRank::m_listSpacing);
});
