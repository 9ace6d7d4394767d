// A long headless session in the Kitchen container: hundreds of random fruits dropped at random x
// while the container rocks, in each physics world. Nothing escapes, nothing becomes NaN, only equal
// sizes merge, and the pile comes to rest.
#include <cmath>
#include <random>

#include "StageKit.hpp"
#include "dev/Sandbox.hpp"

using namespace stagekit;

namespace {

constexpr int kDrops = 300;
constexpr int kFramesPerDrop = 12;  // 0.24 s
constexpr float kInnerHalf = 4.4792f;
constexpr float kFloorTopLocal = -5.3334f;  // floor top in the box's frame
constexpr float kSlack = 0.12f;             // allowed overlap with a wall or the floor
constexpr float kRestSpeed = 0.05f;
constexpr float kDangerLineLocal = 4.25f;  // the danger line in the box's frame

struct Soak : ::testing::TestWithParam<Dim> {
    testbed::Services services;
    Runtime rt;
    int watermelonPops = 0;
    void SetUp() override {
        StageLinks::Reset();
        StageLinks::Get().PlayEffect = [this](EffectType t, Vector3, const Parameters&) {
            watermelonPops += t == EffectType::WatermelonPop;
        };
    }
    void TearDown() override { StageLinks::Reset(); }
};

int64_t Value(StepType s) {
    return int64_t{1} << static_cast<int>(s);
}

TEST_P(Soak, RandomDropsIntoARockingBox) {
    std::string error;
    Sandbox* sandbox = Sandbox::Create(&error);
    ASSERT_TRUE(sandbox) << error;
    auto* generate = StageController_Generate::Instance();
    ASSERT_TRUE(generate);
    generate->SetRandomSeed(20240305);
    std::mt19937 random(99);
    const bool is3D = GetParam() == Dim::D3;
    if (!is3D) sandbox->SetRigidbodyAll(false);
    Transform& box = sandbox->m_stage->BoxObject()->transform();

    int64_t dropped = 0;
    int frame = 0, maxLive = 0, smashed = 0;
    float highest = -10;
    auto checkFrame = [&] {
        int64_t live = 0;
        const auto fruits = sandbox->Fruits();
        maxLive = std::max<int>(maxLive, static_cast<int>(fruits.size()));
        const Quaternion unturn = box.rotation().Inverse();
        for (ObjectStep* f : fruits) {
            const Vector3 p = f->transform().position();
            const Vector2 v = f->GetVelocity();
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(v.x) && std::isfinite(v.y))
                << "frame " << frame;
            ASSERT_EQ(f->m_isRigidbody3D, is3D);
            const Vector3 local = unturn * (p - box.position());
            // The collider's radius now: a merged fruit grows in from its midpoint.
            const float r = is3D ? f->m_curCollider3D->radius : f->m_curCollider2D->radius;
            // A landed fruit over the danger line would end the game; here it is smashed, as the
            // revive does, so the session goes on for all its drops.
            if (f->IsDrop && local.y + r > kDangerLineLocal) {
                ++smashed;
                dropped -= Value(f->StepType());
                DestroyImmediate(&f->gameObject());
                continue;
            }
            ASSERT_LE(std::fabs(local.x), kInnerHalf - r + kSlack)
                << EnumName(f->StepType()) << " left the box at local (" << local.x << ", " << local.y
                << "), frame " << frame;
            ASSERT_GE(local.y, kFloorTopLocal + r - kSlack)
                << EnumName(f->StepType()) << " fell through, frame " << frame;
            if (f->IsDrop) highest = std::max(highest, local.y + r);
            live += Value(f->StepType());
        }
        // Merges keep the total: two of a size make one of the next, two watermelons leave.
        ASSERT_EQ(live + watermelonPops * Value(StepType::Step_1024) * 2, dropped) << "frame " << frame;
    };

    std::uniform_real_distribution<float> anywhere(-kInnerHalf, kInnerHalf);
    for (int drop = 0; drop < kDrops; ++drop) {
        // Rock the box through the middle of the session, level again for the last drops.
        const float tilt = drop >= 40 && drop < 240 ? 15.0f * std::sin(drop * 0.2f) : 0.0f;
        sandbox->SetTargetTilt(tilt);
        const StepType size = generate->GetGenerateType();
        ASSERT_TRUE(sandbox->DropNew(size, anywhere(random)));
        dropped += Value(size);
        for (int i = 0; i < kFramesPerDrop; ++i, ++frame) {
            rt.Tick(kFrame);
            checkFrame();
            if (HasFatalFailure()) return;
        }
    }
    int restFrames = -1;
    for (int i = 0; i < 250; ++i, ++frame) {
        rt.Tick(kFrame);
        checkFrame();
        if (HasFatalFailure()) return;
        float fastest = 0;
        for (ObjectStep* f : sandbox->Fruits()) fastest = std::max(fastest, f->GetVelocity().Length());
        if (fastest < kRestSpeed) {
            restFrames = i + 1;
            break;
        }
    }
    EXPECT_GT(restFrames, 0) << "the pile was still moving 5 s after the last drop";
    EXPECT_GT(StageController_Score::Instance()->GetScore(), 0);
    std::printf(
        "[ soak %s ] %d drops, at most %d fruits in play, %zu at the end, score %d, %d smashed over the "
        "line, pile top y %.2f, rest after %.2f s\n",
        is3D ? "3D" : "2D", kDrops, maxLive, sandbox->Fruits().size(),
        StageController_Score::Instance()->GetScore(), smashed, highest, restFrames * kFrame);
}

INSTANTIATE_TEST_SUITE_P(Worlds, Soak, ::testing::Values(Dim::D3, Dim::D2), DimName);

}  // namespace
