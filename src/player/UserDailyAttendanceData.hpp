// The attendance calendar's stored state (an important record): the current calendar day (1 to 14)
// and what was claimed on each day. A day without an entry counts as None.
//
// AfterLoad brings a stored calendar back into range, logging it: a current day outside 1 to 14
// starts a fresh calendar at day 1; entries for days outside the calendar or of unknown kinds are
// dropped.
#pragma once

#include <cstdint>
#include <map>

#include "engine/Template.hpp"
#include "services/SaveData.hpp"

class UserDailyAttendanceData : public SaveData {
public:
    enum class ReceiveType : int32_t { None = 0, Claim = 1, OneMore = 2, AlterClaim = 3, AlterOneMore = 4 };
    static constexpr int32_t kDayCount = 14;

    int32_t CurrentDay = 1;
    std::map<int32_t, ReceiveType> ReceiveCheckDictionary;

    void AfterLoad() override;
    std::string TypeName() const override { return "UserDailyAttendanceData"; }
    nlohmann::ordered_json ToJson() const override;
    void FromJson(const nlohmann::json& j) override;

    template <class Self, class F>
    static void Fields(Self& s, F&& visit) {
        visit("CurrentDay", s.CurrentDay);
        visit("ReceiveCheckDictionary", s.ReceiveCheckDictionary);
    }
};

VDD_ENUM_NAMES(UserDailyAttendanceData::ReceiveType,
               {{"None", UserDailyAttendanceData::ReceiveType::None},
                {"Claim", UserDailyAttendanceData::ReceiveType::Claim},
                {"OneMore", UserDailyAttendanceData::ReceiveType::OneMore},
                {"AlterClaim", UserDailyAttendanceData::ReceiveType::AlterClaim},
                {"AlterOneMore", UserDailyAttendanceData::ReceiveType::AlterOneMore}});
