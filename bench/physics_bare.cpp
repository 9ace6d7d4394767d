// Physics cost: 120 awake circles / spheres dropping into a box, one fixed step of 0.02 s per
// iteration, stepped bare (Box2D; Bullet with the runtime's substeps and settings) and through the
// runtime (objects with a body and a collider, Runtime::Tick). The scene is rebuilt every 100 steps,
// before it can fall asleep. At the end: runtime / bare per world, and the contact-begin counts of
// 20 s of the same scene (Box2D's own, Bullet's manifolds diffed naively, and the runtime's).
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "engine/physics3d/World3D.hpp"

namespace {

constexpr int kBalls = 120;
constexpr int kStepsPerScene = 100;
constexpr float kDt = 0.02f;

struct Ball {
    float x, y, r;
};

std::vector<Ball> Layout(unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> radius(0.2f, 0.35f), x(-2.6f, 2.6f);
    std::vector<Ball> balls;
    for (int i = 0; i < kBalls; ++i) {
        const float r = radius(rng);
        const float px = x(rng);
        balls.push_back({px, 0.5f + (i / 10) * 0.8f + (i % 2) * 0.1f, r});
    }
    return balls;
}

struct Wall {
    float x, y, w, h;
};
constexpr Wall kWalls[] = {{0, -0.5f, 8, 1}, {-3.5f, 5, 1, 12}, {3.5f, 5, 1, 12}};

// ---- bare Box2D ----

struct Box2DScene {
    // Counts touches, and combines surfaces by averaging as the runtime does.
    struct Counter : b2ContactListener {
        long begins = 0;
        void BeginContact(b2Contact* c) override {
            ++begins;
            c->SetFriction((c->GetFixtureA()->GetFriction() + c->GetFixtureB()->GetFriction()) * 0.5f);
            c->SetRestitution((c->GetFixtureA()->GetRestitution() + c->GetFixtureB()->GetRestitution()) *
                              0.5f);
        }
    } counter;
    std::unique_ptr<b2World> world;
    explicit Box2DScene(unsigned seed) {
        world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
        world->SetContactListener(&counter);
        for (const Wall& w : kWalls) {
            b2BodyDef bd;
            bd.position.Set(w.x, w.y);
            b2PolygonShape s;
            s.SetAsBox(w.w / 2, w.h / 2);
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.4f;
            fd.restitution = 0;
            world->CreateBody(&bd)->CreateFixture(&fd);
        }
        for (const Ball& b : Layout(seed)) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(b.x, b.y);
            bd.angularDamping = 0.05f;
            b2Body* body = world->CreateBody(&bd);
            b2CircleShape s;
            s.m_radius = b.r;
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.4f;
            fd.restitution = 0.1f;
            fd.density = 1;
            body->CreateFixture(&fd);
            b2MassData md{1, b2Vec2(0, 0), 0.5f * b.r * b.r};
            body->SetMassData(&md);
        }
    }
    void Step() { world->Step(kDt, 8, 3); }
};

// ---- bare Bullet, configured as the runtime configures it ----

btScalar Average(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getFriction() + b->getFriction()) * 0.5f;
}
btScalar AverageBounce(const btCollisionObject* a, const btCollisionObject* b) {
    return (a->getRestitution() + b->getRestitution()) * 0.5f;
}

struct BulletScene {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    std::vector<btRigidBody*> bodies;
    std::set<std::pair<const void*, const void*>> touching;  // for the naive begin count
    long naiveBegins = 0;

    int substeps = engine::Physics::kSubsteps;

    // `plain`: Bullet as it comes (one step per fixed step, no slop, default sleeping), for the count.
    explicit BulletScene(unsigned seed, bool plain = false) {
        gCalculateCombinedFrictionCallback = &Average;
        gCalculateCombinedRestitutionCallback = &AverageBounce;
        gDeactivationTime = 1.0f;
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        if (plain) {
            substeps = 1;
            gDeactivationTime = 2.0f;
        } else {
            world.getSolverInfo().m_linearSlop = 0.005f;
            world.getSolverInfo().m_restitutionVelocityThreshold = 1.0f;
        }
        for (const Wall& w : kWalls) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(w.w / 2, w.h / 2, 1)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(w.x, w.y, 0)));
            o->setFriction(0.4f);
            o->setRestitution(0);
            world.addCollisionObject(o.get());
            o->forceActivationState(ISLAND_SLEEPING);
            objects.push_back(std::move(o));
        }
        for (const Ball& b : Layout(seed)) {
            shapes.push_back(std::make_unique<btSphereShape>(b.r));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(1, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, shapes.back().get(), inertia);
            if (!plain) {
                info.m_linearSleepingThreshold = 0.1f;
                info.m_angularSleepingThreshold = 0.2f;
            }
            info.m_friction = 0.4f;
            info.m_restitution = 0.1f;
            auto body = std::make_unique<btRigidBody>(info);
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(b.x, b.y, 0)));
            body->setLinearFactor(btVector3(1, 1, 0));
            body->setAngularFactor(btVector3(0, 0, 1));
            body->setFlags(0);
            world.addRigidBody(body.get());
            bodies.push_back(body.get());
            objects.push_back(std::move(body));
        }
    }
    ~BulletScene() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void Step() {
        for (int i = 0; i < substeps; ++i) world.stepSimulation(kDt / substeps, 0, kDt / substeps);
        // The default angular drag (0.05), which Bullet's own damping would not apply the same way.
        for (btRigidBody* b : bodies)
            if (b->isActive()) b->setAngularVelocity(b->getAngularVelocity() * (1.0f / (1.0f + 0.05f * kDt)));
    }
    // A pair touches when its manifold has a point; a begin is a pair touching now and not last step.
    void CountNaively() {
        std::set<std::pair<const void*, const void*>> now;
        for (int i = 0; i < dispatcher.getNumManifolds(); ++i) {
            btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            if (m->getNumContacts() == 0) continue;
            const void* a = m->getBody0();
            const void* b = m->getBody1();
            now.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
        }
        for (const auto& p : now)
            if (!touching.count(p)) ++naiveBegins;
        touching.swap(now);
    }
};

// ---- the same scene through the runtime ----

struct RuntimeScene {
    engine::Runtime rt;
    engine::GameObject* box = nullptr;  // the walls' parent: shaken when `shaken`
    bool shaken = false;
    int steps = 0;
    RuntimeScene(unsigned seed, bool is3D, bool shake = false) : shaken(shake) {
        using namespace engine;
        box = GameObject::Create("box");
        if (shaken) {
            // Closed, kinematic, rocking: contacts start and stop all the time.
            if (is3D)
                box->AddComponent<Rigidbody>()->isKinematic = true;
            else
                box->AddComponent<Rigidbody2D>()->bodyType = RigidbodyType2D::Kinematic;
        }
        std::vector<Wall> walls(std::begin(kWalls), std::end(kWalls));
        if (shaken) walls.push_back({0, 11.5f, 8, 1});
        for (const Wall& w : walls) {
            GameObject* go = GameObject::Create("wall", &box->transform());
            go->transform().localPosition = {w.x, w.y, 0};
            if (is3D) {
                auto* c = go->AddComponent<BoxCollider>();
                c->size = {w.w, w.h, 2};
                c->bounciness = 0;
            } else {
                auto* c = go->AddComponent<BoxCollider2D>();
                c->size = {w.w, w.h};
                c->bounciness = 0;
            }
        }
        for (const Ball& b : Layout(seed)) {
            GameObject* go = GameObject::Create("fruit");
            go->transform().localPosition = {b.x, b.y, 0};
            if (is3D) {
                go->AddComponent<Rigidbody>()->constraints = RigidbodyConstraints::FreezePositionZ |
                                                             RigidbodyConstraints::FreezeRotationX |
                                                             RigidbodyConstraints::FreezeRotationY;
                go->AddComponent<SphereCollider>()->radius = b.r;
            } else {
                go->AddComponent<Rigidbody2D>();
                go->AddComponent<CircleCollider2D>()->radius = b.r;
            }
        }
    }
    void Step() {
        if (shaken)
            box->transform().localRotation =
                engine::Quaternion::AngleZ(20.0f * std::sin(3.14159265f * ++steps * kDt));
        rt.Tick(kDt);
    }
};

template <class Scene, class... Args>
void RunScenes(benchmark::State& state, Args... args) {
    unsigned seed = 1;
    auto scene = std::make_unique<Scene>(seed, args...);
    int steps = 0;
    for (auto _ : state) {
        if (steps == kStepsPerScene) {
            state.PauseTiming();
            scene.reset();
            scene = std::make_unique<Scene>(++seed, args...);
            steps = 0;
            state.ResumeTiming();
        }
        scene->Step();
        ++steps;
    }
    state.counters["bodies"] = kBalls;
}

void BM_Box2DBare(benchmark::State& state) {
    RunScenes<Box2DScene>(state);
}
void BM_Box2DRuntime(benchmark::State& state) {
    RunScenes<RuntimeScene>(state, false);
}
void BM_BulletBare(benchmark::State& state) {
    RunScenes<BulletScene>(state);
}
void BM_BulletRuntime(benchmark::State& state) {
    RunScenes<RuntimeScene>(state, true);
}
BENCHMARK(BM_Box2DBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DRuntime)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletRuntime)->Unit(benchmark::kMicrosecond);

// 20 s of the scene, counting contact begins (the time is of no interest): settling, then in a
// closed box rocking by 20 degrees each way. Bullet through the runtime is counted with its contact
// hysteresis as shipped and with it off (a touch starts whenever a pair regains a touching point);
// bare Bullet by a plain diff of its manifolds, configured as the runtime and as it comes.
uint64_t Begins(bool is3D, bool shaken) {
    RuntimeScene run(1, is3D, shaken);
    for (int i = 0; i < 1000; ++i) run.Step();
    return is3D ? engine::Physics::stats().contactBegins : engine::Physics2D::stats().contactBegins;
}

void BM_ContactBegins(benchmark::State& state) {
    auto& tuning = engine::detail::ContactTuning();
    const engine::detail::ContactHysteresis shipped = tuning;
    for (auto _ : state) {
        Box2DScene box2d(1);
        BulletScene bullet(1), plain(1, true);
        for (int i = 0; i < 1000; ++i) {
            box2d.Step();
            bullet.Step();
            bullet.CountNaively();
            plain.Step();
            plain.CountNaively();
        }
        gDeactivationTime = 1.0f;
        state.counters["settle_box2d_bare"] = static_cast<double>(box2d.counter.begins);
        state.counters["settle_bullet_bare_naive"] = static_cast<double>(bullet.naiveBegins);
        state.counters["settle_bullet_plain_naive"] = static_cast<double>(plain.naiveBegins);
        for (bool shaken : {false, true}) {
            const std::string scene = shaken ? "rock_" : "settle_";
            state.counters[scene + "box2d"] = static_cast<double>(Begins(false, shaken));
            tuning = shipped;
            state.counters[scene + "bullet"] = static_cast<double>(Begins(true, shaken));
            tuning = {shipped.touchDistance, false, 1, false};
            state.counters[scene + "bullet_naive"] = static_cast<double>(Begins(true, shaken));
            tuning = shipped;
        }
    }
}
BENCHMARK(BM_ContactBegins)->Iterations(1)->Unit(benchmark::kMillisecond);

// Prints runtime / bare for each world after the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        // One figure per benchmark: the median when repeated, else the run.
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                m_perStep[name] = r.GetAdjustedRealTime(), m_median.insert(name);
            else if (r.run_type == Run::RT_Iteration && !m_median.count(name))
                m_perStep[name] = r.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        auto ratio = [&](const char* world, const std::string& runtime, const std::string& bare) {
            if (!m_perStep.count(runtime) || !m_perStep.count(bare)) return;
            std::printf("%s: runtime %.1f us / bare %.1f us per step = %.2f\n", world, m_perStep[runtime],
                        m_perStep[bare], m_perStep[runtime] / m_perStep[bare]);
        };
        ratio("Box2D", "BM_Box2DRuntime", "BM_Box2DBare");
        ratio("Bullet", "BM_BulletRuntime", "BM_BulletBare");
    }

private:
    std::map<std::string, double> m_perStep;
    std::set<std::string> m_median;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
