/*
 * Runs the game flow: start-up, lobby, a game and its end. Start-up is a chain of callbacks from
 * OnGameStart through InitCheck, ContinueAfterCheck, AfterSdkStart, AfterAnalytics, Load,
 * RunRemoteConfig and LoadComplete, which ends in Home; the game-services, ad and analytics steps
 * each have a timeout so the chain can go on. LoadStage then spends a heart and builds a stage,
 * and GameEnd sends the score and shows the result after a delay. GameStep tells which screen is
 * current, and m_gameSerial ties delayed results to the game they came from.
 */
#include "app/GameManager.hpp"

#include <spdlog/spdlog.h>

#include <charconv>
#include <cmath>
#include <memory>
#include <random>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/UIManager.hpp"
#include "app/base/DataManager.hpp"
#include "app/base/InputManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/TimeManager.hpp"
#include "app/base/VariableManager.hpp"
#include "content/BGManager.hpp"
#include "content/LocalizeManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SoundManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/render/Sprite.hpp"
#include "platform/Services.hpp"
#include "player/DailyManager.hpp"
#include "player/NotificationManager.hpp"
#include "player/UserDataManager.hpp"
#include "player/UserScheduleManager.hpp"
#include "services/LeaderboardManager.hpp"
#include "services/QuillonCommon.hpp"
#include "services/QuillonEvent.hpp"
#include "services/QuillonSaveLoad.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ShakeManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Score.hpp"
#include "ui/IUIRoot.hpp"
#include "ui/UIPopupManager.hpp"
#include "ui/UIPopup_CommonAlert.hpp"
#include "ui/UIRank.hpp"

namespace {

void SendLog(const std::string& line) {
    spdlog::error("{}", line);
    if (auto* ev = QuillonEvent::Instance()) ev->SendLog(line);
}

// Runs `fn`; an exception is reported with `prefix` and answers false.
template <class Fn>
bool Reported(const char* prefix, Fn&& fn) {
    // True means fn ran to its end. Work that fn has only started, such as a routine or a request,
    // can still fail later without being caught here.
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        SendLog(std::string(prefix) + e.what());
    } catch (...) {
        SendLog(std::string(prefix) + "unknown error");
    }
    return false;
}

// A continuation that runs at most once, however often (or late) it is called.
std::function<void()> Once(std::function<void()> fn) {
    // The flag is shared because copying a std::function copies its target: a timer and a service
    // holding separate copies must still see the same flag.
    auto done = std::make_shared<bool>(false);
    return [done, fn = std::move(fn)] {
        // The flag is set before fn runs, so a call made from inside fn does nothing, and an fn
        // that throws is not run again.
        if (*done) return;
        *done = true;
        fn();
    };
}

bool IsStoreInstaller(const std::string& installer) {
    return installer == "com.android.vending" || installer == "com.google.android.packageinstaller";
}

}  // namespace

void GameManager::Initialize() {
    SceneSingleton::Initialize();
    auto& rt = engine::Runtime::Current();
    rt.targetFrameRate = 60;
    rt.keepScreenOn = true;
}

engine::Routine GameManager::DelayRoutine(float time, std::function<void()> callback) {
    co_await engine::WaitForSeconds{time};
    if (callback) callback();
}

// DelayRoutine takes the callback by value, so it stays alive in the routine across the wait,
// after this function has returned.
engine::RoutineHandle GameManager::Delay(float time, std::function<void()> callback) {
    return StartRoutine(DelayRoutine(time, std::move(callback)));
}

// ---- start-up: the screens, then the game-services check ----

void GameManager::OnGameStart() {
    GameManager* gm = Instance();
    if (!gm) return;
    // Reset so that a second start in the same process counts as not ready until LoadComplete has
    // run again.
    gm->IsInitialize = false;
    gm->m_startupFinished = false;

    // The check may answer at once (offline); loading the tables then runs outside the guarded call,
    // so its own failures are not mistaken for the check's.
    struct Inline {
        bool guarding = true;
        bool answered = false;
    };
    auto state = std::make_shared<Inline>();
    auto next = Once([] { ContinueAfterCheck(); });
    const bool ok = Reported("Load01 Error - ", [&] {
        if (auto* ui = UIManager::Instance()) ui->Init();
        // While InitCheck is still on the stack an answer is only noted, and next runs after
        // Reported returns; offline, for example, callback(1) arrives at once and sets answered. A
        // later answer finds guarding false and calls next directly.
        InitCheck([state, next](int) {
            if (state->guarding)
                state->answered = true;
            else
                next();
        });
    });
    state->guarding = false;
    if (!ok) spdlog::warn("start-up: the first step failed; going on as an offline start");
    if (state->answered || !ok) next();
}

void GameManager::InitCheck(std::function<void(int)> callback) {
    GameManager* gm = Instance();
    if (platform::Services().appInfo->Reachability() == platform::NetworkReachability::NotReachable) {
        callback(1);
        return;
    }
    struct Flags {
        bool checkFinish = false;
        bool skip = false;
    };
    auto flags = std::make_shared<Flags>();
    // The timer is set before the request goes out, so a request that never answers cannot hold up
    // start-up. checkFinish and skip let only one of the two sides act: whichever comes first
    // makes the other return.
    gm->Delay(kInitCheckTimeout, [flags, callback] {
        if (flags->checkFinish) return;
        flags->skip = true;
        spdlog::warn("start-up: no answer from the game services within {} s; going on",
                     GameManager::kInitCheckTimeout);
        callback(1);
    });
    auto* common = QuillonCommon::Instance();
    if (!common) {
        flags->checkFinish = true;
        callback(1);
        return;
    }
    common->RequestInitGameInfo([flags, callback](std::optional<QuillonInitCheckInfo> info) {
        // Set before the quit and notice branches, which do not call back at once: otherwise the
        // timer would carry start-up on while the app quits or the notice is still open.
        flags->checkFinish = true;
        if (flags->skip) return;
        if (info && info->userState == -1) {
            spdlog::info("start-up: this player may not play; quitting");
            engine::Runtime::Current().RequestQuit();
            return;
        }
        if (info && info->needUpdate && IsStoreInstaller(platform::Services().appInfo->InstallerName())) {
            // The notice calls back when it closes; if it cannot open, go on now.
            if (PopupGateway::Open("UIPopup_UpdateNotice", Parameters{callback})) return;
        }
        callback(1);
    });
}

// ---- start-up: tables, texts, player data, then the ad and analytics services ----

void GameManager::ContinueAfterCheck() {
    // The steps are written last to first because each lambda captures the one after it. They run
    // as tables, texts, player data, then the ad service, and a missing manager passes straight on
    // to the next step.
    auto step6 = [] {
        GameManager* gm = Instance();
        if (!gm) return;
        gm->GameStep = ::GameStep::Loading;
        if (auto* ui = UIManager::Instance()) ui->SetUI(::GameStep::Loading);
        spdlog::info("AdManager Initialize");
        // The timer and the ad service work with the same once flag, so the first answer starts
        // AfterSdkStart and later ones are ignored.
        auto after = std::make_shared<std::function<void(bool)>>();
        auto once = std::make_shared<bool>(false);
        *after = [once](bool appTracking) {
            if (*once) return;
            *once = true;
            if (auto* g = Instance()) g->AfterSdkStart(appTracking);
        };
        gm->Delay(kServiceStartTimeout, [once, after] {
            if (*once) return;
            SendLog("Load02 Error - the ad service did not report back in time");
            (*after)(true);
        });
        auto* ads = AdManager::Instance();
        // No ad manager, a throw and the timeout all count as appTracking true.
        if (!ads || !Reported("Load02 Error - ", [&] { ads->Initialize(*after); })) (*after)(true);
    };
    auto step5 = [step6] {
        if (auto* users = UserDataManager::Instance())
            users->Load(Once([step6] {
                // The player's own language choice, now that the settings are read.
                auto* u = UserDataManager::Instance();
                if (auto* loc = LocalizeManager::Instance(); loc && u)
                    loc->ChooseLanguage(static_cast<LanguageType>(u->GetUserSettingsData().Language));
                if (platform::HasServices() && platform::Services().window && u)
                    platform::Services().window->SetPauseWhenUnfocused(
                        u->GetUserSettingsData().PauseOnFocusLoss);
                step6();
            }));
        else
            step6();
    };
    auto step4 = [step5] {
        if (auto* loc = LocalizeManager::Instance())
            loc->Load(Once(step5));
        else
            step5();
    };
    if (auto* data = DataManager::Instance())
        data->Load(Once(step4));
    else
        step4();
}

void GameManager::AfterSdkStart(bool appTracking) {
    spdlog::info("Analytics Init");
    auto once = std::make_shared<bool>(false);
    // The same first-answer rule as for the ad service: the timer, a throw and
    // Analytics::Initialize can each lead to finish, and only the first call moves on.
    auto finish = [once] {
        if (*once) return;
        *once = true;
        if (auto* g = Instance()) g->AfterAnalytics();
    };
    Delay(kServiceStartTimeout, [once, finish] {
        if (*once) return;
        SendLog("Load03 Error - the analytics service did not report back in time");
        finish();
    });
    auto* analytics = Analytics::Instance();
    if (!analytics || !Reported("Load03 Error - ", [&] { analytics->Initialize(appTracking, finish); }))
        finish();
}

void GameManager::AfterAnalytics() {
    spdlog::info("Analytics Initialized");
    Delay(1.0f, [this] {
        if (!Reported("Load04 Error - ", [this] { Load(nullptr); })) {
            spdlog::warn("start-up: the manager load step failed; going on");
            // If the list had already finished, LoadProcess has started the remote step and it
            // must not start twice. Passing false leaves out the install event and the choice of
            // test mode.
            if (!m_loadListDone) RunRemoteConfig(false);
        }
    });
}

// ---- start-up: each manager's Load in turn, then the remote settings ----

void GameManager::Load(std::function<void()> action) {
    m_loadListDone = false;
    if (auto* ui = UIManager::Instance())
        if (auto* loading = dynamic_cast<ILoadingScreen*>(ui->RootFor(::GameStep::Loading)))
            loading->SetLoading();
    // Tested once here and passed down the chain: it means no UserData is saved at this point, and
    // later decides on the test mode and the install event.
    const bool first = !QuillonSaveLoad::Exists("UserData");
    spdlog::info("GameManager Initialize");
    // The order of the list is the order of loading: each manager starts only when the one before
    // it has called back or thrown.
    std::vector<ISceneSingleton*> list = {
        QuillonCommon::Instance(), LeaderboardManager::Instance(),  InputManager::Instance(),
        TimeManager::Instance(),   UserScheduleManager::Instance(), UIManager::Instance(),
        EffectManager::Instance(), VariableManager::Instance(),     ShakeManager::Instance(),
        SpriteManager::Instance(), DailyManager::Instance(),        NotificationManager::Instance(),
        SkinManager::Instance(),   BGManager::Instance(),
    };
    std::erase(list, nullptr);  // a missing manager was already logged by its lookup
    const int count = static_cast<int>(list.size());
    LoadProcess(std::move(list), first, count);
}

void GameManager::LoadProcess(std::vector<ISceneSingleton*> loadList, bool first, int count) {
    // The empty list ends the recursion: with three managers LoadProcess runs four times, and the
    // fourth call moves on to the remote settings. The mark is set first because AfterAnalytics
    // reads it when something below throws.
    if (loadList.empty()) {
        m_loadListDone = true;
        RunRemoteConfig(first);
        return;
    }
    engine::Ref<ISceneSingleton> head(loadList.front());
    auto rest = std::make_shared<std::vector<ISceneSingleton*>>(loadList.begin() + 1, loadList.end());
    // Once matters here because a manager could call next and then throw, which would otherwise
    // run the rest of the list twice.
    auto next = Once([this, rest, first, count] { LoadProcess(*rest, first, count); });
    if (!head) {
        next();
        return;
    }
    spdlog::debug("GameManager load: {}", detail::DemangledName(typeid(*head.Get()).name()));
    // A manager that throws is reported and skipped, so one bad manager cannot stall start-up.
    if (!Reported("Load04 Error - ", [&] { head->Load(next); })) next();
}

void GameManager::RunRemoteConfig(bool first) {
    auto finish = [this, first] {
        if (first)
            if (auto* a = Analytics::Instance()) a->LogDesignEvent("Install:" + engine::EnumName(m_curStore));
        LoadComplete();
    };
    auto* analytics = Analytics::Instance();
    if (!analytics || !Reported("Load04 Error - ", [&] { analytics->LoadUserGAConfig(first, Once(finish)); }))
        finish();
}

// ---- start-up: each manager's LoadComplete, the lobby, the update reward ----

void GameManager::LoadComplete() {
    Delay(1.0f, [this] {
        for (ISceneSingleton* m : std::initializer_list<ISceneSingleton*>{
                 UserDataManager::Instance(), DailyManager::Instance(), UserScheduleManager::Instance(),
                 AdManager::Instance(), SoundManager::Instance(), NotificationManager::Instance(),
                 SkinManager::Instance(), SpriteManager::Instance()}) {
            if (!m) continue;
            try {
                m->LoadComplete();
            } catch (const std::exception& e) {
                spdlog::error("start-up: LoadComplete failed: {}", e.what());
            }
        }
        auto* users = UserDataManager::Instance();
        spdlog::info("ABTest : {}", users ? engine::EnumName(users->GetMode()) : std::string("A"));
        spdlog::info("GameManager LoadComplete");
        if (auto* ev = QuillonEvent::Instance()) {
            ev->SetDailyRetention(0);
            ev->SetComplete();
        }
        // Set before Home and the reward check, so whatever they call that asks whether the game
        // is initialised already gets true.
        IsInitialize = true;
        m_startupFinished = true;
        Home();
        CheckUpdateReward();
    });
}

std::optional<int> GameManager::CompareVersions(const std::string& a, const std::string& b) {
    // Each field between dots must be a whole non-negative number, so "1..2", "1.2b" and an empty
    // string give no list and the comparison has no answer.
    auto parse = [](const std::string& v) -> std::optional<std::vector<long long>> {
        std::vector<long long> fields;
        size_t pos = 0;
        while (true) {
            const size_t dot = v.find('.', pos);
            const std::string_view part =
                std::string_view(v).substr(pos, dot == std::string::npos ? v.npos : dot - pos);
            long long n = 0;
            auto [p, ec] = std::from_chars(part.data(), part.data() + part.size(), n);
            if (part.empty() || ec != std::errc() || p != part.data() + part.size() || n < 0)
                return std::nullopt;
            fields.push_back(n);
            if (dot == std::string::npos) break;
            pos = dot + 1;
        }
        return fields;
    };
    auto pa = parse(a), pb = parse(b);
    if (!pa || !pb) return std::nullopt;
    // The shorter list is padded with zeros, so "1.2" equals "1.2.0". Fields compare as numbers
    // from the left: "1.10" becomes 1, 10 and is newer than "1.9", which a text comparison would
    // get wrong.
    const size_t n = std::max(pa->size(), pb->size());
    pa->resize(n, 0);
    pb->resize(n, 0);
    if (*pa < *pb) return -1;
    if (*pa > *pb) return 1;
    return 0;
}

void GameManager::CheckUpdateReward() {
    auto* prefs = platform::Services().prefs;
    if (prefs->GetInt("UpdateReward", 0) != 1) return;
    const std::string running = platform::Services().appInfo->Version();
    // With no version stored yet the running one is stored, the comparison gives 0 and no reward
    // popup opens; the flag stays 1 for a later, newer version.
    if (!prefs->HasKey("Version")) prefs->SetString("Version", running);
    const std::string stored = prefs->GetString("Version", running);
    const auto order = CompareVersions(stored, running);
    if (!order) spdlog::error("Update Version Reward Error : {} -> {}", stored, running);
    // Returns when the stored version is the running one or newer; stored 1.2 with running 1.3
    // gives -1 and goes on to the popup.
    if (order && *order >= 0) return;
    // The reward is granted by the popup; if it cannot open, keep the flag so it is not lost.
    if (!PopupGateway::Open("UIPopup_UpdateReward")) return;
    prefs->SetInt("UpdateReward", 0);
    prefs->SetString("Version", running);
}

void GameManager::Home() {
    if (auto* users = UserDataManager::Instance()) {
        CallLink(PlayerLinks::Get().CheckEventRace);  // the race catches up first
        users->SyncDelayedGold();                     // coins still on their way are credited now
    }
    SetStage();
    GameStep = ::GameStep::Main;
    if (auto* ui = UIManager::Instance()) ui->SetUI(::GameStep::Main);
    engine::SpriteAtlas::UnloadUnusedAssets();
    spdlog::info("GameManager Home");
}

void GameManager::SetStage() {
    // Both the lobby and a game get their stage here: the old stage is cleared first, then the one
    // for the selected background, or Kitchen without player data, is generated and initialised.
    // Starting the play is left to LoadStage.
    if (Stage* old = Stage::Instance()) old->Clear();
    auto* bg = BGManager::Instance();
    auto* users = UserDataManager::Instance();
    if (!bg) return;
    Stage* stage = bg->GenerateStage(users ? users->GetBGType() : ::BGType::Kitchen);
    if (!stage) {
        spdlog::error("GameManager: no stage for the selected background");
        return;
    }
    stage->Initialize();
}

void GameManager::SetGameSeeds(uint32_t first) {
    // The count restarts with the base, so the same base gives the same run of seeds:
    // GameSeedAt(first, 0), then GameSeedAt(first, 1) and so on.
    m_seedBase = first;
    m_seededGames = 0;
}

uint32_t GameManager::GameSeedAt(uint32_t first, uint32_t n) {
    // Neighbouring bases and games far apart: seed 2's first game is not seed 1's second.
    uint32_t h = first * 0x9E3779B1u ^ (n + 0x7F4A7C15u) * 0x85EBCA77u;
    // Arithmetic on uint32_t wraps modulo 2^32, so equal inputs give equal seeds on every
    // platform; folding the high bits down spreads a small change of input over the whole number.
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}

bool GameManager::CheckGameContent(std::string* reason) {
    auto* users = UserDataManager::Instance();
    auto* bg = BGManager::Instance();
    auto* skins = SkinManager::Instance();
    if (!bg || !skins) {
        if (reason) *reason = "the stage and skin catalogues are missing";
        return false;
    }
    return bg->CheckStage(users ? users->GetBGType() : ::BGType::Kitchen, reason) &&
           skins->CheckTemplates(reason);
}

void GameManager::LoadStage(bool newGame) {
    auto* users = UserDataManager::Instance();
    auto* vars = VariableManager::Instance();
    if (!users || !vars) return;
    if (users->GetHeart() <= 0) {
        if (users->GetHeart() < vars->HeartMaxCount) PopupGateway::Open("UIPopup_HeartRefill");
        return;
    }
    // Broken content would take the heart and leave a stage that never ends: checked before anything
    // is spent or torn down, and the player stays where they are.
    std::string reason;
    if (!CheckGameContent(&reason)) {
        spdlog::error("GameManager: the game cannot start: {}", reason);
        PopupGateway::Open("UIPopup_CommonAlert", {AlertType::GameData});
        if (GameRefused) GameRefused(reason);
        return;
    }
    // A seed set for the next game is used once and does not advance the counted run; after it the
    // run from SetGameSeeds applies, and without either the seed is random. It is chosen after the
    // content check, so a refused start uses none up.
    if (m_nextSeed) {
        m_gameSeed = *m_nextSeed;
        m_nextSeed.reset();
    } else if (m_seedBase) {
        m_gameSeed = GameSeedAt(*m_seedBase, m_seededGames++);
    } else {
        m_gameSeed = std::random_device{}();
    }
    // Read before ClearStageData below, which could change the answer; a start without saved stage
    // data is fresh even when newGame is false.
    const bool freshGame = newGame || !users->IsStageSaveData();
    if (GameStarting) GameStarting(m_gameSeed, freshGame);
    users->SetHeart(users->GetHeart() - 1);
    if (newGame) users->ClearStageData();
    // Makes the delayed part of an earlier GameEnd stale, so its result cannot appear over this
    // game.
    ++m_gameSerial;
    if (auto* effects = EffectManager::Instance()) effects->Clear();
    if (auto* popups = UIPopupManager::Instance()) popups->Clear();
    if (auto* shakes = ShakeManager::Instance()) shakes->Clear();
    // The in-game screen first: the stage's camera fit reads its anchors.
    GameStep = ::GameStep::InGame;
    if (auto* ui = UIManager::Instance()) ui->SetUI(::GameStep::InGame);
    SetStage();
    if (Stage* stage = Stage::Instance()) {
        // Seeded before GameStart so that draws made while starting already follow m_gameSeed.
        stage->SeedRandom(m_gameSeed);
        stage->GameStart();
    }
    // Until a first game has ended, how to play: aim, then let go (a continued game has fruits
    // dropped already, so the player knows).
    if (freshGame && users->GetCumulativeGameSet() <= 0)
        PopupGateway::Notice("UI_Toast_FirstGame", kFirstGameHintSeconds);
    if (auto* analytics = Analytics::Instance()) {
        analytics->LogDesignEvent("StageProgress:Start");
        analytics->LogDesignEvent("StartSetting:Skin:" + engine::EnumName(users->GetSkinType()));
        analytics->LogDesignEvent("StartSetting:BG:" + engine::EnumName(users->GetBGType()));
    }
    if (auto* ads = AdManager::Instance()) ads->ShowInterstitial(nullptr, true);
    engine::SpriteAtlas::UnloadUnusedAssets();
}

// Rank 25 of 100 gives a share of 0.75 and so 75; rank 1 gives 100 without needing a total. A rank
// below 1, another rank without a positive total, or a result under kMinBeatPercentage gives -1,
// which GameEnd takes as nothing to show.
int32_t GameManager::BeatPercentage(int32_t rank, int32_t totalUserCount) {
    if (rank < 1) return -1;
    if (rank == 1) return 100;
    if (totalUserCount <= 0) return -1;
    const float share = 1.0f - static_cast<float>(rank) / static_cast<float>(totalUserCount);
    const int32_t percentage = static_cast<int32_t>(std::floor(share * 100.0f));
    return percentage < kMinBeatPercentage ? -1 : percentage;
}

void GameManager::MarkRankTab(RankTabType tab) const {
    // When the hook is set it takes the place of the rank screen, which is then not looked up.
    if (ResetRankRefreshTime) {
        ResetRankRefreshTime(tab);
        return;
    }
    if (auto* rank = UIRank::Instance()) rank->ResetRankRefreshTime(tab);
}

void GameManager::GameEnd() {
    auto* users = UserDataManager::Instance();
    auto* scoreController = StageController_Score::Instance();
    // Copied out now, because the delayed part and the server answers run later, when the player
    // may already be in another game.
    const int32_t score = scoreController ? scoreController->GetScore() : 0;
    const int32_t watermelons = scoreController ? scoreController->GetWatermelonCount() : 0;
    // Filled by a rank answer that arrives before the game-end screen; a later one finds it shown.
    struct Result {
        int32_t beatPercentage = -1;
        bool shown = false;
    };
    auto result = std::make_shared<Result>();
    engine::Ref<GameManager> self(this);

    if (users) {
        if (users->GetEventRaceState() == EventRaceState::Running) users->SetEventRaceScore(0, score);

        const bool weekly = score > users->GetWeeklyMyBestScore();
        const bool daily = score > users->GetDailyMyBestScore();
        auto* board = LeaderboardManager::Instance();
        if ((weekly || daily) && board) {
            // A new weekly best sends type 2 even when it is also the daily best, and the answer
            // then marks all four daily and weekly tabs; type 1 is a daily best only.
            const int32_t updateType = weekly ? 2 : 1;
            board->RequestSendScore(score, updateType, ScoreType::Set,
                                    [self, result, score, updateType](int32_t rank, int32_t, int32_t total) {
                                        // Looked up again, since the answer may arrive after the
                                        // managers are gone; self guards this object in the same
                                        // way.
                                        auto* u = UserDataManager::Instance();
                                        if (self) {
                                            self->MarkRankTab(RankTabType::Daily_National);
                                            self->MarkRankTab(RankTabType::Daily_World);
                                            if (updateType == 2) {
                                                self->MarkRankTab(RankTabType::Weekly_National);
                                                self->MarkRankTab(RankTabType::Weekly_World);
                                            }
                                        }
                                        if (!u) return;
                                        // Compared again because another game may have raised the
                                        // best score while the answer was under way, and a lower
                                        // score must not overwrite it.
                                        if (score > u->GetWeeklyMyBestScore()) u->SetWeeklyMyBestScore(score);
                                        if (score > u->GetDailyMyBestScore()) u->SetDailyMyBestScore(score);
                                        // Only a real rank is stored, and only when none is known yet or it
                                        // is better, so a player who climbs sees the new rank (and a failed
                                        // submission forgets nothing).
                                        const int32_t stored = u->GetDailyWorldRank();
                                        // With 40 stored, rank 25 is stored and may give a
                                        // percentage; rank 60 changes nothing and shows none. A
                                        // stored value of 0 or less counts as unknown.
                                        if (rank >= 1 && (stored <= 0 || rank < stored)) {
                                            u->SetDailyWorldRank(rank);
                                            if (!result->shown)
                                                result->beatPercentage = BeatPercentage(rank, total);
                                        }
                                    });
        }
        if (board) {
            // Totals are sent whether or not the game was a new best. An answer other than 1
            // leaves the stored rank and total as they were.
            board->RequestSendTotalScore(RegionType::Vexa, watermelons,
                                         [self](int32_t ok, RegionType, int32_t rank, int32_t total) {
                                             auto* u = UserDataManager::Instance();
                                             if (ok != 1 || !u) return;
                                             if (self) self->MarkRankTab(RankTabType::Total_Watermelon);
                                             u->SetTotalWatermelonCountRank(rank);
                                             u->SetTotalWatermelonCount(total);
                                         });
            board->RequestSendTotalScore(RegionType::Score, score,
                                         [self](int32_t ok, RegionType, int32_t rank, int32_t total) {
                                             auto* u = UserDataManager::Instance();
                                             if (ok != 1 || !u) return;
                                             if (self) self->MarkRankTab(RankTabType::Total_Score);
                                             u->SetTotalScoreRank(rank);
                                             u->SetTotalScore(total);
                                         });
        }
    }

    // The serial is captured by value: if game 7 ended and game 8 has started before the delay is
    // over, 7 differs from 8 and nothing is shown.
    Delay(kGameEndDelay, [this, result, score, game = m_gameSerial] {
        result->shown = true;
        // The player left for the lobby or started another game meanwhile: these results are stale.
        if (GameStep != ::GameStep::InGame || game != m_gameSerial) return;
        auto* u = UserDataManager::Instance();
        if (u && u->GetGameEndReview() && !u->GetReview()) AcitveReview();
        if (result->beatPercentage >= 0)
            PopupGateway::Open("UIPopup_ResultQuillon", Parameters{result->beatPercentage});
        if (auto* analytics = Analytics::Instance()) {
            analytics->LogDesignEvent(Analytics::ScoreEventName(score));
            analytics->LogDesignEvent("StageProgress:End");
        }
        GameStep = ::GameStep::GameEnd;
        auto* ui = UIManager::Instance();
        if (ui) ui->SetUI(::GameStep::GameEnd);
        if (auto* screen = ui ? dynamic_cast<IGameEndScreen*>(ui->RootFor(::GameStep::GameEnd)) : nullptr)
            screen->SetScore(score);
        spdlog::info("GameManager GameEnd: score {}", score);
    });
    // A finished game cannot be continued.
    if (users) users->ClearStageData();
}

void GameManager::OnApplicationPause(bool paused) {
    auto& time = engine::Runtime::Current().time();
    auto* timeManager = TimeManager::Instance();
    if (paused) {
        // A second pause returns here, since the saved scale would otherwise be overwritten with 0
        // and the game would stay frozen after the resume. Outside a game nothing is stopped.
        if (GameStep != ::GameStep::InGame || m_pausedTimeScale) return;
        m_pausedTimeScale = time.timeScale;
        if (timeManager)
            timeManager->SetTimeScale(0);
        else
            time.timeScale = 0;
        return;
    }
    // Without a saved scale no pause has stopped the time here, so a resume changes nothing.
    // GameStep is not asked, so the time runs again even if the screen changed during the pause.
    if (!m_pausedTimeScale) return;
    const float scale = *m_pausedTimeScale;
    m_pausedTimeScale.reset();
    if (timeManager)
        timeManager->SetTimeScale(scale);
    else
        time.timeScale = scale;
}

void GameManager::AcitveReview() {
    auto* users = UserDataManager::Instance();
    if (!users || users->GetReview()) return;
    // With in-app review off, or in a store other than Google Play, the game's own popup asks
    // instead.
    if (!users->GetInAppReview() || m_curStore != Store::GooglePlay) {
        // A prompt that could not be shown is not used up: the next game end asks again.
        if (PopupGateway::Open("UIPopup_Review")) users->SetReview(true);
        return;
    }
    users->SetReview(true);
    platform::IReviewService* review = platform::HasServices() ? platform::Services().review : nullptr;
    if (!review) return;
    review->RequestReviewFlow([](const std::string& error, const platform::ReviewInfo& info) {
        if (!error.empty()) {
            spdlog::info("review: {}", error);
            return;
        }
        if (platform::HasServices() && platform::Services().review)
            platform::Services().review->LaunchReviewFlow(info);
    });
}

// Static initialisation registers the type under its name and exposes m_curStore as a field; the
// constant only gives that call a place to run.
static const bool kRegistered = engine::RegisterComponent<GameManager>(
    "GameManager", [](auto& t) { t.Field("m_curStore", &GameManager::m_curStore); });
