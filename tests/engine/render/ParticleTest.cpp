// Particle systems: bursts, lifetimes, the emission switch, looping, spaces and gravity, stepped
// with a fixed frame time.
#include <gtest/gtest.h>

#include "engine/Runtime.hpp"
#include "engine/render/ParticleSystem.hpp"
#include "engine/render/RenderBackend.hpp"

using namespace engine;

namespace {

// Steps particle systems through a Runtime and checks how many particles live, whether the system
// still plays and where its particles are. Make hands over a stopped, empty system; the test then
// sets fields, calls Play and moves time on with Frames, and Centre reads positions from the built
// geometry, so nothing has to be drawn. The step is 1/8 s, exact in binary, so 4 * 0.125 lands
// exactly on 0.5 s and not a hair beside it.
constexpr double kDt = 0.125;

class ParticleTest : public ::testing::Test {
protected:
    ParticleSystem* Make(int burst, float lifetime) {
        auto* go = GameObject::Create("ps");
        auto* ps = go->AddComponent<ParticleSystem>();
        ps->playOnAwake = false;
        ps->burstCount = burst;
        ps->startLifetime = lifetime;
        ps->randomSeed = 7;
        ps->Stop(true);  // it played on being added, with the defaults
        return ps;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Tick(kDt);
    }
    // Mean world position of the particles, from the geometry they put out.
    Vector3 Centre(ParticleSystem& ps) {
        render::GeometrySink sink;
        ps.BuildGeometry(sink);
        Vector3 sum;
        for (const auto& v : sink.vertices()) sum += v.position;
        // The vertex mean is the particle mean only while each particle puts out the same vertices
        // evenly about its centre. With no vertices the sum goes back undivided, which avoids a
        // division by zero.
        return sink.vertices().empty() ? sum : sum / static_cast<float>(sink.vertices().size());
    }
    Runtime rt;
};

TEST_F(ParticleTest, BurstLivesItsLifetimeThenTheSystemStops) {
    ParticleSystem* ps = Make(12, 0.5f);
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    EXPECT_TRUE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 12);
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 12) << "Play while playing adds nothing";
    Frames(3);  // 0.375 s
    EXPECT_EQ(ps->particleCount(), 12);
    Frames(1);  // 0.5 s: every particle has lived its life
    EXPECT_EQ(ps->particleCount(), 0);
    // Eight frames in all, 8 * 0.125 = 1 s: the cycle ends after the particles do, and only then
    // does Play burst again.
    Frames(4);  // past the 1 s cycle
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 12) << "plays again once finished";
}

TEST_F(ParticleTest, EmissionSwitchStopsNewParticlesOnly) {
    ParticleSystem* ps = Make(5, 10);
    ps->emissionEnabled = false;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 0) << "no burst with emission off";
    // Play on a playing system adds nothing, so without this Stop the burst of 5 below would not
    // come.
    ps->Stop();

    ps->emissionEnabled = true;
    ps->rateOverTime = 16;  // two a frame
    ps->duration = 100;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 5);
    // 16 a second * 0.125 s = 2 a frame, so 5 + 2 * 2 = 9; the 10 s lifetime keeps deaths out of
    // the count.
    Frames(2);
    EXPECT_EQ(ps->particleCount(), 9);
    ps->emissionEnabled = false;
    Frames(4);
    EXPECT_EQ(ps->particleCount(), 9) << "the ones alive carry on, no new ones";
    EXPECT_TRUE(ps->isPlaying());
}

TEST_F(ParticleTest, StopClearRestartAndTheCap) {
    ParticleSystem* ps = Make(8, 10);
    ps->Play();
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    EXPECT_EQ(ps->particleCount(), 8) << "Stop lets the particles finish";
    ps->Restart();
    EXPECT_EQ(ps->particleCount(), 8) << "Restart clears, then bursts";
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    // The cap cuts the burst of 8 to 3 and then leaves Emit no room.
    ps->maxParticles = 3;
    ps->Play();
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Emit(10);
    EXPECT_EQ(ps->particleCount(), 3);
}

TEST_F(ParticleTest, LoopingBurstsEveryCycle) {
    ParticleSystem* ps = Make(4, 0.3f);
    ps->loop = true;
    // Longer than the 0.3 s lifetime, so there is a moment at 0.375 s with no particle alive
    // between two bursts.
    ps->duration = 0.5f;
    ps->Play();
    Frames(3);  // 0.375 s: the first burst has died
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_TRUE(ps->isPlaying());
    Frames(1);  // 0.5 s: next cycle
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(ParticleTest, DeactivatingClearsAndPlayOnAwakeRestarts) {
    ParticleSystem* ps = Make(6, 10);
    ps->playOnAwake = true;
    ps->gameObject().SetActive(false);
    ps->gameObject().SetActive(true);
    EXPECT_EQ(ps->particleCount(), 6);
    ps->gameObject().SetActive(false);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
}

TEST_F(ParticleTest, LocalParticlesFollowTheObjectWorldOnesStay) {
    for (auto space : {ParticleSystemSimulationSpace::Local, ParticleSystemSimulationSpace::World}) {
        ParticleSystem* ps = Make(20, 10);
        ps->startSpeed = {0, 0};
        ps->simulationSpace = space;
        ps->Play();
        // Moved after the burst and with no tick in between: local particles take the object's new
        // place when the geometry is built, world ones stay where they were born.
        ps->transform().localPosition = {5, 0, 0};
        const Vector3 c = Centre(*ps);
        EXPECT_NEAR(c.x, space == ParticleSystemSimulationSpace::Local ? 5 : 0, 1e-4f);
        DestroyImmediate(&ps->gameObject());
    }
}

TEST_F(ParticleTest, GravityModifierPullsDownSpeedPushesOut) {
    ParticleSystem* ps = Make(50, 10);
    ps->startSpeed = {1, 1};
    ps->shapeArc = 0;  // straight up
    ps->Play();
    Frames(4);
    EXPECT_NEAR(Centre(*ps).y, 0.5f, 1e-3f) << "1 unit/s up for 0.5 s";
    DestroyImmediate(&ps->gameObject());

    ps = Make(50, 10);
    ps->startSpeed = {0, 0};
    ps->gravityModifier = 2;
    ps->Play();
    Frames(8);
    // Integrated per frame: v += g dt, then p += v dt.
    float v = 0, y = 0;
    // The order matters: after 8 frames this gives -19.62 * 0.125 * 0.125 * 36 = -11.04, while the
    // closed form g t * t / 2 gives -9.81, far outside the tolerance.
    for (int i = 0; i < 8; ++i) {
        v += -9.81f * 2 * static_cast<float>(kDt);
        y += v * static_cast<float>(kDt);
    }
    EXPECT_NEAR(Centre(*ps).y, y, 1e-3f);
}

}  // namespace
