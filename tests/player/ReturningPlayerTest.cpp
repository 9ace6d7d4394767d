// A month lived by a simulated player who opens the game at random hours, sometimes not for days, once
// with the clock set back a day: whatever fell due while the game was closed takes effect on the
// first tick, the calendar and the race stay in states they allow, and no reward is granted twice or
// lost.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "EventsFixture.hpp"

namespace {

using playertest::EventsFixture;
using R = UserDailyAttendanceData::ReceiveType;
using S = EventRaceState;

struct Month : EventsFixture {
    std::mt19937 random{2024};
    int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); }

    int32_t PhaseLength(S s) const {
        return s == S::Wait      ? vars->EventRaceWaitTime
               : s == S::Start   ? vars->EventRaceStartTime
               : s == S::Running ? vars->EventRaceRunningTime
                                 : vars->EventRaceEndTime;
    }
    void CheckAllowed(const std::string& when) {
        SCOPED_TRACE(when);
        ASSERT_GE(Day(), 1);
        ASSERT_LE(Day(), 14);
        for (const auto& [day, kind] : users->GetUserDailyAttendanceData().ReceiveCheckDictionary) {
            EXPECT_LE(day, Day()) << "a claim ahead of the calendar";
            EXPECT_TRUE(day == Day() || kind != R::None);
        }
        const S s = users->GetEventRaceState();
        ASSERT_TRUE(s == S::None || s == S::Wait || s == S::Start || s == S::Running || s == S::End);
        if (s == S::None) return;
        const int64_t remain = static_cast<int64_t>(users->GetEventRaceEventTime()) - Now();
        EXPECT_GE(remain, 0) << "a deadline left behind after the first tick";
        EXPECT_LE(remain, PhaseLength(s)) << "a phase longer than its length";
        if (s == S::Running || s == S::End) {
            std::set<int32_t> figures{users->GetEventRaceCharacterNo(0)};
            for (int32_t no = 1; no <= 4; ++no) {
                ASSERT_NE(users->GetEventRanceInfo(no), nullptr);
                figures.insert(users->GetEventRaceCharacterNo(no));
            }
            EXPECT_EQ(figures.size(), 5u);
        }
    }
};

TEST_F(Month, APlayerComingBackAtRandomHoursFindsEverythingInOrder) {
    Start();
    std::map<std::pair<int, int32_t>, int> claims, doubles;  // (calendar cycle, day) -> grants
    int cycle = 0;
    int64_t expectedGold = users->GetGold();
    int prizes = 0, races = 0;
    bool setBack = false;
    std::optional<int32_t> claimedDay;  // the calendar day claimed last, and the local day it was on
    int32_t claimedOn = 0;
    int32_t lastDay = Day();
    std::map<int32_t, int32_t> endScores;  // opponents' scores once their race ended

    for (int session = 0; session < 40; ++session) {
        // Closed: an hour, the same day, a day, several days, or the clock set back.
        rt.reset();
        const int gap = Uniform(0, 9);
        int64_t seconds = gap == 0 ? 3600 : gap < 6 ? 86400 : gap < 9 ? 86400 * Uniform(2, 4) : 86400 * 9;
        if (session == 20 && !setBack) {
            seconds = -86400;
            setBack = true;
        }
        seconds += Uniform(-5, 5) * 3600;
        services.clock.Advance(std::chrono::seconds(seconds));
        Start(static_cast<uint32_t>(session + 1));
        const std::string when = "session " + std::to_string(session);
        CheckAllowed(when + ", first tick");

        // Nothing lost: a claimed day moves the calendar on at the first midnight after it.
        if (Day() < lastDay) ++cycle;
        if (claimedDay && time->GetCurrentDay() > claimedOn)
            EXPECT_EQ(Day(), *claimedDay == 14 ? 1 : *claimedDay + 1) << when;
        if (users->GetEventRaceState() == S::End && !endScores.empty())
            for (int32_t no = 1; no <= 4; ++no)
                EXPECT_EQ(users->GetEventRaceScore(no), endScores[no]) << when << ": a gain after the end";

        // Play: claim, sometimes once more, join, a few games, the prize.
        const int32_t day = Day();
        const auto row = rows[day];
        const auto granted = DailyManager::GetGrantedReward(row);
        if (daily->IsReceiveShown() && Uniform(0, 9) < 8) {
            ASSERT_TRUE(daily->Receive(nullptr));
            ++claims[{cycle, day}];
            if (granted.Type == RewardType::Gold_01 || granted.Type == RewardType::Gold_02)
                expectedGold += granted.Value;
        }
        if (daily->IsOneMoreShown() && Uniform(0, 1) == 0) {
            const auto advert = daily->BeginOneMore();
            ASSERT_TRUE(advert);
            if (daily->FinishOneMore(*advert, Uniform(0, 3) > 0, nullptr)) {
                ++doubles[{cycle, day}];
                if (granted.Type == RewardType::Gold_01 || granted.Type == RewardType::Gold_02)
                    expectedGold += granted.Value;
            }
        }
        if (users->IsDailyAttendanceReceiveReward(day)) {
            EXPECT_FALSE(daily->Receive(nullptr)) << when << ": claimed twice";
            claimedDay = day;
            claimedOn = time->GetCurrentDay();
        }

        if (users->GetEventRaceState() == S::Start && Uniform(0, 3) > 0) {
            users->SetEventRace(S::Running);
            ++races;
            endScores.clear();
        }
        for (int game = Uniform(0, 3); game > 0; --game) {
            const int32_t score = Uniform(1000, 15000);
            users->AddScore(score);
            if (users->GetEventRaceState() == S::Running) users->SetEventRaceScore(0, score);
            events->CheckEvent_Race();
        }
        Run(Uniform(1, 4));
        if (users->GetEventRaceState() == S::End) {
            if (endScores.empty())
                for (int32_t no = 1; no <= 4; ++no) endScores[no] = users->GetEventRaceScore(no);
            if (events->CanClaimPrize()) {
                ASSERT_TRUE(events->ClaimPrize(nullptr));
                ++prizes;
                expectedGold += 500;
            }
            EXPECT_FALSE(events->ClaimPrize(nullptr)) << when << ": the prize twice";
        }
        users->SyncDelayedGold();
        EXPECT_EQ(users->GetGold(), expectedGold) << when;
        CheckAllowed(when + ", on leaving");
        lastDay = Day();
    }
    for (const auto& [key, n] : claims) EXPECT_EQ(n, 1) << "day " << key.second << " of cycle " << key.first;
    for (const auto& [key, n] : doubles) EXPECT_EQ(n, 1) << "day " << key.second << " of cycle " << key.first;
    EXPECT_TRUE(setBack);
    EXPECT_GT(races, 0);
    EXPECT_GT(prizes, 0);
    EXPECT_LE(prizes, races);
    EXPECT_GT(claims.size(), 10u) << "the month is long enough to say something";
}

}  // namespace
