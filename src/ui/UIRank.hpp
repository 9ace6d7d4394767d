// UIRank: the lobby's fourth page, the leaderboards. It shows one of six boards (weekly and daily,
// each world-wide or for the player's country, and the all-time score and watermelon boards): the
// top 10 and the player's own row, and the time left until the shown board resets.
//
// Rules:
// - The leaderboard client (LeaderboardManager) asks the service and keeps the lists; this page
//   chooses what to ask and when, and draws from the client's cache (SetContent).
// - A board's answer stays good for kRefreshSeconds of the game clock (TimeManager) after its last
//   complete fetch; ResetRankRefreshTime makes it stale at once (the game flow calls it after a sent
//   score). Only the own-list answer completes a fetch. A fetch whose two lists both failed stores no
//   time, so the next selection of that board asks again; its rows show "could not reach" until then.
// - An answer belongs to the board that asked for it: its time and the player's rank go to that board
//   even when another tab is shown by then, and it redraws the page only while its board is shown.
// - While a fetch runs the loading indicator shows (at most kLoadingTimeout seconds of game time) and
//   the tab buttons are ignored.
// - Rows are made once by Initialize (the player's header, the no-rank placeholder, the player's row,
//   the top-10 header, ten rows) and reused; the list is stacked top-down and fitted between its two
//   anchors (SetScrollVIewSize), so it scrolls under the tabs on any window.
// Initialize publishes the page (Instance) for the links that reach it; main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/Routine.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "services/LeaderboardManager.hpp"
#include "ui/UILobbyPage.hpp"
#include "ui/UIRank_Item.hpp"

class UIRank : public UILobbyPage {
public:
    using TabType = RankTabType;
    enum class RankButton : int32_t { Weekly, Daily, World, National, Total, Score, Watermelon };

    static constexpr int32_t m_topRankCount = 10;
    static constexpr int32_t m_myRankCount = 1;
    static constexpr int32_t kRefreshSeconds = 300;
    static constexpr float kLoadingTimeout = 60;

    // ---- template settings ----
    engine::Ref<engine::GameObject> m_weeklyButtonObject, m_dailyButtonObject, m_totalButtonObject;
    engine::Ref<engine::GameObject> m_worldButtonObject, m_nationalButtonObject;
    engine::Ref<engine::GameObject> m_scoreButtonObject, m_watermelonButtonObect;
    engine::Ref<engine::GameObject> m_uiRankTabObject;   // World / National row
    engine::Ref<engine::GameObject> m_uiTotalTabObject;  // Score / Watermelon row
    engine::Ref<engine::GameObject> m_uiRankDivisionTop10Object;
    engine::Ref<engine::GameObject> m_uiRankDivisionMineObject;
    engine::Ref<engine::GameObject> m_uiRankDivisionBlankObject;
    std::string m_uiRankItemListTemplate = "ui/UIRank_Item.json";  // the row's template file
    engine::Ref<engine::Transform> m_uiRankItemParent;
    engine::Ref<engine::GameObject> m_scrollViewLoadingObject;
    engine::Ref<engine::ui::RectTransform> m_scrollViewRectTransform;
    engine::Ref<engine::ui::RectTransform> m_scrollViewTopAnchor;
    engine::Ref<engine::ui::RectTransform> m_scrollViewBotAnchor;
    engine::Ref<engine::ui::Text> m_totalText;
    engine::Ref<engine::ui::Text> m_resetTimeText;
    std::vector<engine::Ref<engine::ui::Text>> m_nationalTexts;
    // The buttons (their selected looks are the objects above), the reset-time row (hidden on the
    // all-time boards), the "could not reach the rankings" panel and its retry button.
    engine::Ref<engine::ui::Button> m_weeklyButton, m_dailyButton, m_totalButton;
    engine::Ref<engine::ui::Button> m_worldButton, m_nationalButton, m_scoreButton, m_watermelonButton;
    engine::Ref<engine::GameObject> m_resetTimeObject;
    engine::Ref<engine::GameObject> m_failedObject;
    engine::Ref<engine::ui::Button> m_retryButton;
    float m_listSpacing = 16;  // between the list's rows and headers

    static UIRank* Instance() { return s_instance.Get(); }

    void Initialize() override;
    void OnEnter() override;
    void OnFocus() override;
    void OnDestroy() override;
    void LateUpdate() override;

    void SetTab(TabType tab);
    void SetContent();
    void ResetRankRefreshTime(TabType tabType);
    void SetDailyResetTime(const std::string& time);
    void SetWeeklyResetTime(const std::string& time);
    void SetScrollVIewSize();

    void OnClick_Weekly() { OnClick(RankButton::Weekly); }
    void OnClick_Daily() { OnClick(RankButton::Daily); }
    void OnClick_World() { OnClick(RankButton::World); }
    void OnClick_National() { OnClick(RankButton::National); }
    void OnClick_Total() { OnClick(RankButton::Total); }
    void OnClick_Score() { OnClick(RankButton::Score); }
    void OnClick_Watermelon() { OnClick(RankButton::Watermelon); }
    // Fetches the shown board again (the "could not reach" panel's button).
    void OnClick_Retry();

    // The board a tab shows; (Monthly, All) for None.
    static std::pair<PeriodType, RegionType> BoardOf(TabType tab);
    // The tab a button leads to from `current`; `current` itself when the button does nothing there.
    static TabType NextTab(RankButton button, TabType current);
    // The locale of the game's language ("en", "ko", "ja"), for country names.
    static std::string GameLocale();

    // ---- state, for tests ----
    TabType CurrentTab() const { return m_currentTabType; }
    bool IsLoading() const;
    bool IsFailedShown() const;
    // The board's stored fetch time (TimeManager clock), or none when never fetched.
    std::optional<int32_t> RefreshTime(TabType tab) const;
    const std::vector<engine::Ref<UIRank_Item>>& TopRows() const { return m_topRankItemList; }
    const std::vector<engine::Ref<UIRank_Item>>& MyRows() const { return m_myRankItemList; }

private:
    void OnClick(RankButton button);
    void ShowTab(TabType tab);
    void Fetch(TabType tab);
    void OnOwnListAnswered(TabType tab, bool topFailed, const std::optional<QuillonGetRankInfo>& mine);
    void StoreRank(TabType tab, int32_t rank) const;
    void SetLoading(bool shown);
    void LayoutList();
    engine::Routine LoadingTimeout();
    static int32_t Now();

    std::vector<engine::Ref<UIRank_Item>> m_topRankItemList;
    std::vector<engine::Ref<UIRank_Item>> m_myRankItemList;
    std::map<TabType, int32_t> m_refreshTimeDictionary;
    std::set<TabType> m_failedTabs;  // boards whose last fetch reached nothing
    engine::RoutineHandle m_waitRoutine;
    TabType m_currentTabType = TabType::None;
    int m_dailySubscription = 0, m_weeklySubscription = 0;
    bool m_initialized = false;
    float m_fittedTop = 0, m_fittedBottom = 0;  // the anchors' last fitted positions

    static inline engine::Ref<UIRank> s_instance;
};
