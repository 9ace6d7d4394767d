// Every background of the start scene's catalogue plays the same game: its stage template makes a
// Stage whose box, colliders, slots and controllers match the Kitchen's, and all its art is found.
#include <map>

#include "StageKit.hpp"

using namespace stagekit;

namespace {

struct BGCatalogue : StageKit {};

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

TEST_F(BGCatalogue, EveryBackgroundBuildsItsStage) {
    Stage* kitchen = backgrounds->GenerateStage(BGType::Kitchen);
    ASSERT_TRUE(kitchen);
    const auto reference = Objects(*kitchen);
    ASSERT_GE(backgrounds->m_bgDatas.size(), 2u);
    for (const auto& data : backgrounds->m_bgDatas) {
        const ::BGType type = data.BGType;
        SCOPED_TRACE(EnumName(type));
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
        if (type != BGType::KitchenAds) {
            EXPECT_EQ(stage->BGType(), type);
        }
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
