/*
 * Drives start-up against fake platform services: a test sets the fakes, loads the start scene,
 * usually calls GameManager::OnGameStart, and then ticks the runtime in short frames of game time.
 * Outcomes are read back from the captured log, the recorded web posts and popups, and the
 * managers themselves. The fakes must be set before the launch that reads them, and a web answer
 * can be given only after a tick has let the request go out. Services, log and popup list outlive
 * the runtime, so a second launch within one test acts as a restart on the same device, and counts
 * taken across launches need a baseline.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "app/GameManager.hpp"
#include "app/UIManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Template.hpp"
#include "player/NotificationManager.hpp"
#include "player/UserDataManager.hpp"
#include "services/QuillonSaveLoad.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using platform::NetworkReachability;
using platform::WebResult;

// Holds copies, so a callback passed among the parameters can still be called long after OpenPopup
// has returned.
struct PopupRecord {
    std::string name;
    Parameters parameters;
};

// Members are destroyed in reverse order, so the log capture and the services are still there when
// the runtime goes.
struct StartupFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    std::unique_ptr<engine::Runtime> runtime;
    std::vector<PopupRecord> popups;
    // What the recording opener answers. With false the request is still recorded, so an entry in
    // `popups` alone does not prove that a popup opened.
    bool popupsAvailable = true;
    // Seconds of game time per tick, twenty ticks to the second. Timing tolerances below are given
    // in multiples of it.
    static constexpr double kFrame = 0.05;

    // Offline is the default, which skips the server check. Tests that need the check must change
    // reachability before Start.
    void SetUp() override { services.appInfo.reachability = NetworkReachability::NotReachable; }
    // Stands in for the popup framework, which installs its own opener when the scene loads.
    void RecordPopups() {
        // The lambda holds `this` while the gateway is a global object, which is why TearDown has
        // to empty it again.
        PopupGateway::Get().OpenPopup = [this](const std::string& name, const Parameters& p) {
            popups.push_back({name, p});
            return popupsAvailable;
        };
    }
    void TearDown() override {
        runtime.reset();
        // Left in place, the opener would point into a destroyed fixture when the next test runs.
        PopupGateway::Get().OpenPopup = nullptr;
    }

    // Loads the real start scene into a fresh runtime (the store survives between launches).
    void Launch() {
        // Drops the old runtime before the new one is built. The assignment alone would construct
        // the second while the first still lived.
        runtime.reset();
        runtime = std::make_unique<engine::Runtime>();
        // The library is global too, so templates cached by an earlier launch are dropped and the
        // scene is loaded anew.
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        // Serves the tests that stop at Launch and call into the managers themselves. Start has to
        // repeat it.
        RecordPopups();
    }
    void Start() {
        Launch();
        GameManager::OnGameStart();
        RecordPopups();  // after the popup framework has installed its own opener
    }
    // Looked up on each call because every launch brings a new manager. Code that may run after a
    // quit checks the result for null.
    GameManager* gm() { return GameManager::Instance(); }
    // Ticks until start-up has finished or `seconds` of game time have passed.
    bool RunUntilFinished(double seconds = 30) {
        for (double t = 0; t < seconds; t += kFrame) {
            if (gm() && gm()->StartupFinished()) return true;
            if (runtime->QuitRequested()) return false;
            runtime->Tick(kFrame);
        }
        // The last tick of the loop may be the one that finished start-up, and the loop does not
        // look again after it.
        return gm() && gm()->StartupFinished();
    }
    // The small slack absorbs rounding from adding 0.05 repeatedly. For one second, twenty
    // additions may land just under 1.0, and without the slack a twenty-first frame would run.
    void RunFor(double seconds) {
        for (double t = 0; t < seconds - 1e-9; t += kFrame) runtime->Tick(kFrame);
    }
    // Answers the latest request to `path`.
    bool AnswerLast(const std::string& path, const std::string& body) {
        // Matches on the end of the URL, so the host does not matter. Posts from earlier launches
        // stay in the list, and searching from the back finds the one the current launch is
        // waiting for. False means that no such request was made.
        const auto& posts = services.web.Posts();
        // The index is unsigned, so it is tested before it is decremented: the body sees size - 1
        // down to 0, and an empty list ends at once.
        for (size_t i = posts.size(); i-- > 0;)
            if (posts[i].url.size() >= path.size() &&
                posts[i].url.compare(posts[i].url.size() - path.size(), path.size(), path) == 0)
                return services.web.Complete(i, WebResult::Success, 200, body);
        return false;
    }
    // Counts over the life of the services, not of one launch. Tests that launch repeatedly
    // compare with a count taken beforehand.
    size_t PostsTo(const std::string& path) const {
        size_t n = 0;
        for (auto& p : services.web.Posts())
            if (p.url.size() >= path.size() &&
                p.url.compare(p.url.size() - path.size(), path.size(), path) == 0)
                ++n;
        return n;
    }
};

TEST_F(StartupFixture, OfflineStartReachesHomeWithTheLogLinesInOrderAndNoCheck) {
    Start();
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_EQ(PostsTo("gameInitCheck"), 0u);
    EXPECT_EQ(gm()->GameStep, GameStep::Main);
    EXPECT_TRUE(gm()->IsInitialize);
    // Position of the last line found. Each search starts there, so a line that occurs only
    // earlier counts as missing. A miss gives -1 and fails the check, but max keeps the old
    // position, so the remaining lines are still searched from a valid place.
    int at = 0;
    for (const char* line : {"Analytics Init", "Analytics Initialized", "GameManager Initialize",
                             "Check ABTest !", "GameManager LoadComplete", "GameManager Home"}) {
        const int next = logs.Find(line, at);
        EXPECT_GE(next, at) << line;
        at = std::max(next, at);
    }
    // No ten-second wait anywhere: 1 s pause, about 6.5 s of remote configuration, 1 s pause.
    EXPECT_LT(logs.TimeOf("GameManager Home"), 9.5);
}

// The start scene's reminders: their texts (shown from the English column, as every text is; the
// rows carry all three languages), scheduled when the game is sent away on its first evening (21:00
// local): none for the full hearts, the 18:00 one from tomorrow on seven days, the 12:30 one from
// tomorrow on two. An opening from one reaches analytics.
TEST_F(StartupFixture, TheStartScenesRemindersAreLocalisedScheduledAndReported) {
    // Expected texts come from the shipped table, so rewording a reminder there does not break the
    // test.
    std::ifstream in(std::filesystem::path(testbed::Services::AssetDir()) / "tables/TableLanguage.json");
    const auto table = nlohmann::json::parse(in);
    // An unknown id yields an empty string, which the emptiness checks further down turn into a
    // failure.
    auto text = [&](const std::string& id, const char* column) {
        for (const auto& row : table["Noti"])
            if (row["ID"] == id) return row[column].get<std::string>();
        return std::string();
    };
    // Must be set before Start, since the opening is reported during start-up, as the design event
    // "AppOpenNoti:PM06".
    services.notifications.openedFrom = "PM06";
    Start();
    ASSERT_TRUE(RunUntilFinished());
    const auto& entries = NotificationManager::Instance()->GetNotificationDatas();
    ASSERT_EQ(entries.size(), 3u);
    // Pairs entries with ids by position, so the order of the reminders in the scene is checked as
    // well.
    for (const auto& [entry, id] :
         {std::pair{&entries[0], "Noti_Refill"}, std::pair{&entries[1], "Noti_PM06"},
          std::pair{&entries[2], "Noti_PM12"}}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(entry->Title, text(std::string(id) + "_Title", "ENG"));
        EXPECT_EQ(entry->Desc, text(std::string(id) + "_Desc", "ENG"));
        for (const char* column : {"ENG", "KOR", "JP"})
            for (const char* part : {"_Title", "_Desc"})
                EXPECT_FALSE(text(id + std::string(part), column).empty());
    }
    EXPECT_TRUE(
        std::any_of(services.analytics.calls.begin(), services.analytics.calls.end(),
                    [](const auto& c) { return c.kind == "design" && c.name == "AppOpenNoti:PM06"; }));

    // Pausing is what schedules the reminders. Comparing whole maps checks both counts and also
    // rules out a third channel, which a reminder for the full hearts would add.
    runtime->SetApplicationPaused(true);
    std::map<std::string, int> perChannel;
    for (const auto& n : services.notifications.scheduled) ++perChannel[n.channelId];
    EXPECT_EQ(perChannel, (std::map<std::string, int>{{"Channel_1", 7}, {"Channel_2", 2}}));
    // Coming back to the game withdraws everything that was scheduled.
    runtime->SetApplicationPaused(false);
    EXPECT_TRUE(services.notifications.scheduled.empty());
}

TEST_F(StartupFixture, ManagersLoadInTheirFixedOrder) {
    Start();
    ASSERT_TRUE(RunUntilFinished());
    std::vector<std::string> order;
    const std::string prefix = "GameManager load: ";
    // rfind with position 0 looks only at the start of the line, so it is a prefix test. What
    // follows the prefix is the manager's name.
    for (auto& l : logs.Lines())
        if (l.text.rfind(prefix, 0) == 0) order.push_back(l.text.substr(prefix.size()));
    // Comparing the whole list means that a manager which is missing, loaded twice or newly added
    // fails the test too.
    EXPECT_EQ(order,
              (std::vector<std::string>{"QuillonCommon", "LeaderboardManager", "InputManager", "TimeManager",
                                        "UserScheduleManager", "UIManager", "EffectManager",
                                        "VariableManager", "ShakeManager", "SpriteManager", "DailyManager",
                                        "NotificationManager", "SkinManager", "BGManager"}));
}

TEST_F(StartupFixture, RemoteConfigurationNeverReadyFinishesAboutSixAndAHalfSecondsLater) {
    Start();
    ASSERT_TRUE(RunUntilFinished());
    // The fake's remote configuration is left unready here, so the gap measured from this line is
    // the full wait before start-up gives up on it.
    const double checkBegins = logs.TimeOf("Check ABTest !");
    // LoadComplete waits one more second before it logs.
    const double loadComplete = logs.TimeOf("GameManager LoadComplete") - 1.0;
    // Two frames, 0.1 s, are allowed either way, because each wait can end only on a tick.
    EXPECT_NEAR(loadComplete - checkBegins, 6.5, 2 * kFrame);
    EXPECT_FALSE(logs.Contains("ABTest : B"));
}

TEST_F(StartupFixture, RemoteConfigurationAppliesTheGroupOnTheFirstRunOnlyAndTuningEveryRun) {
    services.analytics.remoteReady = true;
    // Remote values arrive as text. "45" must parse as a number, and both "True" and "false" must
    // be understood despite their different capitals.
    services.analytics.remoteValues = {
        {"ABTest", "C"}, {"FruitRefill", "45"}, {"InAppReview", "True"}, {"GameEndReview", "false"}};
    Start();
    ASSERT_TRUE(RunUntilFinished());
    // Refers to data held by this launch's manager. The second Start replaces that manager, so the
    // data is fetched again there and `first` must not be read afterwards.
    const UserData& first = UserDataManager::Instance()->GetUserData();
    EXPECT_EQ(first.Mode, Mode::C);
    EXPECT_EQ(first.FruitRefillCount, 45);
    EXPECT_TRUE(first.InAppReview);
    EXPECT_FALSE(first.GameEndReview);
    EXPECT_TRUE(logs.Contains("Install:GooglePlay"));
    EXPECT_TRUE(QuillonSaveLoad::Exists("UserData"));

    // Second launch on the same device: the group stays, the tuning is read again.
    services.analytics.remoteValues = {
        {"ABTest", "D"}, {"FruitRefill", "not a number"}, {"InAppReview", "False"}};
    // The log spans both launches, and the first one did write an "Install:" line. Remembering the
    // count limits the last loop to lines of the second run.
    const size_t linesBefore = logs.Lines().size();
    Start();
    ASSERT_TRUE(RunUntilFinished());
    const UserData& second = UserDataManager::Instance()->GetUserData();
    EXPECT_EQ(second.Mode, Mode::C);
    // The 45 of the first run is not kept either, so tuning does not carry over from the saved
    // data as the group does.
    EXPECT_EQ(second.FruitRefillCount, 30);  // the scene's value: the remote text did not parse
    EXPECT_FALSE(second.InAppReview);
    EXPECT_TRUE(second.GameEndReview);  // absent remotely: the scene's default
    for (size_t i = linesBefore; i < logs.Lines().size(); ++i)
        EXPECT_EQ(logs.Lines()[i].text.find("Install:"), std::string::npos);
}

TEST_F(StartupFixture, AnAnalyticsKitWhoseStartThrowsDoesNotHoldStartUp) {
    services.analytics.startError = "kit is broken";
    Start();
    ASSERT_TRUE(RunUntilFinished());
    // Long before the ten seconds a kit that never answers is given.
    EXPECT_LT(logs.TimeOf("Analytics Initialized") - logs.TimeOf("Analytics Init"), 1.0);
    EXPECT_TRUE(services.analytics.DesignNames().empty()) << "the kit never started";
}

TEST_F(StartupFixture, AnAnswerAfterTenSecondsHasNoEffectNotEvenQuitting) {
    services.appInfo.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
    Start();
    // One second is enough for the request to go out but well within the time allowed for its
    // answer.
    RunFor(1.0);
    ASSERT_EQ(PostsTo("gameInitCheck"), 1u);
    EXPECT_EQ(logs.Find("Analytics Init"), -1);  // still waiting for the answer
    // Together with the second already spent, this takes the clock past the limit, so start-up
    // moves on unanswered.
    RunFor(GameManager::kInitCheckTimeout);
    EXPECT_GE(logs.Find("Analytics Init"), 0);
    // The next test shows that this body makes the game quit when it comes in time. Here the
    // request still completes, but nobody acts on it.
    ASSERT_TRUE(AnswerLast("gameInitCheck", "-1"));
    ASSERT_TRUE(RunUntilFinished());
    EXPECT_FALSE(runtime->QuitRequested());
}

TEST_F(StartupFixture, AnswersInTimeDecideWhetherToQuitOrGoOn) {
    struct Case {
        std::string body;
        bool quits;
    };
    // Of these bodies only "-1" stops the game. An empty or unreadable answer lets it go on, so a
    // faulty server does not lock players out.
    const Case cases[] = {{"-1", true}, {"1&0&KR&1700000000000", false}, {"", false}, {"garbage", false}};
    for (const auto& c : cases) {
        services.appInfo.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        Start();
        // One tick lets the request go out; without it AnswerLast would find nothing from this
        // launch.
        runtime->Tick(kFrame);
        ASSERT_TRUE(AnswerLast("gameInitCheck", c.body)) << c.body;
        const bool finished = RunUntilFinished();
        EXPECT_EQ(runtime->QuitRequested(), c.quits) << c.body;
        EXPECT_EQ(finished, !c.quits) << c.body;
        // No later answer or timer may undo the decision.
        RunFor(GameManager::kInitCheckTimeout);
        // Repeats the check after the limit has passed. After a quit the manager may be gone, and
        // that counts as not finished.
        EXPECT_EQ(gm() && gm()->StartupFinished(), !c.quits) << c.body;
    }
}

TEST_F(StartupFixture, TheUpdateNoticeOpensOnlyForTheTwoStoreInstallers) {
    struct Case {
        const char* installer;
        bool notice;
    };
    const Case cases[] = {{"com.android.vending", true},
                          {"com.google.android.packageinstaller", true},
                          {"", false},
                          {"org.example.sideload", false}};
    for (const auto& c : cases) {
        popups.clear();
        services.appInfo.reachability = NetworkReachability::ReachableViaLocalAreaNetwork;
        services.appInfo.installerName = c.installer;
        // Earlier cases have already logged "GameManager Home", so the search for it below starts
        // at this case's first line.
        const int baseline = static_cast<int>(logs.Lines().size());
        Start();
        runtime->Tick(kFrame);
        // Differs from the ordinary answer in the test above in its second field, 1 instead of 0.
        // That is what brings up the notice, provided the installer is one of the two.
        ASSERT_TRUE(AnswerLast("gameInitCheck", "1&1&KR&0"));
        // The answer is acted on during a tick, so the popup is looked for only after one more.
        runtime->Tick(kFrame);
        const bool opened = !popups.empty() && popups.front().name == "UIPopup_UpdateNotice";
        EXPECT_EQ(opened, c.notice) << c.installer;
        if (opened) {
            // The notice holds start-up until it closes and calls back.
            RunFor(GameManager::kInitCheckTimeout + 1);
            EXPECT_EQ(logs.Find("GameManager Home", baseline), -1);
            // The notice is only recorded, never shown, so the test has to call its callback
            // itself. It is the popup's first parameter, and until it runs start-up stays where it
            // is.
            auto* cb = ParamAt<std::function<void(int)>>(popups.front().parameters, 0);
            ASSERT_NE(cb, nullptr);
            (*cb)(1);
        }
        EXPECT_TRUE(RunUntilFinished()) << c.installer;
    }
}

// A loading screen that fails in the way a broken template would.
struct ThrowingLoadingScreen : engine::Component, IUIRoot, ISingletonObject, ILoadingScreen {
    // Both flags are set after the component is added and before the game starts. One breaks the
    // first step through Initialize, the other the load step through SetLoading.
    bool throwOnInitialize = false;
    bool throwOnSetLoading = false;
    void Initialize(const Parameters&) override {
        if (throwOnInitialize) throw std::runtime_error("broken loading screen");
    }
    void Clear(const Parameters&) override {}
    void OnEnter() override {}
    void OnExit() override {}
    std::optional<GameStep> ScreenStep() const override { return GameStep::Loading; }
    void SetLoading() override {
        if (throwOnSetLoading) throw std::runtime_error("no loading text");
    }
};

TEST_F(StartupFixture, FailuresInTheFirstOrTheLoadStepAreReportedAndStartUpGoesOn) {
    struct Case {
        bool inFirstStep;
        const char* report;
    };
    const Case cases[] = {{true, "Load01 Error - broken loading screen"},
                          {false, "Load04 Error - no loading text"}};
    for (const auto& c : cases) {
        services.appInfo.installerName = "com.android.vending";  // so log lines are sent
        // Launch and OnGameStart are called separately because the failing screen must be put in
        // between them, once the scene's UIManager exists and before start-up uses its list.
        Launch();
        auto* screen = engine::GameObject::Create("Loading")->AddComponent<ThrowingLoadingScreen>();
        screen->throwOnInitialize = c.inFirstStep;
        screen->throwOnSetLoading = !c.inFirstStep;
        auto& roots = UIManager::Instance()->m_uis;
        roots.insert(roots.begin(), screen);  // ahead of the real loading screen
        // Exactly one more post is expected per case, so a failure that is reported twice is
        // caught as well.
        const size_t before = PostsTo("sendLog");
        GameManager::OnGameStart();
        EXPECT_TRUE(RunUntilFinished()) << c.report;
        EXPECT_TRUE(logs.Contains(c.report));
        EXPECT_EQ(PostsTo("sendLog"), before + 1) << c.report;
        EXPECT_EQ(gm()->GameStep, GameStep::Main);
    }
}

TEST_F(StartupFixture, AnAdServiceThatNeverReportsIsGivenUpOn) {
    // The fake never reports that it has started. Start-up must give up by itself within the 30 s
    // that RunUntilFinished allows.
    services.ads.startHolds = true;
    Start();
    EXPECT_TRUE(RunUntilFinished());
    EXPECT_TRUE(logs.Contains("Load02 Error - the ad service did not report back in time"));
}

TEST(Versions, CompareFieldByFieldAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        // No value means that the two versions cannot be compared, which is different from 0 for
        // equal.
        std::optional<int> order;
    };
    // "1.2.10" beats "1.2.9" because 10 > 9, where comparing text would say the opposite. A
    // missing field counts as zero, so "1.3" equals "1.3.0". "1.2.x" has no order although its
    // second field would already settle it: every field must be a number, and an empty one is not.
    const Case cases[] = {
        {"1.2.10", "1.3.0", -1},   {"1.2.10", "1.2.9", 1},        {"1.3.0", "1.3.0", 0},
        {"1.3", "1.3.0", 0},       {"2.0.0", "10.0.0", -1},       {"1.2.x", "1.3.0", std::nullopt},
        {"", "1.0", std::nullopt}, {"1..2", "1.0", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GameManager::CompareVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
}

TEST_F(StartupFixture, UpdateRewardIsGrantedOnceForAnOlderStoredVersion) {
    struct Case {
        const char* stored;  // nullptr: no stored version
        int flag;
        bool available;
        bool reward;
        bool flagKept;
    };
    const Case cases[] = {
        {"1.2.10", 1, true, true, false},   // older by fields, though its digits read larger
        {"1.3.0", 1, true, false, true},    // same version: waits for the update
        {"garbage", 1, true, true, false},  // unreadable: logged and rewarded
        {nullptr, 1, true, false, true},    // first created with the running version
        {"1.0.0", 0, true, false, false},   // no flag: nothing
        {"1.0.0", 1, false, false, true},   // the popup cannot open: the reward is not lost
    };
    // The running version for all cases, set before the launch.
    services.appInfo.version = "1.3.0";
    // One launch serves every case, and start-up itself is not run: CheckUpdateReward is called
    // directly and sees only the stored values set in the loop.
    Launch();
    for (const auto& c : cases) {
        popups.clear();
        popupsAvailable = c.available;
        // Removes the version and flag that the previous case left behind. For the nullptr case
        // this also leaves the version absent.
        services.prefs->DeleteAll();
        if (c.stored) services.prefs->SetString("Version", c.stored);
        services.prefs->SetInt("UpdateReward", c.flag);
        gm()->CheckUpdateReward();
        // A refused popup is recorded too, so availability has to be part of the condition.
        const bool rewarded = !popups.empty() && popups.back().name == "UIPopup_UpdateReward" && c.available;
        EXPECT_EQ(rewarded, c.reward) << (c.stored ? c.stored : "none");
        // Reads 0 when the key is gone, so a removed flag and a cleared one both count as used up.
        EXPECT_EQ(services.prefs->GetInt("UpdateReward", 0) == 1, c.flagKept)
            << (c.stored ? c.stored : "none");
        if (c.reward) {
            // After a grant the stored version has caught up with the running one, so the next
            // check finds no update.
            EXPECT_EQ(services.prefs->GetString("Version", ""), "1.3.0");
        }
    }
    EXPECT_TRUE(logs.Contains("Update Version Reward Error : garbage -> 1.3.0"));
}

}  // namespace
