// BGManager: the background catalogue: one stage template per background, the dropper character's
// sprites and the lobby's colours.
//
// m_bgObjects holds stage template paths indexed by the BGType value ("" where a background has no
// stage). A background without BGData has no preview or dropper sprites (none) and yellow lobby
// colours; a background listed twice keeps its first entry.
#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/base/LookTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "engine/Math.hpp"
#include "engine/render/Sprite.hpp"

class Stage;

class BGManager : public SceneSingleton<BGManager> {
public:
    static constexpr engine::Color kMissingColor{1, 0.92156863f, 0.015686275f, 1};

    struct BGData {
        ::BGType BGType = ::BGType::Kitchen;
        engine::SpritePtr UIImage;
        engine::SpritePtr GeneratorBody;
        engine::SpritePtr GeneratorNomalFace;
        engine::SpritePtr GeneratorDropFace;
        engine::SpritePtr GeneratorBadFace;
        engine::Color UIBGColor = engine::Color::white();
        engine::Color UIBotTabColor = engine::Color::white();
        engine::Color UIBotTabSelectedColor = engine::Color::white();
    };

    std::vector<std::string> m_bgObjects;  // scene setting: stage template paths by BGType value
    std::vector<BGData> m_bgDatas;         // scene setting
    std::map<::BGType, BGData> m_bgDataDictionary;

    void Load(std::function<void()> complete) override;

    // A fresh stage of that background as a root of the scene; none (logged) without a template.
    Stage* GenerateStage(::BGType bgType);
    // Whether that background's stage template builds (each field and reference checked, no hook
    // run) into a stage; false with the fault in `reason` otherwise.
    bool CheckStage(::BGType bgType, std::string* reason) const;

    engine::SpritePtr GetUIImage(::BGType bgType) const;
    engine::SpritePtr GetGeneratorBody(::BGType bgType) const;
    // 1: the drop face, 2: the bad face, anything else: the normal face.
    engine::SpritePtr GetGeneratorFace(::BGType bgType, int normalFace) const;
    engine::Color GetUIColor(::BGType bgType) const;
    engine::Color GetUIBotTabColor(::BGType bgType) const;
    engine::Color GetUIBotTabSelectedColor(::BGType bgType) const;
    // The background has BGData with a preview and a stage template on disk: it can be offered and
    // selected.
    bool HasArt(::BGType bgType) const;

private:
    const BGData* Find(::BGType bgType) const;
};

void from_json(const nlohmann::json& j, BGManager::BGData& data);
