// One frame of the Kitchen stage with 120 fruits at rest (Runtime::Tick with the stage loaded, fruits
// with their components, no rendering), in the 3D and the 2D world, beside a bare Box2D and a bare
// Bullet loop of the same scene: the settled circles and the container's three boxes, stepped as the
// runtime steps them. The counters give stage / bare per world; the goal is at most 1.5.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>
#include <btBulletDynamicsCommon.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "BuildInfo.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageLinks.hpp"

namespace {

// Each world's circles and boxes come from a StageScene that is built, settled and torn down once,
// then cached as a Layout. The bare Box2D or Bullet scene is rebuilt from that Layout and settled
// again before its timed loop, while a stage benchmark builds a fresh StageScene with the same
// seed. RatioReporter keeps the time of each benchmark by function name and divides stage by bare
// once the runs are over.
constexpr int kFruits = 120;
// The stage and both bare loops advance by this same 0.02 s, so one timed iteration covers equal
// game time in all of them.
constexpr float kDt = 0.02f;

struct Circle {
    float x, y, r, mass;
};
struct Box {
    float x, y, w, h;  // world centre and size
};

// ---- the stage through the runtime ----

struct StageScene {
    engine::Runtime rt;
    Stage* stage = nullptr;
    // Circles() tests each ref before using it, so a fruit that is gone by then is left out of the
    // layout.
    std::vector<engine::Ref<ObjectStep>> fruits;

    // The order counts: the asset root is set before the scene file is read, the managers are
    // loaded before they generate anything, and the stage is started before the first fruit drops.
    explicit StageScene(bool is3D) {
        engine::Assets::SetRoot(buildinfo::kSourceAssetDir);
        StageLinks::Reset();
        auto text = engine::Assets::ReadText("scenes/start.json");
        // The flags turn exceptions off and let the file contain comments; text that cannot be
        // parsed gives a discarded value instead of a throw.
        const auto scene = nlohmann::json::parse(*text, nullptr, false, true);
        // A cut-down copy of the scene's Content object that takes over just its two manager
        // components, so nothing else of the start scene is instantiated.
        nlohmann::json content = {{"name", "Content"}, {"components", nlohmann::json::array()}};
        for (const auto& o : scene["objects"])
            if (o.value("name", "") == "Content")
                for (const auto& c : o["components"])
                    if (c.value("type", "") == "SkinManager" || c.value("type", "") == "BGManager")
                        content["components"].push_back(c);
        auto def = engine::TemplateLibrary::Parse(content, "scenes/start.json", nullptr);
        engine::GameObject* managers =
            engine::TemplateLibrary::Get().Instantiate(*def, nullptr, "scenes/start.json");
        auto* skins = managers->GetComponent<SkinManager>();
        auto* backgrounds = managers->GetComponent<BGManager>();
        skins->Load([] {});
        backgrounds->Load([] {});
        skins->OnLoadSpriteAndTemplate(SkinType::Fruit);
        stage = backgrounds->GenerateStage(BGType::Kitchen);
        stage->Initialize();
        stage->GameStart();
        // Small and middle sizes at random x, merging switched off so that all 120 stay.
        std::mt19937 random(3);
        // With the seed fixed, the scene behind the layout and the timed scene draw the same sizes
        // and positions.
        std::uniform_real_distribution<float> x(-3.9f, 3.9f);
        std::uniform_int_distribution<int> size(0, 2);
        for (int i = 0; i < kFruits; ++i) {
            ObjectStep* f = skins->Generate(static_cast<StepType>(size(random)));
            f->transform().SetPosition({x(random), 5.0f, 0});
            f->Drop({0, -5, 0});
            f->EnableMerge = false;
            if (!is3D) f->SetRigidbody(false);
            fruits.emplace_back(f);
            // Six ticks, 0.12 s, let each fruit fall clear of the drop height before the next
            // appears there; 120 fruits take 720 ticks, or 14.4 s.
            for (int k = 0; k < 6; ++k) rt.Tick(kDt);
        }
        // Another 10 s of game time for the pile to come to rest.
        for (int k = 0; k < 500; ++k) rt.Tick(kDt);
    }
    // Runs before the members are destroyed, so the links are reset while the runtime still
    // exists.
    ~StageScene() { StageLinks::Reset(); }
    void Step() { rt.Tick(kDt); }

    // Mass comes from the 3D body if the fruit has one, else from the 2D body, so one function
    // serves both worlds.
    std::vector<Circle> Circles() const {
        std::vector<Circle> out;
        for (auto& f : fruits)
            if (f) {
                const engine::Vector3 p = f->transform().position();
                const float mass =
                    f->m_curRigidbody3D ? f->m_curRigidbody3D->mass : f->m_curRIgidbody2D->mass;
                out.push_back({p.x, p.y, f->Width() * 0.5f, mass});
            }
        return out;
    }
    // The 3D box colliders are read for both worlds; depth is dropped because the bare scenes need
    // only the x-y outline.
    std::vector<Box> Boxes() const {
        std::vector<Box> out;
        for (const char* name : {"Box/Floor", "Box/WallLeft", "Box/WallRight"}) {
            auto* c = stage->transform().Find(name)->GetComponent<engine::BoxCollider>();
            const engine::Bounds b = c->bounds();
            out.push_back({b.center.x, b.center.y, b.size().x, b.size().y});
        }
        return out;
    }
};

// One settled scene, shared by every benchmark of a world so that all step the same pile.
struct Layout {
    std::vector<Circle> circles;
    std::vector<Box> boxes;
};
// The flag is also the index: 0 for 2D, 1 for 3D. The scene lives only inside the if, so its
// runtime is gone before a caller builds another.
const Layout& SettledLayout(bool is3D) {
    static Layout layouts[2];
    static bool made[2] = {false, false};
    if (!made[is3D]) {
        StageScene scene(is3D);
        layouts[is3D] = {scene.Circles(), scene.Boxes()};
        made[is3D] = true;
    }
    return layouts[is3D];
}

// ---- bare Box2D ----

struct Box2DScene {
    std::unique_ptr<b2World> world = std::make_unique<b2World>(b2Vec2(0, -9.81f));
    explicit Box2DScene(const Layout& layout) {
        for (const Box& w : layout.boxes) {
            b2BodyDef bd;
            bd.position.Set(w.x, w.y);
            b2PolygonShape s;
            // SetAsBox takes half sizes. The body keeps the default static type, and CreateFixture
            // clones the shape, so a local one is enough.
            s.SetAsBox(w.w / 2, w.h / 2);
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.4f;
            world->CreateBody(&bd)->CreateFixture(&fd);
        }
        for (const Circle& c : layout.circles) {
            b2BodyDef bd;
            bd.type = b2_dynamicBody;
            bd.position.Set(c.x, c.y);
            bd.linearDamping = 0.05f;
            bd.angularDamping = 0.6f;
            b2Body* body = world->CreateBody(&bd);
            b2CircleShape s;
            s.m_radius = c.r;
            b2FixtureDef fd;
            fd.shape = &s;
            fd.friction = 0.5f;
            fd.density = 1;
            body->CreateFixture(&fd);
            // Creating a fixture with a positive density computes the mass from the area, so the
            // stage's own mass has to be set afterwards. The inertia is that of a solid disc, half
            // m r squared: mass 2 and radius 0.5 give 0.25.
            b2MassData md{c.mass, b2Vec2(0, 0), 0.5f * c.mass * c.r * c.r};
            body->SetMassData(&md);
        }
        for (int i = 0; i < 200; ++i) Step();  // to rest, as the stage's pile is
    }
    void Step() { world->Step(kDt, 8, 3); }
};

// ---- bare Bullet, configured as the runtime configures it ----

struct BulletScene {
    // The world holds pointers to the four members above it, so they must be declared first, to be
    // built before it and destroyed after it.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;

    explicit BulletScene(const Layout& layout) {
        // A Bullet global, not a setting of this world: it applies to every Bullet world in the
        // process.
        gDeactivationTime = 1.0f;
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bounding boxes are refreshed for active objects only, which is what makes the sleeping
        // state of the container boxes below pay off.
        world.setForceUpdateAllAabbs(false);
        world.getSolverInfo().m_linearSlop = 0.005f;
        world.getSolverInfo().m_restitutionVelocityThreshold = 1.0f;
        for (const Box& w : layout.boxes) {
            shapes.push_back(std::make_unique<btBoxShape>(btVector3(w.w / 2, w.h / 2, 1)));
            auto o = std::make_unique<btCollisionObject>();
            o->setCollisionShape(shapes.back().get());
            o->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(w.x, w.y, 0)));
            o->setFriction(0.4f);
            world.addCollisionObject(o.get());
            // Adding the object has already computed its bounding box, and it does not move, so
            // marking it asleep spares the refresh on each step.
            o->forceActivationState(ISLAND_SLEEPING);
            objects.push_back(std::move(o));
        }
        for (const Circle& c : layout.circles) {
            shapes.push_back(std::make_unique<btSphereShape>(c.r));
            btVector3 inertia;
            shapes.back()->calculateLocalInertia(c.mass, inertia);
            btRigidBody::btRigidBodyConstructionInfo info(c.mass, nullptr, shapes.back().get(), inertia);
            info.m_linearSleepingThreshold = 0.1f;
            info.m_angularSleepingThreshold = 0.2f;
            info.m_friction = 0.5f;
            info.m_linearDamping = 0;
            auto body = std::make_unique<btRigidBody>(info);
            // The body has no motion state to take a start position from, so its transform is set
            // directly.
            body->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(c.x, c.y, 0)));
            // Movement is limited to x and y and rotation to the z axis, which keeps the spheres
            // in one plane like circles.
            body->setLinearFactor(btVector3(1, 1, 0));
            body->setAngularFactor(btVector3(0, 0, 1));
            world.addRigidBody(body.get());
            objects.push_back(std::move(body));
        }
        for (int i = 0; i < 200; ++i) Step();
    }
    // Members go in reverse order, objects before the world, so the world must let go of them
    // first. Shapes are declared before objects and therefore outlive them.
    ~BulletScene() {
        for (auto& o : objects) world.removeCollisionObject(o.get());
    }
    void Step() {
        // With a maximum of 0 substeps Bullet makes exactly one step of the time passed in, so
        // this loop makes kSubsteps steps that add up to kDt.
        for (int i = 0; i < engine::Physics::kSubsteps; ++i)
            world.stepSimulation(kDt / engine::Physics::kSubsteps, 0, kDt / engine::Physics::kSubsteps);
    }
};

void BM_Stage3D(benchmark::State& state) {
    // The result is not used; the call makes sure the layout's scene has been built and destroyed
    // before this benchmark's own runtime exists.
    SettledLayout(true);
    StageScene scene(true);
    for (auto _ : state) scene.Step();
    state.counters["awake"] = engine::Physics::stats().awakeBodies;
}
void BM_BulletBare(benchmark::State& state) {
    BulletScene scene(SettledLayout(true));
    for (auto _ : state) scene.Step();
}
void BM_Stage2D(benchmark::State& state) {
    SettledLayout(false);
    StageScene scene(false);
    for (auto _ : state) scene.Step();
    state.counters["awake"] = engine::Physics2D::stats().awakeBodies;
}
void BM_Box2DBare(benchmark::State& state) {
    Box2DScene scene(SettledLayout(false));
    for (auto _ : state) scene.Step();
}
BENCHMARK(BM_Stage3D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BulletBare)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Stage2D)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Box2DBare)->Unit(benchmark::kMicrosecond);

// Prints stage / bare per world after the runs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the single runs overwrite one another and the mean, reported after
        // them, is what stays.
        for (const Run& r : runs)
            if (r.aggregate_name.empty() || r.aggregate_name == "mean")
                m_us[r.run_name.function_name] = r.GetAdjustedRealTime();
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Gives 0.00 when either benchmark was filtered out or the bare time is zero. A stage
        // frame of 30 us against a bare one of 20 us gives 1.50.
        auto ratio = [&](const char* a, const char* b) {
            return m_us.count(a) && m_us.count(b) && m_us[b] > 0 ? m_us[a] / m_us[b] : 0.0;
        };
        std::printf("stage 3D / bare Bullet: %.2f\nstage 2D / bare Box2D:  %.2f\n",
                    ratio("BM_Stage3D", "BM_BulletBare"), ratio("BM_Stage2D", "BM_Box2DBare"));
    }

private:
    // Real time per iteration by function name; in microseconds because all four benchmarks
    // register that unit.
    std::map<std::string, double> m_us;
};

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps an audio driver already chosen in the environment.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
