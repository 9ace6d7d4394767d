// The race event's stored state (an important record) and the types it is made of.
//
// EventTime is the clock value at which the current phase ends; HumanInfoDictionary holds the four
// simulated opponents under their numbers 1 to 4 (0 is the player, whose name and country live in
// UserData). EventRaceState None (−1) means no race has been offered yet.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/Template.hpp"
#include "services/SaveData.hpp"

enum class EventRaceState : int32_t { None = -1, Wait = 0, Start = 1, Running = 2, End = 3 };
enum class EventRaceHumanType : int32_t { Noob = 0, Normal = 1, Pro = 2, Hacker = 3 };
enum class EventRaceHumanSpeedType : int32_t { Slow = 0, Middle = 1, Fast = 2 };

VDD_ENUM_NAMES(EventRaceState, {{"None", EventRaceState::None},
                                {"Wait", EventRaceState::Wait},
                                {"Start", EventRaceState::Start},
                                {"Running", EventRaceState::Running},
                                {"End", EventRaceState::End}});
VDD_ENUM_NAMES(EventRaceHumanType, {{"Noob", EventRaceHumanType::Noob},
                                    {"Normal", EventRaceHumanType::Normal},
                                    {"Pro", EventRaceHumanType::Pro},
                                    {"Hacker", EventRaceHumanType::Hacker}});
VDD_ENUM_NAMES(EventRaceHumanSpeedType, {{"Slow", EventRaceHumanSpeedType::Slow},
                                         {"Middle", EventRaceHumanSpeedType::Middle},
                                         {"Fast", EventRaceHumanSpeedType::Fast}});

// One simulated opponent.
struct EventRaceHumanInfo {
    ::EventRaceHumanType EventRaceHumanType = ::EventRaceHumanType::Noob;
    ::EventRaceHumanSpeedType EventRaceHumanSpeedType = ::EventRaceHumanSpeedType::Slow;
    int32_t Score = 0;
    int32_t CharacterNo = 0;
    std::optional<std::string> Name;
    std::optional<std::string> CountryCode;
    int32_t LastCheckTime = 0;  // a clock value

    nlohmann::ordered_json ToJson() const;
    void FromJson(const nlohmann::json& j);

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("EventRaceHumanType", s.EventRaceHumanType);
        visit("EventRaceHumanSpeedType", s.EventRaceHumanSpeedType);
        visit("Score", s.Score);
        visit("CharacterNo", s.CharacterNo);
        visit("Name", s.Name);
        visit("CountryCode", s.CountryCode);
        visit("LastCheckTime", s.LastCheckTime);
    }
};

class UserEventRaceData : public SaveData {
public:
    static constexpr int32_t kOpponentCount = 4;
    static constexpr int32_t kFigureCount =
        5;  // runner figures 0 to 4: one each for the player and opponents

    ::EventRaceState EventRaceState = ::EventRaceState::None;
    int32_t EventTime = 0;
    bool ClaimPrize = false;
    int32_t MyScore = 0;
    int32_t MyCharacterNo = 0;
    std::map<int32_t, EventRaceHumanInfo> HumanInfoDictionary;

    std::string TypeName() const override { return "UserEventRaceData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("EventRaceState", s.EventRaceState);
        visit("EventTime", s.EventTime);
        visit("ClaimPrize", s.ClaimPrize);
        visit("MyScore", s.MyScore);
        visit("MyCharacterNo", s.MyCharacterNo);
        visit("HumanInfoDictionary", s.HumanInfoDictionary);
    }
};
