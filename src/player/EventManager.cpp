/*
 * Simulates the opponents of the race and settles its prize. Phase, scores and claim live in
 * UserDataManager; this class keeps just the random generator. CheckEvent_Race either opens the
 * first race or turns the time since each opponent's last gain into points. The records it works
 * on come from CreateOpponents, which OnPhaseChanged runs when the phase becomes Running. Once the
 * phase is End, ClaimPrize judges the winner from the same scores.
 */
#include "player/EventManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "player/PlayerLinks.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"

namespace {

void LogEvent(const std::string& name) {
    CallLink(PlayerLinks::Get().LogDesignEvent, name);
}

int32_t Now() {
    auto* time = TimeManager::Instance();
    return time ? time->GetCurrentTime() : 0;
}

}  // namespace

void EventManager::CheckEvent() {
    CheckEvent_Race();
}

EventManager::Range EventManager::SpeedRange(EventRaceHumanSpeedType speed) {
    switch (speed) {
        case EventRaceHumanSpeedType::Slow:
            // Slow reaches below zero: one fifth of the span from -0.1 to 0.4 gives no progress,
            // so a slow runner sometimes stands still at a check.
            return {-0.1f, 0.4f};
        case EventRaceHumanSpeedType::Middle:
            return {0.4f, 0.8f};
        case EventRaceHumanSpeedType::Fast:
            return {0.8f, 1.1f};
    }
    return {0, 0};
}

EventManager::Range EventManager::SkillRange(EventRaceHumanType skill) {
    switch (skill) {
        case EventRaceHumanType::Noob:
            return {0.0f, 0.1f};
        case EventRaceHumanType::Normal:
            return {0.08f, 0.18f};
        case EventRaceHumanType::Pro:
            return {0.14f, 0.26f};
        case EventRaceHumanType::Hacker:
            return {0.2f, 0.4f};
    }
    return {0, 0};
}

// Speed 0.5 and skill 0.1 over 14400 seconds give 7200 × 0.1 = 720 points; over 3600 seconds they
// give 180, which CheckEvent_Race drops.
int32_t EventManager::Points(float speedFactor, float skillFactor, int64_t elapsed) {
    const double a = static_cast<double>(speedFactor) * static_cast<double>(elapsed);
    if (a <= 0) return 0;
    const double points = std::nearbyint(a * static_cast<double>(skillFactor));  // ties to even
    // The clamp comes before the cast because converting a double beyond the int32_t range is
    // undefined behaviour.
    return static_cast<int32_t>(std::clamp(points, 0.0, 2147483647.0));
}

float EventManager::Draw(Range range) {
    // Both bounds included: the draw is over the closed interval.
    std::uniform_real_distribution<float> d(range.Min, std::nextafter(range.Max, range.Max + 1.0f));
    // Rounding inside the distribution can return its upper bound, which here lies just above Max,
    // so the result is cut back to Max.
    return std::min(d(m_random), range.Max);
}

void EventManager::CheckEvent_Race() {
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    if (!users || !vars) return;
    switch (users->GetEventRaceState()) {
        case EventRaceState::None:
            if (users->GetCumulativeGameSet() >= vars->EventRaceStartCondition)
                users->SetEventRace(EventRaceState::Start);
            return;
        case EventRaceState::Running:
            break;
        default:
            return;
    }
    // Gains stop at the race's end, however late the check comes.
    const int64_t until = std::min<int64_t>(Now(), users->GetEventRaceEventTime());
    for (int32_t no = 1; no <= UserEventRaceData::kOpponentCount; ++no) {
        const EventRaceHumanInfo* info = users->GetEventRanceInfo(no);
        if (!info) continue;
        const int64_t elapsed = until - info->LastCheckTime;
        if (elapsed <= 0) continue;  // a clock set back: this time was counted already
        const float speed = Draw(SpeedRange(info->EventRaceHumanSpeedType));
        // A speed of zero or below skips the skill draw and leaves LastCheckTime alone, so the
        // next check draws afresh for the whole longer stretch.
        if (static_cast<double>(speed) * static_cast<double>(elapsed) <= 0) continue;
        const float skill = Draw(SkillRange(info->EventRaceHumanType));
        const int32_t points = Points(speed, skill, elapsed);
        // The best possible draw, 1.1 × 0.4, earns 0.44 points a second: 1000 seconds give at most
        // 440, so checks in quick succession change nothing until enough time has built up.
        if (points <= kMinGain) continue;  // the time keeps counting towards the next check
        users->SetEventRaceScore(no, points);
        // The gain covers the time up to `until`, not to a later now.
        users->EditEventRaceData().HumanInfoDictionary[no].LastCheckTime = static_cast<int32_t>(until);
    }
}

bool EventManager::IsEventRaceWinner() const {
    auto* users = UserDataManager::Instance();
    return users && users->GetEventRaceScore(0) >= users->GetEventRaceTopScore();
}

bool EventManager::CanClaimPrize() const {
    auto* users = UserDataManager::Instance();
    return users && users->GetEventRaceState() == EventRaceState::End && !users->GetEventRaceClaimPrize() &&
           IsEventRaceWinner();
}

bool EventManager::ClaimPrize(engine::Transform* receiveTransform) {
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    if (!users || !vars || !CanClaimPrize()) return false;
    users->SetEventRaceClaimPrize(true);  // before granting: a re-entrant press finds it claimed
    if (auto* resources = UserResourceManager::Instance())
        for (const RewardInfo& prize : vars->EventRaceRewardInfos)
            resources->ReceiveReward(receiveTransform, prize.RewardType, prize.RewardCount);
    LogEvent("Event:RaceResult:Claim");
    return true;
}

void EventManager::CreateOpponents() {
    auto* users = UserDataManager::Instance();
    if (!users) return;
    const auto& nicknames = PlayerLinks::Get().GetRandomNicknameList;
    // The link may answer one name more than asked for; index 0 stays unused and opponent `no`
    // takes entry `no`.
    std::vector<std::string> names =
        nicknames ? nicknames(UserEventRaceData::kOpponentCount) : std::vector<std::string>{};
    const auto& flags = PlayerLinks::Get().GetRandomFlagName;
    // Each pick is erased, so no figure repeats. If the picks are 3, 0, 4 and 1, figure 2 is left
    // for the player. The pool must stay larger than kOpponentCount, or front() has nothing to
    // return.
    std::vector<int32_t> pool = {0, 1, 2, 3, 4};
    const int32_t now = Now();
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    auto& race = users->EditEventRaceData();
    race.HumanInfoDictionary.clear();
    for (int32_t no = 1; no <= UserEventRaceData::kOpponentCount; ++no) {
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        const size_t at = pick(m_random);
        EventRaceHumanInfo info;
        info.CharacterNo = pool[at];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(at));
        // The table may hold fewer names than asked for: the last opponents then go without.
        if (static_cast<size_t>(no) < names.size()) info.Name = names[static_cast<size_t>(no)];
        info.CountryCode = flags ? flags() : std::string("etc");
        info.Score = 0;
        info.LastCheckTime = now;
        // The cuts give 10% Hacker, 20% Pro, 30% Normal and 40% Noob; a draw of 0.75 is Pro. The
        // tests run from the highest cut down, so their order matters.
        const float skill = unit(m_random);
        info.EventRaceHumanType = skill > 0.9f   ? EventRaceHumanType::Hacker
                                  : skill > 0.7f ? EventRaceHumanType::Pro
                                  : skill > 0.4f ? EventRaceHumanType::Normal
                                                 : EventRaceHumanType::Noob;
        // Drawn apart from the skill, so a Hacker may be Slow: 10% Fast, 40% Middle, 50% Slow.
        const float speed = unit(m_random);
        info.EventRaceHumanSpeedType = speed > 0.9f   ? EventRaceHumanSpeedType::Fast
                                       : speed > 0.5f ? EventRaceHumanSpeedType::Middle
                                                      : EventRaceHumanSpeedType::Slow;
        race.HumanInfoDictionary[no] = std::move(info);
    }
    race.MyCharacterNo = pool.front();
}

// On End the result event goes out before the phase event, and the winner is judged from the
// scores stored at that moment.
void EventManager::OnPhaseChanged(EventRaceState state) {
    if (state == EventRaceState::Running) CreateOpponents();
    if (state == EventRaceState::End) {
        CallLink(PlayerLinks::Get().EventRacePopupSetContent);
        LogEvent(std::string("Event:RaceResult:") + (IsEventRaceWinner() ? "Win" : "Lose"));
    }
    LogEvent("Event:Race:" + engine::EnumName(state));
}

static const bool kRegistered = engine::RegisterComponent<EventManager>("EventManager");
