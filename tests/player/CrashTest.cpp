// The player's data survives the process being killed at any instant.
//
// The test forks a child that runs the player-data managers on the real SQLite store at real-time
// pace and keeps changing gold (directly and through coin rewards in flight), hearts and the saved
// stage, reporting every change and every finished frame with its monotonic time through a pipe.
// The parent kills it with SIGKILL at seeded random instants and then loads the store afresh:
// every record must read (primary or backup copy), and no coin or saved stage that was changed
// more than 0.2 s before the kill may be missing. "Before the kill" is counted in the child's own
// time, unless the child had not begun a frame for 50 ms before the kill (the machine did not run
// it); then only changes that a frame begun 0.2 s later has covered count. Such cases are printed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spdlog/spdlog.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "platform/Services.hpp"
#include "platform/test/FakeWebRequests.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserResourceManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "services/AESCipher.hpp"
#include "services/QuillonSaveLoad.hpp"
#include "support/TestServices.hpp"

namespace {

constexpr int kKills = 200;
constexpr uint32_t kSeed = 20240305;
constexpr int64_t kMaxKillDelayMs = 300;   // after the child reports ready
constexpr int64_t kGraceNs = 200'000'000;  // 0.2 s
constexpr int64_t kStallNs = 50'000'000;   // no frame begun for this long: the child was not running
constexpr int kFruits = 60;

const char* const kRecords[] = {"UserOptionData",   "UserData",          "UserShopData",
                                "UserResourceData", "UserEventRaceData", "UserDailyAttendanceData",
                                "UserStageData",    "UserSettingsData"};

int64_t MonotonicNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The outside services on a store file; what the child and the parent's check both run on.
struct StoreServices {
    platform::DeploymentSettings deployment;
    std::unique_ptr<platform::IPreferenceStore> prefs;
    std::unique_ptr<platform::IClock> clock = platform::MakeSystemClock();
    platform::FakeAppInfo appInfo;
    platform::FakeWebRequests web;

    explicit StoreServices(const std::string& path) {
        deployment = platform::DeploymentSettings::Load(testbed::Services::AssetDir(), "");
        prefs = platform::OpenSqlitePreferenceStore(path);
        platform::PlatformServices s;
        s.prefs = prefs.get();
        s.clock = clock.get();
        s.appInfo = &appInfo;
        s.web = &web;
        s.deployment = &deployment;
        s.paths.assets = testbed::Services::AssetDir();
        platform::InstallServices(s);
        engine::Assets::SetRoot(testbed::Services::AssetDir());
    }
};

struct Managers {
    UserDataManager* users = nullptr;
    UserResourceManager* resources = nullptr;
    UserScheduleManager* schedule = nullptr;
};

Managers BuildScene(float allSaveTime, float backSaveTime) {
    QuillonSaveLoad::SAVEDATA_PASSWORD.clear();
    auto* o = engine::GameObject::Create("Managers");
    auto* vars = o->AddComponent<VariableManager>();
    vars->HeartMaxCount = 5;
    vars->HeartRefillTime = 600;
    vars->GoldRefillCount = 3;
    o->AddComponent<TimeManager>();
    o->AddComponent<QuillonSaveLoad>();
    Managers m;
    m.users = o->AddComponent<UserDataManager>();
    m.users->m_allSaveTime = allSaveTime;
    m.users->m_backSaveTime = backSaveTime;
    m.resources = o->AddComponent<UserResourceManager>();
    m.schedule = o->AddComponent<UserScheduleManager>();
    m.users->Load([] {});
    return m;
}

// The saved stage of generation `gen`: its contents follow from the number, so a mixed or partial
// write would show.
std::vector<ObjectSaveData> StageOf(int32_t gen) {
    std::vector<ObjectSaveData> fruits(kFruits);
    for (int i = 0; i < kFruits; ++i) {
        auto& f = fruits[static_cast<size_t>(i)];
        f.StepType = static_cast<StepType>((gen + i) % 11);
        f.PositionX = static_cast<float>(gen % 1000) * 0.001f + static_cast<float>(i);
        f.PositionY = -static_cast<float>(i);
        f.Rotation = static_cast<float>((gen * 7 + i) % 360);
    }
    return fruits;
}

// ---- the child ----

void Report(int fd, char kind, int64_t value, int64_t t) {
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%c %lld %lld\n", kind, static_cast<long long>(value),
                                static_cast<long long>(t));
    if (write(fd, line, static_cast<size_t>(n)) != n) _exit(4);
}

[[noreturn]] void RunChild(const std::string& path, int fd, uint32_t seed) {
    spdlog::set_level(spdlog::level::off);
    StoreServices services(path);
    if (!services.prefs) _exit(2);
    engine::Runtime rt;
    // Shorter full and backup cadences than the game's, so that a short life exercises them too.
    Managers m = BuildScene(0.5f, 0.3f);
    UserDataManager* users = m.users;

    struct Flight {
        int32_t id;
        int landsOnFrame;
        std::function<void(const Parameters&)> onEnd;
    };
    std::vector<Flight> flights;
    std::mt19937 rng(seed);
    int frame = 0;
    int32_t nextId = static_cast<int32_t>(seed % 100000) * 10;
    PlayerLinks::Get().MoneyTarget = [] { return std::optional<engine::Vector3>(engine::Vector3{}); };
    PlayerLinks::Get().PlayCoinFly = [&](const CoinFly&, std::function<void(const Parameters&)> onEnd) {
        flights.push_back({nextId, frame + static_cast<int>(rng() % 40), std::move(onEnd)});
        return std::optional<int32_t>(nextId++);
    };

    users->LoadComplete();
    m.schedule->LoadComplete();
    users->SyncDelayedGold();  // the lobby entry
    auto total = [&] { return static_cast<int64_t>(users->GetGold()) + users->GetDelayedGold(); };
    int32_t gen = users->GetUserStageData().Score;
    int64_t last = MonotonicNs();
    // The stage first: 'R' tells the parent the child is ready, and a kill right after it must not
    // find a stored stage the log has not shown yet.
    Report(fd, 'S', gen, last);
    Report(fd, 'R', total(), last);

    for (;; ++frame) {
        const int64_t now = MonotonicNs();
        const int roll = static_cast<int>(rng() % 100);
        if (roll < 30) {
            users->AddGold(1 + static_cast<int32_t>(rng() % 50));
            Report(fd, 'G', total(), now);
        } else if (roll < 45) {
            m.resources->ReceiveReward(nullptr, RewardType::Gold_02, 1 + static_cast<int32_t>(rng() % 30));
            Report(fd, 'G', total(), now);
        } else if (roll < 55) {
            users->SetHeart(static_cast<int32_t>(rng() % 7));
        } else if (roll < 75) {
            ++gen;
            // Reported before it is saved: a direct save writes at once, and a kill between the write
            // and the report must not look like a stage from nowhere.
            Report(fd, 'S', gen, now);
            users->SaveStageData(gen, gen % 3, true, StageOf(gen), StepType::Step_0002, StepType::Step_0004,
                                 rng() % 10 == 0);
        } else if (roll < 77) {
            users->SyncDelayedGold();
        }
        for (auto& f : flights)
            if (f.onEnd && f.landsOnFrame <= frame) {
                auto onEnd = std::move(f.onEnd);
                f.onEnd = nullptr;
                onEnd(Parameters{f.id});
            }
        std::erase_if(flights, [](const Flight& f) { return !f.onEnd; });
        rt.Tick(static_cast<double>(now - last) * 1e-9);
        last = now;
        Report(fd, 'F', 0, now);  // this frame, begun at `now`, has finished
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
    }
}

// ---- the parent ----

struct Line {
    char kind;
    int64_t value;
    int64_t t;
};

class ChildLog {
public:
    explicit ChildLog(int fd) : m_fd(fd) {}
    // Reads what is there, waiting at most `timeoutMs`; false at end of file.
    bool Pump(int timeoutMs) {
        pollfd p{m_fd, POLLIN, 0};
        if (poll(&p, 1, timeoutMs) <= 0) return true;
        char buffer[4096];
        const ssize_t n = read(m_fd, buffer, sizeof buffer);
        if (n <= 0) return false;
        m_partial.append(buffer, static_cast<size_t>(n));
        size_t start = 0;
        for (size_t nl; (nl = m_partial.find('\n', start)) != std::string::npos; start = nl + 1) {
            Line l{};
            long long v = 0, t = 0;
            if (std::sscanf(m_partial.c_str() + start, "%c %lld %lld", &l.kind, &v, &t) == 3) {
                l.value = v;
                l.t = t;
                lines.push_back(l);
            }
        }
        m_partial.erase(0, start);
        return true;
    }
    int64_t LastFrame() const {
        int64_t t = 0;
        for (auto& l : lines)
            if (l.kind == 'F' || l.kind == 'R') t = std::max(t, l.t);
        return t;
    }
    std::vector<Line> lines;

private:
    int m_fd;
    std::string m_partial;
};

struct Figures {
    int kills = 0;
    int backupsUsed = 0;
    int excused = 0;         // changes older than 0.2 s not required: the child was stalled at the kill
    int64_t worstLagNs = 0;  // oldest change not yet stored, measured back from the kill
    int64_t killDelaySumNs = 0;
};

// Every record reads from its primary copy or its backup; answers how many needed the backup.
int CheckEveryRecordReads(platform::IPreferenceStore& prefs, const std::string& password) {
    int backups = 0;
    for (const char* key : kRecords) {
        auto readable = [&](const std::string& k) {
            auto text = prefs.GetString(k);
            if (!text) return false;
            const std::string json = AESCipher::AES256_decrypt(*text, password);
            return !json.empty() && nlohmann::json::accept(json);
        };
        if (readable(key)) continue;
        EXPECT_TRUE(readable(std::string(key) + ".bac")) << key << ": neither copy reads";
        ++backups;
    }
    return backups;
}

void Verify(const std::string& path, const ChildLog& log, int64_t killNs, Figures& figures) {
    StoreServices services(path);
    ASSERT_TRUE(services.prefs);
    figures.backupsUsed +=
        CheckEveryRecordReads(*services.prefs, services.deployment.GetString("SaveDataPassword"));

    engine::Runtime rt;
    Managers m = BuildScene(10, 15);
    const int64_t stored = static_cast<int64_t>(m.users->GetGold()) + m.users->GetDelayedGold();
    int32_t score = 0, melons = 0;
    bool revive = false;
    StepType first{}, second{};
    const auto& fruits = m.users->GetStageData(score, melons, revive, first, second);

    const int64_t progress = log.LastFrame();
    int64_t requiredGold = 0, lastGold = 0, requiredGen = 0, lastGen = 0;
    std::vector<int64_t> golds;
    for (const Line& l : log.lines) {
        const bool gold = l.kind == 'G' || l.kind == 'R';
        if (!gold && l.kind != 'S') continue;
        // Older than 0.2 s at the kill, with the child running its frames up to the kill; or, however
        // the machine scheduled it, a frame begun 0.2 s after the change has finished.
        const bool running = progress >= killNs - kStallNs;
        const bool required = progress >= l.t + kGraceNs || (running && l.t <= killNs - kGraceNs);
        if (!required && l.t <= killNs - kGraceNs) ++figures.excused;
        if (gold) {
            golds.push_back(l.value);
            lastGold = std::max(lastGold, l.value);
            if (required) requiredGold = std::max(requiredGold, l.value);
            if (l.value > stored) figures.worstLagNs = std::max(figures.worstLagNs, killNs - l.t);
        } else {
            lastGen = std::max(lastGen, l.value);
            if (required) requiredGen = std::max(requiredGen, l.value);
        }
    }
    EXPECT_GE(stored, requiredGold) << "coins lost";
    EXPECT_LE(stored, lastGold) << "coins from nowhere";
    EXPECT_NE(std::find(golds.begin(), golds.end(), stored), golds.end()) << "a total the child never had";
    EXPECT_GE(score, requiredGen) << "saved stage lost";
    EXPECT_LE(score, lastGen);
    if (score > 0) {
        EXPECT_EQ(fruits, StageOf(score)) << "the saved fruits do not match their stage";
    }
    // Gold only ever grows through AddGold here, which changes two records: they were committed together.
    EXPECT_EQ(m.users->GetGold(), m.users->GetCumulativeGoldCount())
        << "one cadence write is one transaction";
    EXPECT_GE(m.users->GetHeart(), 0);
    EXPECT_LE(m.users->GetHeart(), 5);
}

TEST(PlayerCrash, KilledAtRandomInstantsTheStoreKeepsEveryRecordAndRecentChanges) {
    char dirTemplate[] = "/tmp/vdd_crash_XXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate), nullptr);
    const std::filesystem::path dir(dirTemplate);
    const std::string path = (dir / "preferences.sqlite").string();
    spdlog::set_level(spdlog::level::warn);

    // A player who has played before: every record has both copies.
    {
        StoreServices services(path);
        ASSERT_TRUE(services.prefs);
        engine::Runtime rt;
        Managers m = BuildScene(0.5f, 0.3f);
        m.users->LoadComplete();
        m.users->AddGold(100);
        for (int i = 0; i < 40; ++i) rt.Tick(0.05);
    }

    std::mt19937 rng(kSeed);
    Figures figures;
    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < kKills && !HasFatalFailure(); ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const uint32_t childSeed = static_cast<uint32_t>(rng());
        const int64_t delayNs = static_cast<int64_t>(rng() % (kMaxKillDelayMs * 1000)) * 1000;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            RunChild(path, fds[1], childSeed);
        }
        close(fds[1]);
        ChildLog log(fds[0]);
        bool open = true;
        // Wait for it to be up, then for the chosen instant.
        const int64_t giveUp = MonotonicNs() + 30'000'000'000;
        while (open && log.LastFrame() == 0 && MonotonicNs() < giveUp) open = log.Pump(100);
        if (log.LastFrame() == 0) kill(pid, SIGKILL);
        ASSERT_NE(log.LastFrame(), 0) << "the child did not get ready";
        const int64_t target = log.LastFrame() + delayNs;
        while (open && MonotonicNs() < target) open = log.Pump(1);
        ASSERT_TRUE(open) << "the child ended by itself";
        const int64_t killNs = MonotonicNs();
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        while (log.Pump(1000)) {
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child failed with " << WEXITSTATUS(status);

        SCOPED_TRACE("kill " + std::to_string(round));
        Verify(path, log, killNs, figures);
        ++figures.kills;
        figures.killDelaySumNs += delayNs;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf(
        "crash test: %d kills in %.1f s (mean delay %.0f ms after ready), %d record reads needed the backup, "
        "%d changes excused for lack of progress, oldest unsaved change at a kill %.0f ms old\n",
        figures.kills, seconds, figures.kills ? figures.killDelaySumNs / 1e6 / figures.kills : 0.0,
        figures.backupsUsed, figures.excused, figures.worstLagNs / 1e6);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

}  // namespace
