// A headless stage for the merge tests: the look managers as the start scene configures them, unloaded
// player data, the Kitchen stage started, and the stage's outside calls recorded.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"
#include "support/TestServices.hpp"

namespace stagekit {

using namespace engine;

// Builds a small scene from chosen components of the start scene and replaces the stage's outside
// calls with recorders. SetUp installs the recorders before the managers load, so calls made
// during loading are recorded too. A test then calls StartStage() if it needs a game, places
// fruits with Fruit(), advances time with Tick() and reads the records through EffectsOf() and the
// counters. Dim picks the physics world a fruit is dropped into.
enum class Dim { D3, D2 };
// GoogleTest appends this to the test's name, so the results must differ between parameters and
// use only letters, digits and underscores.
inline std::string DimName(const ::testing::TestParamInfo<Dim>& info) {
    return info.param == Dim::D3 ? "Bullet" : "Box2D";
}

constexpr double kFrame = 0.02;

// Keeps its own copy of the parameters, since the callback receives them by reference and they
// need not outlive the call.
struct PlayedEffect {
    EffectType type;
    Vector3 position;
    Parameters parameters;
};

// The start scene's object `name` with only the components of `types`.
inline GameObject* BuildFromStartScene(const std::string& name, const std::vector<std::string>& types) {
    auto text = Assets::ReadText("scenes/start.json");
    if (!text) return nullptr;
    const auto scene = nlohmann::json::parse(*text, nullptr, false, true);
    // Components are copied in the scene's order, whatever the order of `types`. A name that
    // matches no object gives an object without components, not an error.
    nlohmann::json out = {{"name", name}, {"components", nlohmann::json::array()}};
    for (const auto& object : scene["objects"])
        if (object.value("name", "") == name)
            for (const auto& c : object["components"])
                for (const auto& t : types)
                    if (c.value("type", "") == t) out["components"].push_back(c);
    std::string error;
    auto def = TemplateLibrary::Parse(out, "scenes/start.json", &error);
    EXPECT_TRUE(def) << error;
    if (!def) return nullptr;
    GameObject* go = TemplateLibrary::Get().Instantiate(*def, nullptr, "scenes/start.json", &error);
    EXPECT_TRUE(go) << error;
    return go;
}

struct StageKit : ::testing::Test {
    testbed::Services services;
    Runtime rt;
    SkinManager* skins = nullptr;
    BGManager* backgrounds = nullptr;
    SpriteManager* sprites = nullptr;
    UserDataManager* users = nullptr;
    Stage* stage = nullptr;
    std::vector<PlayedEffect> effects;
    // Nothing in the kit sets these back to 0, so a test that runs several cases must do it
    // between them.
    int saves = 0, vibrations = 0, dropListAdds = 0, dropListRemoves = 0;

    void SetUp() override {
        StageLinks::Reset();
        auto& links = StageLinks::Get();
        links.PlayEffect = [this](EffectType t, Vector3 p, const Parameters& params) {
            effects.push_back({t, p, params});
        };
        links.Save = [this](bool) { ++saves; };
        links.Vibrate = [this] { ++vibrations; };
        links.AddDropList = [this](ObjectStep&) { ++dropListAdds; };
        links.RemoveDropList = [this](ObjectStep&) { ++dropListRemoves; };
        GameObject* content = BuildFromStartScene("Content", {"SkinManager", "BGManager", "SpriteManager"});
        ASSERT_TRUE(content);
        skins = content->GetComponent<SkinManager>();
        backgrounds = content->GetComponent<BGManager>();
        sprites = content->GetComponent<SpriteManager>();
        users = GameObject::Create("Player")->AddComponent<UserDataManager>();
        skins->Load([] {});
        backgrounds->Load([] {});
        // The completion callbacks above are empty and nothing waits for them; LoadComplete is
        // called by hand once both Load calls have returned.
        skins->LoadComplete();
        sprites->LoadComplete();
    }
    // The recorders capture this fixture, so they must be unhooked before it is destroyed.
    void TearDown() override { StageLinks::Reset(); }

    // The Kitchen stage (or another background's), initialised and started.
    Stage* StartStage(BGType bg = BGType::Kitchen) {
        stage = backgrounds->GenerateStage(bg);
        // ASSERT macros work only in functions returning void. Helpers here report with EXPECT and
        // return null, and the caller must check the result before using it.
        EXPECT_TRUE(stage);
        if (!stage) return nullptr;
        stage->Initialize();
        stage->GameStart();
        return stage;
    }

    // A fruit of `size` dropped at `pos` with `velocity`, in the 3D or the 2D world.
    ObjectStep* Fruit(StepType size, Vector3 pos, Dim dim, Vector3 velocity = {}) {
        ObjectStep* f = skins->Generate(size);
        EXPECT_TRUE(f);
        if (!f) return nullptr;
        f->transform().SetPosition(pos);
        f->Drop(velocity);
        if (dim == Dim::D2) f->SetRigidbody(false);
        return f;
    }

    void Tick(double seconds) {
        // Adding 0.02 repeatedly can end just short of `seconds`; the small margin keeps that from
        // running one frame too many. Tick(1.0) runs 50 frames.
        for (double t = 0; t < seconds - 1e-9; t += kFrame) rt.Tick(kFrame);
    }

    // Live fruits with a body (dropped or merged), active.
    std::vector<ObjectStep*> LiveFruits() {
        std::vector<ObjectStep*> out;
        for (ObjectStep* f : rt.scene().FindObjectsOfType<ObjectStep>())
            if (f->m_curRigidbody3D || f->m_curRIgidbody2D) out.push_back(f);
        return out;
    }
    // Returns copies in the order played, so the result stays valid when `effects` grows or is
    // cleared.
    std::vector<PlayedEffect> EffectsOf(EffectType type) const {
        std::vector<PlayedEffect> out;
        for (auto& e : effects)
            if (e.type == type) out.push_back(e);
        return out;
    }
    int Score() const {
        // -1 means there is no score controller, so that case cannot pass for a score of 0.
        return StageController_Score::Instance() ? StageController_Score::Instance()->GetScore() : -1;
    }
};

// The full radius, taken from the fruit's width. While a merged fruit is still growing, its
// collider's radius is smaller than this.
inline float Radius(const ObjectStep& f) {
    return f.Width() * 0.5f;
}

}  // namespace stagekit
