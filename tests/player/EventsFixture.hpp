// The player-data scene with the attendance calendar and the race on top, a fixed 14-day calendar in
// place of the table, and the design events they send.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "PlayerFixture.hpp"
#include "player/DailyManager.hpp"
#include "player/EventManager.hpp"

namespace playertest {

struct EventsFixture : PlayerFixture {
    DailyManager* daily = nullptr;
    EventManager* events = nullptr;
    std::vector<std::string> designEvents;
    std::map<int32_t, AttendanceRow> rows;
    std::vector<std::string> nicknames = {"Ada", "Bo", "Cy", "Di", "Ed", "Flo"};

    static constexpr int32_t kOwnedSkinDay = 5;  // Animal, owned in the tests that say so
    static constexpr int32_t kNewSkinDay = 6;    // Dessert

    void SetUp() override {
        for (int32_t day = 1; day <= 14; ++day)
            rows[day] = {day, RewardType::Gold_01, 10 * day, RewardType::None, 0};
        rows[3] = {3, RewardType::Rotate, 2, RewardType::None, 0};
        rows[kOwnedSkinDay] = {kOwnedSkinDay, RewardType::Skin, static_cast<int32_t>(SkinType::Animal),
                               RewardType::Gold_02, 250};
        rows[kNewSkinDay] = {kNewSkinDay, RewardType::Skin, static_cast<int32_t>(SkinType::Dessert),
                             RewardType::Gold_02, 300};
        InstallLinks();
    }
    void InstallLinks() {
        auto& links = PlayerLinks::Get();
        links.GetDailyAttendance = [this](int32_t day) -> std::optional<AttendanceRow> {
            const auto it = rows.find(day);
            if (it == rows.end()) return std::nullopt;
            return it->second;
        };
        links.LogDesignEvent = [this](const std::string& name) { designEvents.push_back(name); };
        links.GetRandomNicknameList = [this](int32_t count) {
            std::vector<std::string> list(nicknames.begin(),
                                          nicknames.begin() + std::min<size_t>(nicknames.size(), count + 1));
            return list;
        };
        links.GetRandomFlagName = [] { return std::string("kr"); };
    }

    // Launches the scene with both managers; the calendar listens before the schedulers start.
    void Start(uint32_t seed = 7) {
        Launch(false);
        engine::GameObject& managers = users->gameObject();
        daily = managers.AddComponent<DailyManager>();
        events = managers.AddComponent<EventManager>();
        events->SetSeed(seed);
        vars->EventRaceRewardInfos = {{RewardType::Gold_03, 500}, {RewardType::Burst, 2}};
        users->LoadComplete();
        daily->LoadComplete();
        schedule->LoadComplete();
    }
    void Restart(uint32_t seed = 7) {
        rt.reset();
        Start(seed);
    }
    // Moves the clock to `h`:`m` local time `days` days on and lets one tick see it.
    void At(int days, int h, int m = 0) {
        const int32_t now = Now();
        const int32_t inDay = ((now % 86400) + 86400) % 86400;
        const int64_t target = static_cast<int64_t>(days) * 86400 + h * 3600 + m * 60 - inDay;
        services.clock.Advance(seconds(target));
        Run(1);
    }
    int32_t Day() const { return users->GetDailyAttendanceCurrentDay(); }
    UserDailyAttendanceData::ReceiveType Entry(int32_t day) const {
        return users->GetDailyAttendanceReceiveType(day);
    }
    bool Sent(const std::string& name) const {
        return std::find(designEvents.begin(), designEvents.end(), name) != designEvents.end();
    }
};

}  // namespace playertest
