// The real start scene run to the lobby, with a leaderboard that answers when the test says so: every
// list request waits in `asks` until Answer (or AnswerFetch) replies, storing the list in the cache as
// the client does (a list with at least one row replaces the board's entry). Popups are recorded by
// name unless a test restores the real opener (RealPopups).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/base/PopupGateway.hpp"
#include "services/LeaderboardManager.hpp"
#include "ui/UIRank.hpp"
#include "ui/lobby/LobbyFixture.hpp"

namespace ranktest {

inline QuillonRankInfo Entry(int32_t rank, int32_t score, std::string name = "Mia",
                             std::string country = "KR", std::string key = "other") {
    QuillonRankInfo e;
    e.UserKey = std::move(key);
    e.Rank = rank;
    e.Score = score;
    e.metaInfo = QuillonRankUserInfo{std::move(name), std::move(country)};
    return e;
}

// Rows ranked from `first`, scores falling by 100.
inline QuillonGetRankInfo Board(int count, int32_t first = 1, int32_t topScore = 9000) {
    QuillonGetRankInfo list;
    for (int i = 0; i < count; ++i)
        list.userList.push_back(Entry(first + i, topScore - 100 * i, "Racer" + std::to_string(first + i)));
    return list;
}

class FakeBoard : public LeaderboardManager {
public:
    struct Ask {
        bool top = true;
        int32_t amount = 0;
        RegionType region = RegionType::All;
        PeriodType period = PeriodType::Monthly;
        RankListResult reply;
        bool answered = false;
    };
    std::vector<Ask> asks;
    std::vector<std::string> renames;
    std::vector<ChangeNameResult> renameReplies;
    // What RequestSendScore answers at once (rank, score, total); none: it never answers.
    std::optional<int32_t> sendScoreRank;

    void RequestGetRankListTop(int32_t amount, RegionType region, PeriodType period,
                               RankListResult r) override {
        asks.push_back({true, amount, region, period, std::move(r)});
    }
    void RequestGetMyRankList(int32_t amount, RegionType region, PeriodType period,
                              RankListResult r) override {
        asks.push_back({false, amount, region, period, std::move(r)});
    }
    void ChangeUserName(const std::string& name, ChangeNameResult result) override {
        renames.push_back(name);
        renameReplies.push_back(std::move(result));
    }
    void RequestSendScore(int32_t score, int32_t, ScoreType, SendScoreResult result) override {
        if (sendScoreRank && result) result(*sendScoreRank, score, 100);
    }
    void RequestSendTotalScore(RegionType, int32_t, SendTotalScoreResult) override {}

    size_t Open() const {
        size_t n = 0;
        for (const Ask& a : asks) n += a.answered ? 0 : 1;
        return n;
    }
    // Answers ask `index` with `list` (none: a failure report).
    void Answer(size_t index, const std::optional<QuillonGetRankInfo>& list) {
        ASSERT_LT(index, asks.size());
        Ask& ask = asks[index];
        ASSERT_FALSE(ask.answered);
        ask.answered = true;
        if (list && !list->userList.empty()) m_rankInfoDictionary[ask.period][ask.region][ask.top] = *list;
        auto reply = ask.reply;  // the reply may ask again, growing `asks`
        if (reply) reply(ask.region, list ? "KR" : "", list);
    }
    void Put(PeriodType period, RegionType region, bool top, const QuillonGetRankInfo& list) {
        m_rankInfoDictionary[period][region][top] = list;
    }
    // The oldest unanswered ask.
    size_t Next() const {
        for (size_t i = 0; i < asks.size(); ++i)
            if (!asks[i].answered) return i;
        return asks.size();
    }
    // Answers the oldest open top-list ask and then the own-list ask it leads to.
    void AnswerFetch(const std::optional<QuillonGetRankInfo>& top,
                     const std::optional<QuillonGetRankInfo>& mine) {
        const size_t first = Next();
        ASSERT_LT(first, asks.size());
        ASSERT_TRUE(asks[first].top);
        Answer(first, top);
        ASSERT_LT(first + 1, asks.size());
        ASSERT_FALSE(asks.back().top);
        Answer(asks.size() - 1, mine);
    }
};

struct RankFixture : lobbytest::LobbyFixture {
    FakeBoard* board = nullptr;

    // Starts the game to the lobby and puts the fake board in place of the leaderboard client.
    void StartWithBoard() {
        StartToLobby();
        LeaderboardManager* real = LeaderboardManager::Instance();
        ASSERT_NE(real, nullptr);
        engine::GameObject& host = real->gameObject();
        engine::DestroyImmediate(real);
        board = host.AddComponent<FakeBoard>();
        ASSERT_EQ(LeaderboardManager::Instance(), board);
    }
    UIRank* rank() { return UIRank::Instance(); }
    void RealPopups() { PopupGateway::Reset(); }
    // Moves the game clock (TimeManager reads the fake clock).
    void Advance(int seconds) { services.clock.Advance(std::chrono::seconds{seconds}); }
    void FocusRank() { GoTo(MenuType::Rank); }
    void LeaveAndFocusRank() {
        GoTo(MenuType::Home);
        GoTo(MenuType::Rank);
    }
    void RunFor(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    bool Shown(const engine::Ref<engine::GameObject>& o) { return o && o->activeInHierarchy(); }
};

}  // namespace ranktest
