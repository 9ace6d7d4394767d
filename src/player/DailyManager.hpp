// The 14-day attendance calendar: one reward a day, claimed once and once more after a rewarded
// advert; the calendar moves on by one day at the local-midnight daily reset, and only once the
// current day was claimed (an unclaimed day waits, however long). After day 14 it starts again at
// day 1 with every claim forgotten.
//
// Rules:
// - A day whose reward is a skin the player already owns grants the day's alternative reward instead
//   (AlterClaim, AlterOneMore); a skin claimed for itself (Claim) cannot be doubled.
// - The one-more claim belongs to the day its advert was started for (BeginOneMore answers it): an
//   advert that ends after midnight still grants that day's reward and never spends the new day's.
//   If the calendar started again meanwhile the reward is granted and nothing is recorded, so the new
//   cycle's day keeps its own claim.
// - At most one advance per daily reset: the reset that finds the game closed for a week moves the
//   calendar by one day.
// - The calendar's rows and the screens that show it are reached through PlayerLinks.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "app/base/SceneSingleton.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDailyAttendanceData.hpp"

namespace engine {
class Transform;
}

class DailyManager : public SceneSingleton<DailyManager> {
public:
    // What a day item shows and a claim grants.
    struct Reward {
        RewardType Type = RewardType::None;
        int32_t Value = 0;
        bool Alternative = false;
    };

    void LoadComplete() override;
    void OnDestroy() override;

    // The daily reset scheduler's text: "Reset" advances the calendar and refreshes what shows it.
    void DailyReset(const std::string& text);
    // Moves to the next day if the current one was claimed.
    void CheckDailyAttendance();

    // The first day of the page that holds the current day (1 or 8).
    static int32_t GetPageStartDay(int32_t currentDay);
    // The reward `row` shows: the alternative while its skin is owned and not claimed for itself.
    static Reward GetShownReward(const AttendanceRow& row);
    // The reward a claim of `row` grants now: the alternative when its skin is owned.
    static Reward GetGrantedReward(const AttendanceRow& row);

    // The claim button's and the one-more button's conditions.
    bool IsReceiveShown() const;
    bool IsOneMoreShown() const;

    // Claims the current day if it is not claimed; false when nothing was granted.
    bool Receive(engine::Transform* receiveTransform);
    // Starts waiting for a one-more advert: answers the day it is for (the current day), or none when
    // no one more is offered.
    std::optional<int32_t> BeginOneMore();
    // The advert started for `day` reported back; grants the one more if it was completed, is the
    // advert last started and the day is still not doubled. Each advert answers once: false when
    // nothing was granted.
    bool FinishOneMore(int32_t day, bool completed, engine::Transform* receiveTransform);

    // Grants `row`'s reward and records it for `day` (see the rules for a calendar started again).
    void ReceiveReward(const AttendanceRow& row, bool oneMore, engine::Transform* receiveTransform,
                       std::optional<int32_t> day = std::nullopt);

private:
    int m_resetSubscription = 0;
    std::optional<int32_t> m_oneMoreDay;  // the day of the advert under way
};
