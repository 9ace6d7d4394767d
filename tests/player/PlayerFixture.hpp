// A small scene with the player-data managers on fake services, relaunchable on the same store (a
// relaunch destroys the runtime, which is the application quitting).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "services/AESCipher.hpp"
#include "services/QuillonSaveLoad.hpp"
#include "support/TestServices.hpp"

namespace playertest {

using namespace std::chrono;

// Local wall-clock date and time as the fake clock's UTC instant for a zone `offset` seconds east.
inline platform::UtcTime Utc(year_month_day date, int h, int m, int s, int offsetSeconds) {
    return platform::UtcTime{sys_days{date} + hours{h} + minutes{m} + seconds{s} - seconds{offsetSeconds}};
}

struct PlayerFixture : ::testing::Test {
    testbed::Services services;
    std::unique_ptr<engine::Runtime> rt;
    VariableManager* vars = nullptr;
    TimeManager* time = nullptr;
    QuillonSaveLoad* store = nullptr;
    UserDataManager* users = nullptr;
    UserResourceManager* resources = nullptr;
    UserScheduleManager* schedule = nullptr;
    static constexpr double kFrame = 0.05;

    ~PlayerFixture() override { rt.reset(); }

    // Builds the scene and loads the records; `complete` also runs both LoadComplete steps.
    void Launch(bool complete = true) {
        rt.reset();
        rt = std::make_unique<engine::Runtime>();
        QuillonSaveLoad::SAVEDATA_PASSWORD.clear();
        auto* managers = engine::GameObject::Create("Managers");
        vars = managers->AddComponent<VariableManager>();
        vars->DefaultItemCount_NicknameChange = 1;
        vars->DefaultItemCount_Rotate = 2;
        vars->DefaultItemCount_Burst = 3;
        vars->DefaultItemCount_Change = 4;
        vars->HeartMaxCount = 5;
        vars->HeartRefillTime = 600;
        vars->GoldRefillCount = 3;
        vars->InAppReview = true;
        vars->GameEndReview = true;
        vars->FruitRefillCount = 30;
        time = managers->AddComponent<TimeManager>();
        store = managers->AddComponent<QuillonSaveLoad>();
        users = managers->AddComponent<UserDataManager>();
        resources = managers->AddComponent<UserResourceManager>();
        schedule = managers->AddComponent<UserScheduleManager>();
        bool loaded = false;
        users->Load([&] { loaded = true; });
        ASSERT_TRUE(loaded);
        if (complete) Complete();
    }
    void Complete() {
        users->LoadComplete();
        schedule->LoadComplete();
    }
    void Tick(double seconds, double frame = kFrame) {
        for (double t = 0; t < seconds - 1e-9; t += frame) rt->Tick(frame);
    }
    // Game time and the device clock move together, as they do when the game runs.
    void Run(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) {
            services.clock.Advance(milliseconds(static_cast<int64_t>(kFrame * 1000)));
            rt->Tick(kFrame);
        }
    }

    std::string Password() const { return services.deployment.GetString("SaveDataPassword"); }
    // The stored JSON of a copy, or none when it is absent or does not decrypt.
    std::optional<nlohmann::json> Stored(const std::string& key) {
        auto text = services.prefs->GetString(key);
        if (!text) return std::nullopt;
        const std::string json = AESCipher::AES256_decrypt(*text, Password());
        if (json.empty()) return std::nullopt;
        return nlohmann::json::parse(json, nullptr, false);
    }
    void Put(const std::string& key, const nlohmann::json& json) {
        services.prefs->SetString(key, AESCipher::AES256_encrypt(json.dump(), Password()));
    }
    int32_t Now() const { return time->GetCurrentTime(); }
};

}  // namespace playertest
