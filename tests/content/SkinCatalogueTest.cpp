// Every skin the start scene offers plays the same eleven fruits as the Fruit skin: a template per size
// with that size, the Fruit skin's collider, and a body and three faces from its own atlas at the Fruit
// skin's sprite size. A skin that misses one of these shows a blank or wrongly sized fruit in play.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "content/SkinManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "stage/FaceController.hpp"
#include "stage/ObjectStep.hpp"
#include "support/TestServices.hpp"

namespace {

using namespace engine;

// Reads the offered skins straight from the scene's JSON, without loading the scene into a
// runtime. Unreadable text, malformed JSON or a scene without objects gives an empty list, which
// the test has to treat as a failure.
std::vector<SkinManager::SkinData> StartSceneSkins() {
    std::vector<SkinManager::SkinData> skins;
    auto text = Assets::ReadText("scenes/start.json");
    if (!text) return skins;
    // The last two arguments turn exceptions off and allow comments. Malformed text then gives a
    // discarded value, which is no object and so leaves through the check below.
    const auto scene = nlohmann::json::parse(*text, nullptr, false, true);
    if (!scene.is_object() || !scene.contains("objects")) return skins;
    for (const auto& object : scene.at("objects")) {
        if (!object.contains("components")) continue;
        for (const auto& c : object.at("components"))
            if (c.value("type", "") == "SkinManager" && c.contains("m_skinDatas"))
                for (const auto& entry : c.at("m_skinDatas"))
                    skins.push_back(entry.get<SkinManager::SkinData>());
    }
    return skins;
}

std::string PathOf(const SpritePtr& s) {
    return s ? s->path() : "<none>";
}

// What a fruit of one size looks like to the game, read from an instantiated template.
struct Fruit {
    ::StepType step = ::StepType::Step_0001;
    ::StepType faceStep = ::StepType::Step_0001;
    // Collider radii. Build stores -1 for a missing collider, which no real radius equals.
    float sphere = 0, circle = 0;
    Vector2 border;
    std::string body, face;
};

// Instantiates the template, copies what the test compares into out and destroys the object again,
// so nothing in out points into it. Returns false, with out untouched, when there is no template
// or a needed part is absent.
bool Build(const std::string& path, Fruit& out) {
    GameObject* go = TemplateLibrary::Get().Instantiate(path);
    if (!go) return false;
    auto* fruit = go->GetComponent<ObjectStep>();
    auto* faces = go->GetComponent<FaceController>();
    // Each of these references is dereferenced below. The colliders are not among them: a missing
    // one is reported through its radius instead.
    const bool whole = fruit && faces && fruit->m_rigidbody3D && fruit->m_rigidbody2D &&
                       fruit->m_bodyRenderer && fruit->m_faceRenderer;
    if (whole) {
        out.step = fruit->StepType();
        out.faceStep = faces->StepType;
        auto* sphere = fruit->m_rigidbody3D->GetComponent<SphereCollider>();
        auto* circle = fruit->m_rigidbody2D->GetComponent<CircleCollider2D>();
        out.sphere = sphere ? sphere->radius : -1;
        out.circle = circle ? circle->radius : -1;
        out.border = fruit->Border();
        out.body = PathOf(fruit->m_bodyRenderer->sprite);
        out.face = PathOf(fruit->m_faceRenderer->sprite);
    }
    // Runs for an incomplete template too, so no instance is left behind for the next size.
    DestroyImmediate(go);
    return whole;
}

// Builds the expected sprite path with a two-digit number: folder "Animal", kind "face", size 3
// and suffix "_normal01" give "Animal/face_03_normal01".
std::string Sprite(const std::string& folder, const char* kind, int size, const char* suffix = "") {
    char name[64];
    std::snprintf(name, sizeof name, "%s/%s_%02d%s", folder.c_str(), kind, size, suffix);
    return name;
}

TEST(SkinCatalogue, EverySkinHasElevenCompleteFruits) {
    testbed::Services services;
    Runtime rt;
    const auto skins = StartSceneSkins();
    // With no skins the loop below would check nothing and the test would pass.
    ASSERT_FALSE(skins.empty()) << "no SkinManager entries in the start scene";
    const auto fruitAtlas = SpriteAtlas::Load("Atlas/Fruit");
    ASSERT_TRUE(fruitAtlas);
    for (const auto& skin : skins) {
        SCOPED_TRACE(skin.FolderName);
        EXPECT_TRUE(skin.ShopSkinImage) << "shop image";
        const auto atlas = SpriteAtlas::Load("Atlas/" + skin.FolderName);
        ASSERT_TRUE(atlas);
        // i is both the enumeration value and the number in the sprite names, so the two must keep
        // counting alike.
        for (int i = 0; i <= static_cast<int>(::StepType::Step_1024); ++i) {
            const auto step = static_cast<::StepType>(i);
            SCOPED_TRACE(EnumName(step));
            Fruit want, got;
            ASSERT_TRUE(Build(SkinManager::TemplatePath("Fruit", step), want));
            ASSERT_TRUE(Build(SkinManager::TemplatePath(skin.FolderName, step), got))
                << "template incomplete";
            // Both steps are compared with the loop's step, not with the Fruit template's, so a
            // template copied from another size fails even if its colliders match.
            EXPECT_EQ(got.step, step);
            EXPECT_EQ(got.faceStep, step);
            EXPECT_FLOAT_EQ(got.sphere, want.sphere);
            EXPECT_FLOAT_EQ(got.circle, want.circle);
            EXPECT_FLOAT_EQ(got.border.x, want.border.x);
            EXPECT_FLOAT_EQ(got.border.y, want.border.y);
            // The expected path begins with the skin's own folder, so a template still showing
            // another skin's sprite fails here.
            EXPECT_EQ(got.body, Sprite(skin.FolderName, "body", i));
            EXPECT_EQ(got.face, Sprite(skin.FolderName, "face", i, "_normal01"));
            const SpritePtr art[] = {SkinManager::GetDefaultBody(atlas.get(), step),
                                     SkinManager::GetDefaultFace(atlas.get(), step, 1),
                                     SkinManager::GetBadFace(atlas.get(), step),
                                     SkinManager::GetGoodFace(atlas.get(), step)};
            const SpritePtr fruitArt[] = {SkinManager::GetDefaultBody(fruitAtlas.get(), step),
                                          SkinManager::GetDefaultFace(fruitAtlas.get(), step, 1),
                                          SkinManager::GetBadFace(fruitAtlas.get(), step),
                                          SkinManager::GetGoodFace(fruitAtlas.get(), step)};
            // Both arrays hold body, idle, sad and amazed in that order, so index k compares like
            // with like. The pointers are asserted first because the size check dereferences them.
            for (int k = 0; k < 4; ++k) {
                ASSERT_TRUE(art[k]) << "sprite " << k << " of body, idle, sad, amazed missing";
                ASSERT_TRUE(fruitArt[k]);
                EXPECT_EQ(art[k]->pixelSize(), fruitArt[k]->pixelSize()) << art[k]->path();
            }
        }
    }
}

}  // namespace
