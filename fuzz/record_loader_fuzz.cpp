// libFuzzer target: arbitrary stored values for the seven player records, as their primary and
// backup texts, loaded by the game's own loader, then driven through the operations that read the
// loaded values (scores, hearts, items, pending coins, the clock rules) and written back.
//
// Each copy is either absent, stored as the raw fuzz text (what a damaged or foreign store holds), or
// the fuzz text taken as JSON and encrypted with the real key (so the member readers see the input
// past the cipher). Crashes, sanitizer reports and these checks are failures:
// - loading never fails and always yields a usable record of each type;
// - what is written back loads again as the same records (the stored form round-trips).
//
// Build: cmake --preset fuzz && cmake --build build/fuzz --target fuzz_record_loader
// Run:   VDD_ASSET_DIR=<repo>/assets ./build/fuzz/fuzz_record_loader -max_len=16384
// -dict=fuzz/record_loader.dict
//        fuzz/corpus/record_loader/
#include <fuzzer/FuzzedDataProvider.h>
#include <spdlog/spdlog.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BuildInfo.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "platform/Services.hpp"
#include "platform/test/FakeWebRequests.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "services/AESCipher.hpp"
#include "services/QuillonSaveLoad.hpp"

namespace {

const char* const kRecords[] = {"UserOptionData",   "UserData",          "UserShopData",
                                "UserResourceData", "UserEventRaceData", "UserDailyAttendanceData",
                                "UserStageData",    "UserSettingsData"};

struct Bed {
    platform::DeploymentSettings deployment;
    std::unique_ptr<platform::IPreferenceStore> prefs = platform::MakeMemoryPreferenceStore();
    platform::FakeClock clock{platform::UtcTime{std::chrono::sys_days{std::chrono::year{2024} / 3 / 5}},
                              9 * 3600};
    platform::FakeAppInfo appInfo;
    platform::FakeWebRequests web;
    std::string password;

    Bed() {
        spdlog::set_level(std::getenv("VDD_FUZZ_LOG") ? spdlog::level::debug : spdlog::level::off);
        const char* env = std::getenv("VDD_ASSET_DIR");
        const std::string assets = env && *env ? env : buildinfo::kSourceAssetDir;
        deployment = platform::DeploymentSettings::Load(assets, "");
        password = deployment.GetString("SaveDataPassword");
        if (password.size() != AESCipher::KeySize) {
            std::fprintf(stderr,
                         "no usable SaveDataPassword under %s: set VDD_ASSET_DIR to the game's assets\n",
                         assets.c_str());
            std::abort();
        }
        platform::PlatformServices s;
        s.prefs = prefs.get();
        s.clock = &clock;
        s.appInfo = &appInfo;
        s.web = &web;
        s.deployment = &deployment;
        s.paths.assets = assets;
        platform::InstallServices(s);
        engine::Assets::SetRoot(assets);
    }
};

Bed& TheBed() {
    static Bed bed;
    return bed;
}

struct Scene {
    std::unique_ptr<engine::Runtime> rt = std::make_unique<engine::Runtime>();
    UserDataManager* users = nullptr;
    UserScheduleManager* schedule = nullptr;

    Scene() {
        QuillonSaveLoad::SAVEDATA_PASSWORD.clear();
        auto* o = engine::GameObject::Create("Managers");
        auto* vars = o->AddComponent<VariableManager>();
        vars->HeartMaxCount = 5;
        vars->HeartRefillTime = 600;
        vars->GoldRefillCount = 3;
        o->AddComponent<TimeManager>();
        o->AddComponent<QuillonSaveLoad>();
        users = o->AddComponent<UserDataManager>();
        o->AddComponent<UserResourceManager>();
        schedule = o->AddComponent<UserScheduleManager>();
        bool loaded = false;
        users->Load([&] { loaded = true; });
        if (!loaded) __builtin_trap();
    }
};

// The JSON of every record as the manager holds it.
std::string Snapshot(const UserDataManager& users) {
    std::string all;
    for (const auto& info : users.SaveInfos()) all += info.UserSaveData->ToJson().dump() + "\n";
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    TheBed();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Bed& bed = TheBed();
    bed.prefs->DeleteAll();
    FuzzedDataProvider in(data, size);
    for (const char* key : kRecords) {
        for (const std::string copy : {std::string(key), std::string(key) + ".bac"}) {
            const int mode = in.ConsumeIntegralInRange(0, 2);
            if (mode == 0) continue;
            const std::string text = in.ConsumeRandomLengthString(4096);
            bed.prefs->SetString(copy, mode == 1 ? text : AESCipher::AES256_encrypt(text, bed.password));
        }
    }

    std::string written;
    {
        Scene scene;
        UserDataManager* users = scene.users;
        if (users->SaveInfos().size() != std::size(kRecords)) __builtin_trap();

        // The operations that read stored values.
        users->LoadComplete();
        scene.schedule->LoadComplete();  // every clock rule runs once on the loaded deadlines
        int32_t score = 0, day = 0;
        for (int32_t rank = 0; rank <= 3; ++rank) users->GetScore(rank, score, day);
        users->AddScore(in.ConsumeIntegral<int32_t>());
        users->SetHeart(users->GetHeart() - 1);
        users->UseItem(ItemType::Rotate);
        users->UseGold(in.ConsumeIntegral<int32_t>());
        users->AddGold(in.ConsumeIntegral<int32_t>());
        users->SyncDelayedGold();
        users->SetWeeklyNationalRank(in.ConsumeIntegral<int32_t>());
        scene.rt->Tick(1.05);
        users->SaveDirect();
        written = Snapshot(*users);
    }
    // What was written (at quit, too) reads back as the same records.
    Scene again;
    const std::string reread = Snapshot(*again.users);
    if (reread != written) {
        std::fprintf(stderr, "written:\n%s\nread back:\n%s\n", written.c_str(), reread.c_str());
        __builtin_trap();
    }
    return 0;
}
