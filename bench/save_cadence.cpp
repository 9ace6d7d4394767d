// One write of all seven player records on the cadence (serialise, encrypt, store), with a saved game
// of 60 fruits, on the real SQLite store in a temporary folder and, as a baseline for the store's
// share, on the in-memory store. Goal: well under 1 ms per cadence write on the SQLite store.
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "BuildInfo.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "platform/Services.hpp"
#include "platform/test/FakeWebRequests.hpp"
#include "player/UserDataManager.hpp"
#include "services/AESCipher.hpp"
#include "services/QuillonSaveLoad.hpp"

namespace {

struct Bed {
    platform::DeploymentSettings deployment;
    std::unique_ptr<platform::IPreferenceStore> prefs;
    std::unique_ptr<platform::IClock> clock = platform::MakeSystemClock();
    platform::FakeAppInfo appInfo;
    platform::FakeWebRequests web;
    std::filesystem::path dir;
    std::unique_ptr<engine::Runtime> rt;
    UserDataManager* users = nullptr;

    explicit Bed(bool sqlite) {
        spdlog::set_level(spdlog::level::warn);
        deployment = platform::DeploymentSettings::Load(buildinfo::kSourceAssetDir, "");
        if (sqlite) {
            char name[] = "/tmp/vdd_bench_XXXXXX";
            dir = mkdtemp(name);
            prefs = platform::OpenSqlitePreferenceStore((dir / "preferences.sqlite").string());
        } else {
            prefs = platform::MakeMemoryPreferenceStore();
        }
        platform::PlatformServices s;
        s.prefs = prefs.get();
        s.clock = clock.get();
        s.appInfo = &appInfo;
        s.web = &web;
        s.deployment = &deployment;
        s.paths.assets = buildinfo::kSourceAssetDir;
        platform::InstallServices(s);
        engine::Assets::SetRoot(buildinfo::kSourceAssetDir);

        rt = std::make_unique<engine::Runtime>();
        auto* o = engine::GameObject::Create("Managers");
        auto* vars = o->AddComponent<VariableManager>();
        vars->HeartMaxCount = 5;
        o->AddComponent<TimeManager>();
        o->AddComponent<QuillonSaveLoad>();
        users = o->AddComponent<UserDataManager>();
        users->Load([] {});
        users->LoadComplete();

        // A player some way into the game.
        for (int i = 0; i < 200; ++i) users->AddScore(i * 37 % 5000);
        users->SetUserName(std::string("Player123456"));
        std::vector<ObjectSaveData> fruits(60);
        for (int i = 0; i < 60; ++i)
            fruits[static_cast<size_t>(i)] = {
                static_cast<StepType>(i % 11), i * 0.137f, -i * 0.21f, i * 6.0f, 0.01f * i, -0.02f * i};
        users->SaveStageData(12345, 3, true, std::move(fruits), StepType::Step_0004, StepType::Step_0002,
                             false);
        users->SaveDirect();
    }
    ~Bed() {
        rt.reset();
        prefs.reset();
        std::error_code ec;
        if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
};

void CadenceWriteOfAllSeven(benchmark::State& state, bool sqlite) {
    Bed bed(sqlite);
    for (auto _ : state) {
        bed.users->SaveDirect();  // every record marked, one full cadence write
    }
    if (bed.users->GetSaveInfo("UserStageData")->Save) state.SkipWithError("the write failed");
    state.SetItemsProcessed(state.iterations() * 7);
}

void ImportantWriteOfGoldOnly(benchmark::State& state) {
    Bed bed(true);
    for (auto _ : state) {
        bed.users->AddGold(1);  // marks the resource and profile records
        bed.users->SaveImportant();
    }
}

// The two steps before the store, for the breakdown: JSON of all seven, then their encryption.
void SerialiseAllSeven(benchmark::State& state) {
    Bed bed(false);
    size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (const auto& info : bed.users->SaveInfos()) bytes += info.UserSaveData->ToJson().dump().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["json_bytes"] = static_cast<double>(bytes);
}

void EncryptAllSeven(benchmark::State& state) {
    Bed bed(false);
    std::vector<std::string> texts;
    for (const auto& info : bed.users->SaveInfos()) texts.push_back(info.UserSaveData->ToJson().dump());
    const std::string key = bed.deployment.GetString("SaveDataPassword");
    for (auto _ : state)
        for (const auto& t : texts) benchmark::DoNotOptimize(AESCipher::AES256_encrypt(t, key));
}

}  // namespace

BENCHMARK(SerialiseAllSeven)->Unit(benchmark::kMicrosecond);
BENCHMARK(EncryptAllSeven)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CadenceWriteOfAllSeven, sqlite, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(CadenceWriteOfAllSeven, memory_baseline, false)->Unit(benchmark::kMicrosecond);
BENCHMARK(ImportantWriteOfGoldOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
