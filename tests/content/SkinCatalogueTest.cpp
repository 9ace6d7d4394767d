// The fruit skins as the start scene offers them. Every skin plays the same eleven fruits as the
// Fruit skin, only drawn differently: each template must be the right size with Fruit's collider,
// and every sprite the game asks the skin's atlas for (body, idle, bad and good face) must be there
// at Fruit's size, or a merge would show an empty or mis-sized fruit.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

#include "content/SkinManager.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/render/Sprite.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using engine::ObjectDef;

nlohmann::json ReadJson(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// The component of that type anywhere in a scene's object tree, or null.
const nlohmann::json* FindComponent(const nlohmann::json& node, const std::string& type) {
    if (node.is_object()) {
        if (node.value("type", std::string()) == type) return &node;
        for (auto& [key, value] : node.items())
            if (const nlohmann::json* found = FindComponent(value, type)) return found;
    } else if (node.is_array()) {
        for (auto& value : node)
            if (const nlohmann::json* found = FindComponent(value, type)) return found;
    }
    return nullptr;
}

const ObjectDef::ComponentDef* Component(const ObjectDef& def, const std::string& type) {
    for (auto& c : def.components)
        if (c.type && c.type->name == type) return &c;
    return nullptr;
}

const ObjectDef* Child(const ObjectDef& def, const std::string& name) {
    for (auto& c : def.children)
        if (c.name == name) return &c;
    return nullptr;
}

// What a fruit template says about the fruit, gathered from its tree.
struct Fruit {
    std::string stepType, faceStepType, bodySprite, faceSprite;
    float sphere = -1, circle = -1, borderMin = 0, borderMax = 0, bodyScale = 0, faceScale = 0;
};

Fruit Facts(const ObjectDef& def) {
    Fruit f;
    if (auto* step = Component(def, "ObjectStep")) {
        f.stepType = step->fields.value("m_stepType", std::string());
        if (auto border = step->fields.find("m_border");
            border != step->fields.end() && border->size() == 2) {
            f.borderMin = (*border)[0].get<float>();
            f.borderMax = (*border)[1].get<float>();
        }
    }
    if (auto* face = Component(def, "FaceController"))
        f.faceStepType = face->fields.value("StepType", std::string());
    if (const ObjectDef* body = Child(def, "Template")) {
        if (auto* s = Component(*body, "SphereCollider")) f.sphere = s->fields.value("radius", -1.0f);
        if (auto* c = Component(*body, "CircleCollider2D")) f.circle = c->fields.value("radius", -1.0f);
    }
    if (const ObjectDef* visual = Child(def, "Visual")) {
        for (auto [name, sprite, scale] : {std::tuple{"Body", &f.bodySprite, &f.bodyScale},
                                           std::tuple{"Face", &f.faceSprite, &f.faceScale}}) {
            const ObjectDef* part = Child(*visual, name);
            if (!part) continue;
            *scale = part->scale.x;
            if (auto* r = Component(*part, "SpriteRenderer"))
                *sprite = r->fields.value("sprite", std::string());
        }
    }
    return f;
}

std::string SpritePath(const std::string& folder, const char* pattern, int index) {
    char name[48];
    std::snprintf(name, sizeof name, pattern, index);
    return folder + "/" + name;
}

TEST(SkinCatalogue, EverySkinHasElevenCompleteFruits) {
    testbed::LogCapture logs{spdlog::level::warn};
    testbed::Services services;
    engine::Runtime runtime;

    const nlohmann::json scene = ReadJson(testbed::Services::AssetDir() + "/scenes/start.json");
    const nlohmann::json* manager = FindComponent(scene, "SkinManager");
    ASSERT_TRUE(manager && manager->contains("m_skinDatas")) << "the start scene configures no skins";
    const nlohmann::json& entries = manager->at("m_skinDatas");
    ASSERT_FALSE(entries.empty());

    // Fruit is the skin every other one copies its fruits from.
    std::vector<Fruit> reference;
    for (int i = 0; i <= 10; ++i) {
        const ObjectDef* def =
            engine::TemplateLibrary::Get().Load(SkinManager::TemplatePath("Fruit", static_cast<StepType>(i)));
        ASSERT_TRUE(def);
        reference.push_back(Facts(*def));
    }
    const engine::SpritePtr referenceBody = engine::SpriteAtlas::LoadSprite("Fruit/body_00");
    ASSERT_TRUE(referenceBody);

    std::set<SkinType> types;
    std::set<std::string> folders;
    for (const nlohmann::json& entry : entries) {
        const SkinManager::SkinData data = entry.get<SkinManager::SkinData>();
        const std::string& folder = data.FolderName;
        SCOPED_TRACE(entry.dump());
        EXPECT_TRUE(types.insert(data.SkinType).second) << "a skin listed twice";
        EXPECT_TRUE(folders.insert(folder).second) << "two skins share a folder";
        EXPECT_TRUE(data.ShopSkinImage) << "no shop image";
        const auto atlas = engine::SpriteAtlas::Load(folder);
        ASSERT_TRUE(atlas) << "no atlas " << folder;

        for (int i = 0; i <= 10; ++i) {
            const auto size = static_cast<StepType>(i);
            SCOPED_TRACE(engine::EnumName(size));
            std::string error;
            const ObjectDef* def =
                engine::TemplateLibrary::Get().Load(SkinManager::TemplatePath(folder, size), &error);
            ASSERT_TRUE(def) << error;
            const Fruit f = Facts(*def);
            const Fruit& want = reference[i];
            EXPECT_EQ(f.stepType, engine::EnumName(size));
            EXPECT_EQ(f.faceStepType, engine::EnumName(size));
            EXPECT_GT(f.sphere, 0);
            EXPECT_FLOAT_EQ(f.sphere, want.sphere);
            EXPECT_FLOAT_EQ(f.circle, want.circle);
            EXPECT_FLOAT_EQ(f.borderMin, want.borderMin);
            EXPECT_FLOAT_EQ(f.borderMax, want.borderMax);
            EXPECT_FLOAT_EQ(f.bodyScale, want.bodyScale) << "the picture would not match the collider";
            EXPECT_FLOAT_EQ(f.faceScale, want.faceScale);
            EXPECT_EQ(f.bodySprite, SpritePath(folder, "body_%02d", i));
            EXPECT_EQ(f.faceSprite, SpritePath(folder, "face_%02d_normal01", i));

            const engine::SpritePtr pictures[] = {
                SkinManager::GetDefaultBody(atlas.get(), size),
                SkinManager::GetDefaultFace(atlas.get(), size, 1),
                SkinManager::GetBadFace(atlas.get(), size),
                SkinManager::GetGoodFace(atlas.get(), size),
            };
            for (const engine::SpritePtr& picture : pictures) {
                ASSERT_TRUE(picture) << "a sprite is missing from " << folder;
                EXPECT_EQ(picture->pixelSize().x, referenceBody->pixelSize().x) << picture->path();
                EXPECT_EQ(picture->pixelSize().y, referenceBody->pixelSize().y) << picture->path();
            }
        }
    }
    EXPECT_TRUE(types.count(SkinType::Fruit)) << "the default skin is not offered";
    for (auto& line : logs.Lines()) ADD_FAILURE() << line.text;
}

}  // namespace
