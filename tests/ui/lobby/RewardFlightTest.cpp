// The reward effects as a player sees them in the real interface, at the small and the reference
// window: coins that burst out travel a visible distance, and coins and items that fly to the status
// bar arrive there well within a second and a half. Everything is measured on the effects'
// positions on the screen (view pixels), never on template numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "LobbyFixture.hpp"
#include "player/UserResourceManager.hpp"
#include "stage/EffectManager.hpp"

namespace lobbytest {
namespace {

struct Window {
    int width, height;
};
void PrintTo(const Window& w, std::ostream* out) {
    *out << w.width << "x" << w.height;
}

struct RewardFlights : LobbyFixture, ::testing::WithParamInterface<Window> {
    static constexpr double kStep = 1.0 / 60;
    static constexpr double kBudget = 1.2;  // seconds: well under the second and a half a flight may take

    void SetUp() override {
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        LobbyFixture::SetUp();
    }

    // The path of every effect of `type` in use, frame by frame, until all are back in the pool (or
    // `limit` seconds); answers the time that took.
    struct Track {
        engine::Vector3 first{}, last{};
        float farthest = 0;  // from where it started
        float lastStep = 0;  // the distance covered in its last frame seen
    };
    double Follow(EffectType type, std::map<int, Track>& tracks, double limit = 3) {
        auto* effects = EffectManager::Instance();
        auto sample = [&] {
            for (Effect* e : effects->GetUseEffects(type)) {
                const engine::Vector3 at = e->transform().position();
                auto [it, fresh] = tracks.try_emplace(e->GetInstanceID(), Track{at, at, 0, 0});
                it->second.lastStep = engine::Vector3::Distance(at, it->second.last);
                it->second.last = at;
                it->second.farthest =
                    std::max(it->second.farthest, engine::Vector3::Distance(at, it->second.first));
            }
        };
        sample();
        double t = 0;
        while (!effects->GetUseEffects(type).empty() && t < limit) {
            runtime->Tick(kStep);
            t += kStep;
            sample();
        }
        return t;
    }
    engine::Transform* Giver() {
        // The Home page's centre, where a reward popup would hand its coins over.
        return &home()->transform();
    }
};

TEST_P(RewardFlights, CoinsAndItemsBurstVisiblyAndReachTheStatusBarQuickly) {
    ASSERT_NO_FATAL_FAILURE(StartToLobby());
    auto* resources = UserResourceManager::Instance();
    const float width = static_cast<float>(screenWidth);
    const auto money = status()->MoneyTarget();
    const auto profile = status()->ProfileTarget();
    ASSERT_TRUE(money && profile);

    struct Case {
        const char* what;
        RewardType reward;
        int32_t value;
        EffectType effect;
        engine::Vector3 target;
    } cases[] = {{"three coins", RewardType::Gold_02, 3, EffectType::Resource_SpreadFly, *money},
                 {"twenty-five coins", RewardType::Gold_04, 25, EffectType::Resource_SpreadFly, *money},
                 {"an item", RewardType::Burst, 1, EffectType::Resource_ItemFly, *profile}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t gold = users()->GetGold() + users()->GetDelayedGold();
        resources->ReceiveReward(Giver(), c.reward, c.value);
        std::map<int, Track> tracks;
        const double took = Follow(c.effect, tracks);
        ASSERT_FALSE(tracks.empty()) << "nothing flew";
        EXPECT_LT(took, kBudget) << "the flight took " << took << " s";
        for (auto& [id, track] : tracks) {
            // Sampled once a frame: the last sight of an effect is at most about one step short of the
            // target (its steps are longest at the end of a curved flight).
            EXPECT_LT(engine::Vector3::Distance(track.last, c.target), 1.5f * track.lastStep + 2)
                << "did not reach the target";
            if (c.effect == EffectType::Resource_SpreadFly)
                EXPECT_GT(engine::Vector3::Distance(track.last, track.first), 0.2f * width)
                    << "never left the start";
        }
        if (c.effect == EffectType::Resource_SpreadFly) {
            EXPECT_EQ(users()->GetGold(), gold + c.value) << "every coin is credited on landing";
            EXPECT_EQ(users()->GetDelayedGold(), 0);
        }
    }

    // The game end's burst: ten coins spread out around where they were earned, then shrink away.
    const engine::Vector3 earned = Giver()->position();
    resources->GenerateEffect_Spread(CoinFly::kResource_Spread, earned, 10, false);
    std::map<int, Track> tracks;
    const double took = Follow(EffectType::Resource_Spread, tracks);
    ASSERT_EQ(tracks.size(), 10u);
    EXPECT_LT(took, kBudget);
    float widest = 0;
    for (auto& [id, a] : tracks) {
        EXPECT_GT(a.farthest, 0.04f * width) << "a coin of the burst stayed in place";
        for (auto& [other, b] : tracks) widest = std::max(widest, engine::Vector3::Distance(a.last, b.last));
    }
    EXPECT_GT(widest, 0.1f * width) << "the ten coins stack instead of bursting apart";
}

INSTANTIATE_TEST_SUITE_P(Windows, RewardFlights, ::testing::Values(Window{540, 960}, Window{1080, 1920}));

}  // namespace
}  // namespace lobbytest
