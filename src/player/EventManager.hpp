// The race event: a recurring race of the player against four simulated opponents.
//
// Once the player has finished EventRaceStartCondition games the first join window opens (Start).
// Joining (Running) draws the opponents: four different runner figures (the player gets the fifth),
// nicknames and flags, and a hidden skill and speed each. While the race runs, each opponent's score
// grows by draws that depend on its skill, its speed and the real time since its last gain; a draw
// of 500 points or fewer is dropped and the time keeps counting. At the end (End) the player wins if
// no opponent scored more (a tie wins), and only the winner may claim the prize bundle, once. The
// phases' deadlines are kept by the race rule of UserScheduleManager.
//
// Rules:
// - Opponents gain only for race time: time after the race's deadline counts for nothing, so a game
//   closed past the end finds the scores as they stood when the race ended.
// - A clock set back (the last gain lies in the future) gains nothing until the clock passes it.
// - Every phase change sends "Event:Race:<state>"; the end also "Event:RaceResult:Win|Lose", a claim
//   "Event:RaceResult:Claim". Names and flags come through PlayerLinks; without them an opponent has
//   no name and the flag "etc".
#pragma once

#include <cstdint>
#include <random>

#include "app/base/SceneSingleton.hpp"
#include "player/UserEventRaceData.hpp"

namespace engine {
class Transform;
}

class EventManager : public SceneSingleton<EventManager> {
public:
    struct Range {
        float Min = 0;
        float Max = 0;
    };

    void CheckEvent();
    // Opens the first race once enough games were finished, or brings the opponents up to date.
    void CheckEvent_Race();
    bool IsEventRaceWinner() const;
    // The prize can be claimed: the race ended, the player won and has not claimed yet.
    bool CanClaimPrize() const;
    // Grants every prize entry once, to the winner only; false when nothing was granted.
    bool ClaimPrize(engine::Transform* receiveTransform);
    // After UserDataManager.SetEventRace stored `state`: draws the opponents on Running, refreshes the
    // race popup on End and sends the design events.
    void OnPhaseChanged(EventRaceState state);

    static Range SpeedRange(EventRaceHumanSpeedType speed);
    static Range SkillRange(EventRaceHumanType skill);
    // The points of one check: speed × elapsed × skill, rounded half to even; 0 when the time share
    // is not positive.
    static int32_t Points(float speedFactor, float skillFactor, int64_t elapsed);
    static constexpr int32_t kMinGain = 500;  // a draw must exceed this to count

    void SetSeed(uint32_t seed) { m_random.seed(seed); }

private:
    void CreateOpponents();
    float Draw(Range range);

    std::mt19937 m_random{std::random_device{}()};
};
