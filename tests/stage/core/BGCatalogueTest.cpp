// Every background the start scene offers: its stage template builds a Stage of that background,
// every sprite it and its catalogue entry name is found, and it plays in Kitchen's box (colliders,
// slots, camera borders), so that a background changes the look and never the game; and every
// background but the diver kitchen keeps each of the Kitchen's objects, with its own art at the
// Kitchen's sizes.
#include <fmt/format.h>

#include <map>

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

// Every object under `t` by its path of names ("Box/WallLeft/Sprite").
void Collect(Transform& t, const std::string& path, std::map<std::string, Transform*>& out) {
    out[path] = &t;
    for (int i = 0; i < t.childCount(); ++i) {
        Transform* child = t.GetChild(i);
        Collect(*child, path.empty() ? child->gameObject().name : path + "/" + child->gameObject().name, out);
    }
}

std::map<std::string, Transform*> Objects(Stage& stage) {
    std::map<std::string, Transform*> out;
    Collect(stage.gameObject().transform(), "", out);
    return out;
}

// The geometry one object contributes: its pose, layer and every collider's shape and material.
void ExpectSameGeometry(const Transform& want, const Transform& got) {
    EXPECT_EQ(got.localPosition, want.localPosition);
    EXPECT_EQ(got.localScale, want.localScale);
    EXPECT_EQ(got.localRotation, want.localRotation);
    EXPECT_EQ(got.gameObject().layer, want.gameObject().layer);
    const auto boxes = want.gameObject().GetComponents<BoxCollider>();
    const auto gotBoxes = got.gameObject().GetComponents<BoxCollider>();
    ASSERT_EQ(gotBoxes.size(), boxes.size());
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(gotBoxes[i]->center, boxes[i]->center);
        EXPECT_EQ(gotBoxes[i]->size, boxes[i]->size);
        EXPECT_EQ(gotBoxes[i]->isTrigger, boxes[i]->isTrigger);
        EXPECT_EQ(gotBoxes[i]->friction, boxes[i]->friction);
        EXPECT_EQ(gotBoxes[i]->bounciness, boxes[i]->bounciness);
    }
    const auto flats = want.gameObject().GetComponents<BoxCollider2D>();
    const auto gotFlats = got.gameObject().GetComponents<BoxCollider2D>();
    ASSERT_EQ(gotFlats.size(), flats.size());
    for (size_t i = 0; i < flats.size(); ++i) {
        EXPECT_EQ(gotFlats[i]->offset, flats[i]->offset);
        EXPECT_EQ(gotFlats[i]->size, flats[i]->size);
        EXPECT_EQ(gotFlats[i]->isTrigger, flats[i]->isTrigger);
        EXPECT_EQ(gotFlats[i]->friction, flats[i]->friction);
        EXPECT_EQ(gotFlats[i]->bounciness, flats[i]->bounciness);
    }
    EXPECT_EQ(got.gameObject().components().size(), want.gameObject().components().size())
        << "the same slots and controllers";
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

TEST_F(BGCatalogue, EveryBackgroundKeepsTheKitchensObjectsAndArtSizes) {
    Stage* kitchen = backgrounds->GenerateStage(BGType::Kitchen);
    ASSERT_TRUE(kitchen);
    const auto reference = Objects(*kitchen);
    ASSERT_GE(backgrounds->m_bgDatas.size(), 2u);
    for (const auto& data : backgrounds->m_bgDatas) {
        const ::BGType type = data.BGType;
        SCOPED_TRACE(EnumName(type));
        // The diver kitchen plays through its own drop controller and draws the Kitchen's art; the
        // test above holds it to the Kitchen's box.
        if (type == BGType::KitchenAds) continue;
        // The catalogue's own art: the preview and the dropper with its three faces, one size.
        const SpritePtr body = backgrounds->GetGeneratorBody(type);
        ASSERT_TRUE(body);
        const std::string atlas = body->path().substr(0, body->path().find('/'));
        EXPECT_TRUE(backgrounds->GetUIImage(type));
        for (int face = 0; face < 3; ++face) {
            const SpritePtr f = backgrounds->GetGeneratorFace(type, face);
            ASSERT_TRUE(f) << "face " << face;
            EXPECT_EQ(f->pixelSize(), body->pixelSize()) << "a face overlays the body square";
        }

        Stage* stage = backgrounds->GenerateStage(type);
        ASSERT_TRUE(stage);
        EXPECT_EQ(stage->BGType(), type);
        ASSERT_EQ(stage->m_stageControllers.size(), kitchen->m_stageControllers.size());
        for (const auto& controller : stage->m_stageControllers) EXPECT_TRUE(controller.Get());
        ASSERT_TRUE(stage->BoxObject());

        // Kitchen's every object is there with its geometry; a background may only add decoration,
        // and its sprites have the Kitchen's sizes, so the pieces line up the same.
        const auto objects = Objects(*stage);
        for (const auto& [path, want] : reference) {
            SCOPED_TRACE(path);
            auto it = objects.find(path);
            ASSERT_NE(it, objects.end());
            ExpectSameGeometry(*want, *it->second);
            const auto* wantSprite = want->gameObject().GetComponent<SpriteRenderer>();
            if (!wantSprite) continue;
            const auto* gotSprite = it->second->gameObject().GetComponent<SpriteRenderer>();
            ASSERT_TRUE(gotSprite && gotSprite->sprite) << "missing art";
            EXPECT_EQ(gotSprite->sprite->path().substr(0, atlas.size() + 1), atlas + "/")
                << "the stage draws its own background's art";
            EXPECT_EQ(gotSprite->sprite->pixelSize(), wantSprite->sprite->pixelSize());
            EXPECT_EQ(gotSprite->sortingOrder, wantSprite->sortingOrder);
        }
        if (stage != kitchen) DestroyImmediate(&stage->gameObject());
    }
}

}  // namespace
