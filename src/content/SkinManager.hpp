// SkinManager: the fruit-skin catalogue, and the templates and sprite atlas of the skin in use.
//
// A skin is addressed by its FolderName: its fruit templates are
// templates/fruit/<FolderName>/<StepType member name>.json and its atlas is Atlas/<FolderName>. Body
// sprites are named body_NN and faces face_NN_normalMM, face_NN_bad and face_NN_good, NN being the
// size index in two digits. Exactly one skin is in use at a time; fruits made before a switch keep
// their look. Only configured skins can be switched to: asking for another is logged and changes
// nothing.
#pragma once

#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/base/LookTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "app/base/StepType.hpp"
#include "engine/render/Sprite.hpp"

class ObjectStep;

class SkinManager : public SceneSingleton<SkinManager> {
public:
    struct SkinData {
        ::SkinType SkinType = ::SkinType::Fruit;
        std::string FolderName;
        engine::SpritePtr ShopSkinImage;
    };

    std::vector<SkinData> m_skinDatas;  // scene setting
    std::map<::SkinType, SkinData> m_skinDictionary;
    std::shared_ptr<engine::SpriteAtlas> m_loadedSpriteAtlas;
    std::map<::StepType, std::string> m_templateDictionary;  // template paths of the skin in use

    void Load(std::function<void()> complete) override;
    void LoadComplete() override;

    // Switches the skin in use; false (and nothing changes) for a skin without configuration.
    bool OnLoadSpriteAndTemplate(::SkinType skinType);
    std::shared_ptr<engine::SpriteAtlas> LoadAtlas(::SkinType skinType);

    // A new fruit of that size from the skin in use, under this manager's object; none (logged) when
    // no skin is loaded or its template cannot be built. It carries its size mark (SizeMark.hpp).
    ObjectStep* Generate(::StepType stepType);
    // Whether every fruit template of the skin in use builds (each field and reference checked, no
    // hook run) into a fruit of its own size; false with the first fault in `reason` otherwise.
    bool CheckTemplates(std::string* reason) const;

    engine::SpritePtr GetDefaultBody(::StepType stepType) const;
    engine::SpritePtr GetDefaultFace(::StepType stepType, int faceNo) const;
    engine::SpritePtr GetBadFace(::StepType stepType) const;
    engine::SpritePtr GetGoodFace(::StepType stepType) const;
    static engine::SpritePtr GetDefaultBody(const engine::SpriteAtlas* atlas, ::StepType stepType);
    static engine::SpritePtr GetDefaultFace(const engine::SpriteAtlas* atlas, ::StepType stepType,
                                            int faceNo);
    static engine::SpritePtr GetBadFace(const engine::SpriteAtlas* atlas, ::StepType stepType);
    static engine::SpritePtr GetGoodFace(const engine::SpriteAtlas* atlas, ::StepType stepType);
    engine::SpritePtr GetShopImage(::SkinType skinType) const;
    // The skin is configured and its shop image, first fruit template and atlas are on disk: it can
    // be offered and selected.
    bool HasArt(::SkinType skinType) const;

    // The template path of a skin folder and size.
    static std::string TemplatePath(const std::string& folderName, ::StepType stepType);
    ::SkinType LoadedSkinType() const { return m_loadedSkin; }

private:
    ::SkinType m_loadedSkin = ::SkinType::Fruit;
};

void from_json(const nlohmann::json& j, SkinManager::SkinData& data);
