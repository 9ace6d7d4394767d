// Every background the start scene offers: its stage template builds a Stage of that background,
// every sprite it and its catalogue entry name is found, and it plays in Kitchen's box (colliders,
// slots, camera borders), so that a background changes the look and never the game.
#include <fmt/format.h>

#include "StageKit.hpp"
#include "engine/physics2d/Collider2D.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_Drop.hpp"

using namespace stagekit;

namespace {

std::string PathOf(const GameObject& go, const GameObject& root) {
    std::string path = go.name;
    for (const Transform* t = go.transform().parent(); t && &t->gameObject() != &root; t = t->parent())
        path = t->gameObject().name + "/" + path;
    return path;
}

std::string Vec(Vector3 v) {
    return fmt::format("({:.3f}, {:.3f})", v.x, v.y);
}

// What the game plays on: the colliders with their world bounds, the hand and preview slots, the
// drop margin and the camera's borders.
std::vector<std::string> Geometry(Stage& stage) {
    GameObject& root = stage.gameObject();
    std::vector<std::string> out;
    std::vector<Collider*> colliders3d;
    root.GetComponentsInChildren(colliders3d, true);
    for (Collider* c : colliders3d) {
        const Bounds b = c->bounds();
        out.push_back(fmt::format("3D {} {} {} trigger {}", PathOf(c->gameObject(), root), Vec(b.center),
                                  Vec(b.extents), c->isTrigger));
    }
    std::vector<Collider2D*> colliders2d;
    root.GetComponentsInChildren(colliders2d, true);
    for (Collider2D* c : colliders2d) {
        const Bounds b = c->bounds();
        out.push_back(
            fmt::format("2D {} {} {}", PathOf(c->gameObject(), root), Vec(b.center), Vec(b.extents)));
    }
    auto* drop = root.GetComponent<StageController_Drop>();
    if (drop) {
        for (const auto& [name, t] : {std::pair{"hand", drop->m_handTransform},
                                      {"generator", drop->m_generate},
                                      {"first", drop->m_firstParent},
                                      {"second", drop->m_secondParent}})
            out.push_back(fmt::format("{} {}", name, t ? Vec(t->position()) : "missing"));
        out.push_back(fmt::format("blank {:.3f}", drop->m_blankWidth));
    } else {
        out.push_back("no drop controller");
    }
    if (auto* camera = root.GetComponent<StageController_Camera>()) {
        const auto& a = camera->m_border;
        const auto& b = camera->m_boxBorder;
        out.push_back(fmt::format("camera {} {} {} {} box {} {} {} {} zoom {}", a.x, a.y, a.z, a.w, b.x, b.y,
                                  b.z, b.w, camera->m_zoomValue));
    }
    return out;
}

struct BGCatalogue : StageKit {
    Stage* Build(BGType bg) {
        Stage* s = backgrounds->GenerateStage(bg);
        if (s) s->Initialize();
        return s;
    }
    void Discard(Stage* s) {
        s->Clear();
        Tick(kFrame);
    }
};

TEST_F(BGCatalogue, EveryBackgroundBuildsItsStage) {
    Stage* kitchen = Build(BGType::Kitchen);
    ASSERT_TRUE(kitchen);
    const std::vector<std::string> box = Geometry(*kitchen);
    Discard(kitchen);
    ASSERT_GE(box.size(), 8u) << "Kitchen's floor, walls, danger zone and lid";

    ASSERT_FALSE(backgrounds->m_bgDatas.empty());
    for (const auto& data : backgrounds->m_bgDatas) {
        const std::string name{EnumName(data.BGType)};
        SCOPED_TRACE(name);
        const auto index = static_cast<size_t>(data.BGType);
        ASSERT_LT(index, backgrounds->m_bgObjects.size());
        EXPECT_FALSE(backgrounds->m_bgObjects[index].empty()) << "no stage template at its index";
        for (const auto& [field, sprite] : {std::pair{"UIImage", data.UIImage},
                                            {"GeneratorBody", data.GeneratorBody},
                                            {"GeneratorNomalFace", data.GeneratorNomalFace},
                                            {"GeneratorDropFace", data.GeneratorDropFace},
                                            {"GeneratorBadFace", data.GeneratorBadFace}})
            EXPECT_TRUE(sprite) << field << " is not in its atlas";

        Stage* stage = Build(data.BGType);
        ASSERT_TRUE(stage) << backgrounds->m_bgObjects[index];
        EXPECT_EQ(stage->BGType(), data.BGType);
        std::vector<SpriteRenderer*> renderers;
        stage->gameObject().GetComponentsInChildren(renderers, true);
        EXPECT_GE(renderers.size(), 10u);
        for (SpriteRenderer* r : renderers)
            EXPECT_TRUE(r->sprite) << PathOf(r->gameObject(), stage->gameObject()) << " has no sprite";
        EXPECT_EQ(Geometry(*stage), box) << "plays in a box other than Kitchen's";
        Discard(stage);
    }
}

}  // namespace
