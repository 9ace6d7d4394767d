// Games that replay exactly: the same seed and input give the same game frame for frame, in any
// session, and a recorded game replays to its result; a bad replay file is refused, not played.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../support/TestServices.hpp"
#include "app/GameManager.hpp"
#include "dev/AutoPlay.hpp"
#include "dev/Replay.hpp"
#include "engine/Template.hpp"
#include "engine/physics2d/Physics2D.hpp"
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
};

// One program session: start-up once, then games one after another, as the real program plays them.
class Session {
public:
    Session() {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        StageLinks::Reset();
        engine::TemplateLibrary::Get().ClearCache();
        m_recorder.Bind(*m_rt);
        m_rt->AddFrameStartHook([this] {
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
    Played Play(uint32_t seed, bool items) {
        Played out;
        AutoPlay::Options o;
        o.seed = seed;
        o.useItems = items;
        o.dropsBeforeItem = 2;
        o.itemChance = 50;
        AutoPlay bot(o);
        m_bot = &bot;
        m_sink = &out.recorded;
        GameManager::Instance()->SetNextGameSeed(seed);
        for (int i = 0; i < 600 && !bot.Playing(); ++i) m_rt->Tick(kFrame);
        for (int i = 0; i < kPlayFrames && bot.Playing(); ++i) {
            m_rt->Tick(kFrame);
            out.trail.push_back(replay::StateHash());
            out.used2D = out.used2D || engine::Physics2D::stats().awakeBodies > 0;
        }
        m_recorder.Stop();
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
    };
    for (const Case& c : cases) {
        replay::Replay r = Sample();
        c.spoil(r);
        replay::Replay out;
        EXPECT_EQ(replay::Decode(replay::Encode(r), out), replay::LoadError::Damaged) << c.what;
    }
}

}  // namespace
