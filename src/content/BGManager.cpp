/*
 * Answers which sprites, colours and stage template belong to a background, and builds the stage
 * itself. It draws on two scene settings: m_bgDatas, which Load indexes into a dictionary, and
 * m_bgObjects, a path list subscripted by the enum's number. The sprite and colour getters go
 * through Find and fall back to null or kMissingColor, while GenerateStage and CheckStage use only
 * the path list. HasArt needs both sources to agree.
 */
#include "content/BGManager.hpp"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "engine/Assets.hpp"
#include "engine/Template.hpp"
#include "stage/Stage.hpp"

// Only BGType is required: at() throws when the key is absent. A missing sprite or colour key
// leaves the member's default, so the sprite stays null and the colour stays white.
void from_json(const nlohmann::json& j, BGManager::BGData& data) {
    engine::detail::ReadValue(j.at("BGType"), data.BGType);
    auto sprite = [&](const char* key, engine::SpritePtr& out) {
        if (auto it = j.find(key); it != j.end()) it->get_to(out);
    };
    auto color = [&](const char* key, engine::Color& out) {
        if (auto it = j.find(key); it != j.end()) it->get_to(out);
    };
    sprite("UIImage", data.UIImage);
    sprite("GeneratorBody", data.GeneratorBody);
    sprite("GeneratorNomalFace", data.GeneratorNomalFace);
    sprite("GeneratorDropFace", data.GeneratorDropFace);
    sprite("GeneratorBadFace", data.GeneratorBadFace);
    color("UIBGColor", data.UIBGColor);
    color("UIBotTabColor", data.UIBotTabColor);
    color("UIBotTabSelectedColor", data.UIBotTabSelectedColor);
}

void BGManager::Load(std::function<void()> complete) {
    // Emptied first because emplace does not overwrite: without this, a second Load would keep the
    // old entries.
    m_bgDataDictionary.clear();
    for (const BGData& data : m_bgDatas) m_bgDataDictionary.emplace(data.BGType, data);
    // Checked as loaded, so a broken stage is in the log from the start; Play refuses it again.
    for (size_t i = 0; i < m_bgObjects.size(); ++i)
        if (std::string reason; !m_bgObjects[i].empty() && !CheckStage(static_cast<::BGType>(i), &reason))
            spdlog::error("BGManager: {}", reason);
    // Called before Load returns, and also after stage faults were logged, so a broken stage does
    // not hold up loading.
    complete();
}

// While the dictionary is empty, as before Load, the list is searched directly, and the first
// match wins just as it does with emplace. The pointer refers into the list or the dictionary, so
// it must not be kept across a Load or a change to either.
const BGManager::BGData* BGManager::Find(::BGType bgType) const {
    if (m_bgDataDictionary.empty())
        for (const BGData& data : m_bgDatas)
            if (data.BGType == bgType) return &data;
    auto it = m_bgDataDictionary.find(bgType);
    return it == m_bgDataDictionary.end() ? nullptr : &it->second;
}

Stage* BGManager::GenerateStage(::BGType bgType) {
    const auto index = static_cast<size_t>(static_cast<int32_t>(bgType));
    // The sign is tested on the signed value because -1 turns into a huge size_t. The tests run
    // left to right, so the list is subscripted only once the index is known to be in range.
    if (static_cast<int32_t>(bgType) < 0 || index >= m_bgObjects.size() || m_bgObjects[index].empty()) {
        spdlog::error("BGManager: the background {} has no stage template", engine::EnumName(bgType));
        return nullptr;
    }
    engine::GameObject* go = engine::TemplateLibrary::Get().Instantiate(m_bgObjects[index]);
    if (!go) return nullptr;
    auto* stage = go->GetComponent<Stage>();
    if (!stage) {
        spdlog::error("BGManager: {} has no Stage", m_bgObjects[index]);
        // The instance already exists in the scene, so it is destroyed here rather than left
        // behind; stage is null and is returned as the failure.
        engine::DestroyImmediate(go);
    }
    return stage;
}

bool BGManager::CheckStage(::BGType bgType, std::string* reason) const {
    const auto index = static_cast<size_t>(static_cast<int32_t>(bgType));
    if (static_cast<int32_t>(bgType) < 0 || index >= m_bgObjects.size() || m_bgObjects[index].empty()) {
        if (reason) *reason = "the background " + engine::EnumName(bgType) + " has no stage template";
        return false;
    }
    // The callback's string is the fault, and an empty one means the root passed.
    return engine::TemplateLibrary::Get().Validate(m_bgObjects[index], reason, [](engine::GameObject& root) {
        return root.GetComponent<Stage>() ? std::string() : std::string("the root has no Stage");
    });
}

engine::SpritePtr BGManager::GetUIImage(::BGType bgType) const {
    const BGData* data = Find(bgType);
    return data ? data->UIImage : nullptr;
}

engine::SpritePtr BGManager::GetGeneratorBody(::BGType bgType) const {
    const BGData* data = Find(bgType);
    return data ? data->GeneratorBody : nullptr;
}

engine::SpritePtr BGManager::GetGeneratorFace(::BGType bgType, int normalFace) const {
    const BGData* data = Find(bgType);
    if (!data) return nullptr;
    switch (normalFace) {
        case 1:
            return data->GeneratorDropFace;
        case 2:
            return data->GeneratorBadFace;
        default:
            return data->GeneratorNomalFace;
    }
}

engine::Color BGManager::GetUIColor(::BGType bgType) const {
    const BGData* data = Find(bgType);
    // Yellow marks a background without any entry; an entry that merely lacks the colour key gives
    // white instead.
    return data ? data->UIBGColor : kMissingColor;
}

engine::Color BGManager::GetUIBotTabColor(::BGType bgType) const {
    const BGData* data = Find(bgType);
    return data ? data->UIBotTabColor : kMissingColor;
}

engine::Color BGManager::GetUIBotTabSelectedColor(::BGType bgType) const {
    const BGData* data = Find(bgType);
    return data ? data->UIBotTabSelectedColor : kMissingColor;
}

bool BGManager::HasArt(::BGType bgType) const {
    const BGData* data = Find(bgType);
    const auto index = static_cast<size_t>(static_cast<int32_t>(bgType));
    if (!data || !data->UIImage || static_cast<int32_t>(bgType) < 0 || index >= m_bgObjects.size() ||
        m_bgObjects[index].empty())
        return false;
    // With an error_code, exists() reports a file system failure as false instead of throwing.
    std::error_code error;
    return std::filesystem::exists(engine::Assets::Path(m_bgObjects[index]), error);
}

static const bool kRegistered = engine::RegisterComponent<BGManager>("BGManager", [](auto& t) {
    t.Field("m_bgObjects", &BGManager::m_bgObjects).Field("m_bgDatas", &BGManager::m_bgDatas);
});
