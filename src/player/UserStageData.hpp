// The game in progress (an important record). A non-empty SaveData list means a game can be
// continued; FirstType and SecondType are the fruit in the hand and the one after it (Step_0001 for
// an empty slot).
#pragma once

#include <cstdint>
#include <vector>

#include "app/base/StepType.hpp"
#include "services/SaveData.hpp"

// One fruit in play, as the stage saves it: size, world position, rotation about z in degrees, and
// linear velocity.
struct ObjectSaveData {
    ::StepType StepType = ::StepType::Step_0001;
    float PositionX = 0;
    float PositionY = 0;
    float Rotation = 0;
    float VelocityX = 0;
    float VelocityY = 0;

    nlohmann::ordered_json ToJson() const;
    void FromJson(const nlohmann::json& j);
    bool operator==(const ObjectSaveData&) const = default;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("StepType", s.StepType);
        visit("PositionX", s.PositionX);
        visit("PositionY", s.PositionY);
        visit("Rotation", s.Rotation);
        visit("VelocityX", s.VelocityX);
        visit("VelocityY", s.VelocityY);
    }
};

class UserStageData : public SaveData {
public:
    int32_t Score = 0;
    int32_t WatermelonCount = 0;
    bool EnableRevive = false;
    StepType FirstType = StepType::Step_0001;
    StepType SecondType = StepType::Step_0001;
    std::vector<ObjectSaveData> SaveData;

    std::string TypeName() const override { return "UserStageData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("Score", s.Score);
        visit("WatermelonCount", s.WatermelonCount);
        visit("EnableRevive", s.EnableRevive);
        visit("FirstType", s.FirstType);
        visit("SecondType", s.SecondType);
        visit("SaveData", s.SaveData);
    }
};
