// The player's settings (not important: written on the full cadence, at pause and at quit).
#pragma once

#include "services/SaveData.hpp"

class UserOptionData : public SaveData {
public:
    bool Noti = true;
    bool Haptic = true;
    bool SFX = true;
    bool BGM = true;
    bool SendLog = true;
    bool NotiPermission = true;

    std::string TypeName() const override { return "UserOptionData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("Noti", s.Noti);
        visit("Haptic", s.Haptic);
        visit("SFX", s.SFX);
        visit("BGM", s.BGM);
        visit("SendLog", s.SendLog);
        visit("NotiPermission", s.NotiPermission);
    }
};
