// Games that replay exactly: the same seed and input give the same game frame for frame, in any
// session, and a recorded game replays to its result; a bad replay file is refused, not played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/TestServices.hpp"
#include "ads/AdManager.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "dev/Replay.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "platform/Ads.hpp"
#include "player/UserDataManager.hpp"
#include "stage/Stage.hpp"
#include "stage/StageLinks.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;
constexpr int kSeeds = 20;
constexpr int kPlayFrames = 420;  // a short game each: enough for a dozen drops and a few merges

struct Played {
    std::vector<uint64_t> trail;  // the state hash after every frame of play
    replay::Replay recorded;
    bool used2D = false;
    AutoPlay::GameStats stats;                // of a game played to its end
    int64_t interstitials = 0, rewarded = 0;  // shown while it was played
};

struct AdvertsShown {
    int64_t interstitials = 0, rewarded = 0;
    static AdvertsShown Now() {
        const AdManager::Counts& c = AdManager::GetCounts();
        return {c.interstitialShown, c.rewardedShown};
    }
};

// How the bot plays a game of a session.
struct BotGame {
    uint32_t seed = 1;
    bool items = false;
    bool adverts = false;                      // takes revive offers by advert
    int frames = kPlayFrames;                  // then the game is ended; 0: played to its end
    int dropsBeforeItem = 2, itemChance = 50;  // items often: a short game sees them all
};

// One program session: start-up once, then games one after another, as the real program plays them.
// With houseAdverts the program's own advert network serves it, set up as for the bot (adverts close
// by themselves after a short run); else the scriptable kit, which never has an advert.
class Session {
public:
    explicit Session(bool houseAdverts = false) {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        if (houseAdverts) {
            m_services.deployment.Set("AdAutoClose", true);
            m_services.deployment.Set("RewardedAdMilliseconds", 300);
            m_services.deployment.Set("InterstitialCloseSeconds", 0);
            m_houseAds =
                platform::MakeDesktopAds(m_services.deployment, testbed::Services::AssetDir(), nullptr);
            m_services.UseAds(m_houseAds.get());
        }
        StageLinks::Reset();
        engine::TemplateLibrary::Get().ClearCache();
        m_recorder.Bind(*m_rt);
        m_rt->AddFrameStartHook([this] {
            if (m_houseAds) m_houseAds->Poll(engine::Time::unscaledDeltaTime());
            m_rt->input().BeginFrame();
            if (m_bot) m_bot->OnFrameStart(*m_rt);
            m_recorder.OnFrameStart();
            if (m_player) m_player->OnFrameStart();
        });
        m_rt->AddRenderHook([this] {
            m_recorder.OnFrameEnd();
            if (m_player) m_player->OnFrameEnd();
        });
        std::string error;
        m_started = engine::TemplateLibrary::Get().LoadScene("scenes/start.json", m_rt->scene(), &error);
        GameManager::OnGameStart();
        for (int i = 0; i < 3600 && m_started && !GameManager::Instance()->StartupFinished(); ++i)
            m_rt->Tick(kFrame);
        m_started = m_started && GameManager::Instance()->StartupFinished();
    }

    bool started() const { return m_started; }

    // The bot plays game `seed` for kPlayFrames frames; the game is recorded and then ended.
    Played Play(uint32_t seed, bool items) { return Play({.seed = seed, .items = items}); }

    Played Play(const BotGame& game) {
        Played out;
        AutoPlay::Options o;
        o.seed = game.seed;
        o.useItems = game.items;
        o.watchAdverts = game.adverts;
        o.dropsBeforeItem = game.dropsBeforeItem;
        o.itemChance = game.itemChance;
        AutoPlay bot(o);
        m_bot = &bot;
        m_sink = &out.recorded;
        GameManager::Instance()->SetNextGameSeed(game.seed);
        for (int i = 0; i < 600 && !bot.Playing(); ++i) m_rt->Tick(kFrame);
        const int frames = game.frames > 0 ? game.frames : 60 * 60 * 60;
        const AdvertsShown before = AdvertsShown::Now();
        for (int i = 0; i < frames && bot.Playing(); ++i) {
            m_rt->Tick(kFrame);
            if (game.frames > 0) out.trail.push_back(replay::StateHash());
            out.used2D = out.used2D || engine::Physics2D::stats().awakeBodies > 0;
        }
        if (!bot.Games().empty()) out.stats = bot.Games().back();
        out.interstitials = AdvertsShown::Now().interstitials - before.interstitials;
        out.rewarded = AdvertsShown::Now().rewarded - before.rewarded;
        m_recorder.Stop();
        m_sink = nullptr;  // the games replayed later are recorded to nowhere
        EndGame();
        m_bot = nullptr;
        return out;
    }

    replay::Player Replay(const replay::Replay& recorded) {
        replay::Player player(recorded);
        player.Bind(*m_rt);
        m_player = &player;
        for (uint32_t i = 0; i < recorded.result.frames + 1200 && !player.Finished(); ++i) m_rt->Tick(kFrame);
        m_player = nullptr;
        EndGame();
        return player;
    }

private:
    void EndGame() {
        if (Stage* stage = Stage::Instance(); stage && stage->IsPlay) stage->GameEnd();
        for (int i = 0; i < 600 && GameManager::Instance()->GameStep == GameStep::InGame; ++i)
            m_rt->Tick(kFrame);
    }

    testbed::Services m_services;
    std::unique_ptr<platform::ICardAds> m_houseAds;
    std::unique_ptr<engine::Runtime> m_rt = std::make_unique<engine::Runtime>();
    AutoPlay* m_bot = nullptr;
    replay::Player* m_player = nullptr;
    replay::Replay* m_sink = nullptr;
    replay::Recorder m_recorder{[this](const replay::Replay& r) {
                                    if (m_sink) *m_sink = r;
                                },
                                false};
    bool m_started = false;
};

// Seeds 1..10 in 3D only, 11..20 with the items (Rotate plays in 2D). The second session plays them in
// the reverse order: what a game becomes must not depend on the games before it.
TEST(Replay, SameSeedSameGameFrameForFrameAndEveryRecordReplays) {
    std::vector<Played> first(kSeeds), second(kSeeds);
    {
        Session s;
        ASSERT_TRUE(s.started());
        for (int i = 0; i < kSeeds; ++i) first[i] = s.Play(static_cast<uint32_t>(i + 1), i >= kSeeds / 2);
    }
    {
        Session s;
        ASSERT_TRUE(s.started());
        for (int i = kSeeds - 1; i >= 0; --i)
            second[i] = s.Play(static_cast<uint32_t>(i + 1), i >= kSeeds / 2);
    }
    int any2D = 0;
    for (int i = 0; i < kSeeds; ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        ASSERT_FALSE(first[i].trail.empty());
        ASSERT_EQ(first[i].trail.size(), second[i].trail.size());
        for (size_t f = 0; f < first[i].trail.size(); ++f)
            ASSERT_EQ(first[i].trail[f], second[i].trail[f]) << "the games part at frame " << f;
        // The same game recorded alike (the start times differ: the sessions reached it at other times).
        EXPECT_EQ(first[i].recorded.events, second[i].recorded.events);
        EXPECT_EQ(first[i].recorded.hashes, second[i].recorded.hashes);
        EXPECT_EQ(first[i].recorded.result, second[i].recorded.result);
        any2D += first[i].used2D ? 1 : 0;
    }
    EXPECT_GT(any2D, 0) << "no game went through the 2D world";

    // The bot's items are not touches (it calls the item controls directly): only the 3D games replay.
    Session s;
    ASSERT_TRUE(s.started());
    for (int i = 0; i < kSeeds / 2; ++i) {
        SCOPED_TRACE("seed " + std::to_string(i + 1));
        const replay::Replay& r = first[i].recorded;
        replay::Replay decoded;
        ASSERT_EQ(replay::Decode(replay::Encode(r), decoded), replay::LoadError::None);
        ASSERT_EQ(decoded, r);
        replay::Player p = s.Replay(decoded);
        EXPECT_FALSE(p.DepartedAt().has_value()) << "departs at frame " << *p.DepartedAt();
        EXPECT_EQ(p.Outcome(), r.result);
        EXPECT_GT(r.result.merges, 0);
    }
}

// Whole bot games through every path a player's fingers take: refill breaks closed by their button,
// revive offers taken by a rewarded advert, the three items bought by owning or by advert, the Change
// picker. Each recorded game replays to its result in the same session after the others, so what
// a game met besides the touches (adverts loaded, the pacing clock, the review flag a first break
// sets, the owned items) must come from its replay, not from the session.
TEST(Replay, BotGamesWithBreaksRevivesAndItemsReplayToTheirResult) {
    // Items as the program's bot uses them: often enough to see each, not so often that a game never
    // fills its box.
    // Seeds whose games use each item several times (the bot's picks follow the pile, so any change
    // to the physics reshuffles them).
    const BotGame games[] = {
        {.seed = 4, .items = true, .adverts = true, .frames = 0, .dropsBeforeItem = 8, .itemChance = 6},
        {.seed = 8, .items = true, .adverts = true, .frames = 0, .dropsBeforeItem = 8, .itemChance = 6},
        {.seed = 12, .items = false, .adverts = true, .frames = 0},
    };
    Session s(true);
    ASSERT_TRUE(s.started());
    std::vector<Played> played;
    for (const BotGame& g : games) played.push_back(s.Play(g));
    int breaks = 0, revives = 0, byKind[3] = {0, 0, 0};
    for (const Played& p : played) {
        breaks += p.stats.refillBreaks;
        revives += p.stats.revives;
        for (int k = 0; k < 3; ++k) byKind[k] += p.stats.itemsByKind[k];
    }
    EXPECT_GT(breaks, 0);
    EXPECT_GT(revives, 0);
    EXPECT_GT(byKind[0], 1) << "Rotate, owned and by advert";
    EXPECT_GT(byKind[1], 1) << "Burst, owned and by advert";
    EXPECT_GT(byKind[2], 1) << "Change, owned and by advert";
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE("seed " + std::to_string(games[i].seed));
        const replay::Replay& r = played[i].recorded;
        EXPECT_EQ(r.result.frames, played[i].stats.frames) << "the recording is the bot's whole game";
        replay::Replay decoded;
        ASSERT_EQ(replay::Decode(replay::Encode(r), decoded), replay::LoadError::None);
        ASSERT_EQ(decoded, r);
        const AdvertsShown before = AdvertsShown::Now();
        replay::Player p = s.Replay(decoded);
        EXPECT_FALSE(p.DepartedAt().has_value()) << "departs at frame " << *p.DepartedAt();
        EXPECT_EQ(p.Outcome(), r.result);
        // The same adverts came up: an interstitial a player has to close by hand must be there to close.
        EXPECT_EQ(AdvertsShown::Now().interstitials - before.interstitials, played[i].interstitials);
        EXPECT_EQ(AdvertsShown::Now().rewarded - before.rewarded, played[i].rewarded);
    }
}

// With the game-end prompt off (as the live configuration has it), a player who has not rated yet
// meets the rating prompt at the game's first fruit break, in the middle of play. The bot closes it
// with a tap like any popup, so its replay holds it and replays to the same game.
TEST(Replay, ARatingPromptAtAFruitBreakIsPartOfTheReplay) {
    Session s(true);
    ASSERT_TRUE(s.started());
    auto* users = UserDataManager::Instance();
    ASSERT_NE(users, nullptr);
    users->SetGameEndReview(false);
    users->SetReview(false);
    const Played played = s.Play({.seed = 12, .adverts = true, .frames = 0});
    ASSERT_GT(played.stats.refillBreaks, 0);
    ASSERT_TRUE(users->GetReview()) << "the prompt came during the game";
    EXPECT_FALSE(played.recorded.player.review);
    EXPECT_FALSE(played.recorded.player.gameEndReview);
    replay::Player p = s.Replay(played.recorded);
    EXPECT_FALSE(p.DepartedAt().has_value()) << "departs at frame " << *p.DepartedAt();
    EXPECT_EQ(p.Outcome(), played.recorded.result);
}

replay::Replay Sample() {
    replay::Replay r;
    r.buildId = replay::BuildId();
    r.seed = 7;
    r.viewWidth = 540;
    r.viewHeight = 960;
    r.result = {120, 0, 9, 600};
    r.events = {{.frame = 3, .kind = replay::EventKind::Touch, .x = 10, .y = 20},
                {.frame = 4, .kind = replay::EventKind::Ticks, .value = 2},
                {.frame = 5, .kind = replay::EventKind::Touch, .phase = 3, .x = 10, .y = 20}};
    r.hashes.assign((r.result.frames - 1) / r.hashInterval + 1, 0x1234);
    r.adverts = {.rewardedMs = 3000,
                 .interstitialMs = 2000,
                 .autoClose = true,
                 .rewardedLoaded = true,
                 .pacingOn = true,
                 .pacingClock = 61.5f};
    r.player = {.fruitRefillCount = 30, .review = true, .mode = 2, .items = {1, 0, 4}};
    return r;
}

TEST(ReplayFile, EveryCutAndEveryFlippedByteIsRefusedAsDamaged) {
    const std::string bytes = replay::Encode(Sample());
    replay::Replay out;
    ASSERT_EQ(replay::Decode(bytes, out), replay::LoadError::None);
    EXPECT_EQ(out, Sample());
    for (size_t n = 4; n < bytes.size(); ++n)
        EXPECT_EQ(replay::Decode(bytes.substr(0, n), out), replay::LoadError::Damaged) << "cut at " << n;
    for (size_t i = 6; i < bytes.size(); ++i) {
        std::string bad = bytes;
        bad[i] = static_cast<char>(bad[i] ^ 0x41);
        const replay::LoadError e = replay::Decode(bad, out);
        EXPECT_TRUE(e == replay::LoadError::Damaged || e == replay::LoadError::NewerVersion) << "byte " << i;
    }
    EXPECT_EQ(replay::Decode(bytes + "x", out), replay::LoadError::Damaged);
    EXPECT_EQ(replay::Decode("PNG\x0d whatever", out), replay::LoadError::NotReplay);
}

TEST(ReplayFile, AnotherBuildsReplayIsRefusedAsOtherBuildNotAsDamaged) {
    replay::Replay r = Sample();
    r.buildId = "0.9.0+0123456789ab-gcc12-Release";
    replay::Replay out;
    std::string detail;
    EXPECT_EQ(replay::AcceptForThisBuild(replay::Encode(r), out, &detail), replay::LoadError::OtherBuild);
    EXPECT_NE(detail.find("0.9.0+0123456789ab"), std::string::npos) << detail;
    EXPECT_EQ(replay::AcceptForThisBuild(replay::Encode(Sample()), out), replay::LoadError::None);
}

// A replay of the first format lacks what the game met besides the touches: refused by its version,
// not played (it would depart) and not called damaged.
TEST(ReplayFile, AReplayOfTheOlderFormatIsRefusedAsOlder) {
    std::string bytes = replay::Encode(Sample());
    bytes[4] = 1;  // the version, little-endian
    bytes[5] = 0;
    replay::Replay out;
    std::string detail;
    EXPECT_EQ(replay::Decode(bytes, out, &detail), replay::LoadError::OlderVersion);
    EXPECT_NE(detail.find("version 1"), std::string::npos) << detail;
}

TEST(ReplayFile, ValuesOutsideTheirRangeAreRefused) {
    struct Case {
        const char* what;
        void (*spoil)(replay::Replay&);
    };
    const Case cases[] = {
        {"touch phase", [](replay::Replay& r) { r.events[0].phase = 9; }},
        {"event past the end", [](replay::Replay& r) { r.events[2].frame = r.result.frames + 1; }},
        {"frame length", [](replay::Replay& r) { r.events[1].value = 200; }},
        {"hash count", [](replay::Replay& r) { r.hashes.pop_back(); }},
        {"no frames", [](replay::Replay& r) { r.result.frames = 0; }},
        {"view", [](replay::Replay& r) { r.viewWidth = 0; }},
        {"start time", [](replay::Replay& r) { r.start.fixedDeltaTime = 0; }},
        {"advert length", [](replay::Replay& r) { r.adverts.rewardedMs = 4000u * 1000; }},
        {"pacing clock", [](replay::Replay& r) { r.adverts.pacingClock = -1; }},
        {"test group", [](replay::Replay& r) { r.player.mode = 4; }},
        {"fruit allowance", [](replay::Replay& r) { r.player.fruitRefillCount = -1; }},
    };
    for (const Case& c : cases) {
        replay::Replay r = Sample();
        c.spoil(r);
        replay::Replay out;
        EXPECT_EQ(replay::Decode(replay::Encode(r), out), replay::LoadError::Damaged) << c.what;
    }
}

}  // namespace
