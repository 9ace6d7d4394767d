/*
 * Loads one skin's fruit templates and sprite atlas, and makes fruits from them. Load indexes the
 * configured skins, then LoadComplete picks the player's skin and OnLoadSpriteAndTemplate fills
 * m_templateDictionary and m_loadedSpriteAtlas. Generate and CheckTemplates read that dictionary,
 * and the sprite getters without an atlas argument read that atlas, so they follow whichever skin
 * was loaded last. GetShopImage and HasArt work from the configured list alone and need no skin
 * loaded.
 */
#include "content/SkinManager.hpp"

#include <spdlog/spdlog.h>

#include <filesystem>

#include "app/base/FindManager.hpp"
#include "content/SizeMark.hpp"
#include "content/SpriteManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Template.hpp"
#include "engine/physics2d/Rigidbody2D.hpp"
#include "engine/physics3d/Rigidbody.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"

namespace {

std::string TwoDigits(int value) {
    // Pads to at least two digits, so 3 becomes "03" and 10 stays "10"; the buffer has room for
    // any int.
    char text[16];
    std::snprintf(text, sizeof text, "%02d", value);
    return text;
}

int Index(::StepType stepType) {
    return static_cast<int>(stepType);
}

}  // namespace

// SkinType is required and at() throws without it. A missing FolderName becomes an empty string,
// which HasArt treats as a skin without art.
void from_json(const nlohmann::json& j, SkinManager::SkinData& data) {
    engine::detail::ReadValue(j.at("SkinType"), data.SkinType);
    data.FolderName = j.value("FolderName", std::string());
    if (auto it = j.find("ShopSkinImage"); it != j.end()) it->get_to(data.ShopSkinImage);
}

void SkinManager::Load(std::function<void()> complete) {
    m_skinDictionary.clear();
    for (const SkinData& data : m_skinDatas)
        if (!m_skinDictionary.emplace(data.SkinType, data).second)
            spdlog::error("SkinManager: the skin {} is configured twice; the first entry counts",
                          engine::EnumName(data.SkinType));
    complete();
}

void SkinManager::LoadComplete() {
    UserDataManager* users = FindManager<UserDataManager>();
    // Without player data the Fruit skin is loaded.
    OnLoadSpriteAndTemplate(users ? users->GetSkinType() : ::SkinType::Fruit);
}

std::string SkinManager::TemplatePath(const std::string& folderName, ::StepType stepType) {
    return "templates/fruit/" + folderName + "/" + engine::EnumName(stepType) + ".json";
}

bool SkinManager::OnLoadSpriteAndTemplate(::SkinType skinType) {
    // Lets a skin be loaded before Load has run, by building the dictionary here with an empty
    // callback.
    if (m_skinDictionary.empty() && !m_skinDatas.empty()) Load([] {});
    auto found = m_skinDictionary.find(skinType);
    if (found == m_skinDictionary.end()) {
        spdlog::error("SkinManager: the skin {} is not configured", engine::EnumName(skinType));
        // Returns before anything is replaced, so an unknown skin leaves the loaded templates and
        // atlas as they were.
        return false;
    }
    const SkinData& data = found->second;
    // Holds the old atlas through the reload so that it can be compared with the new one below.
    // The member is null until LoadAtlas has answered.
    std::shared_ptr<engine::SpriteAtlas> previous = std::move(m_loadedSpriteAtlas);
    m_templateDictionary.clear();
    // Runs from 0 up to and including Step_1024, so it relies on the enum values being consecutive
    // from 0.
    for (int i = 0; i <= Index(::StepType::Step_1024); ++i) {
        const auto stepType = static_cast<::StepType>(i);
        const std::string path = TemplatePath(data.FolderName, stepType);
        std::string error;
        if (!engine::TemplateLibrary::Get().Load(path, &error)) spdlog::error("SkinManager: {}", error);
        // The path is recorded even when loading failed; the fault then shows up again in the
        // check below.
        m_templateDictionary[stepType] = path;
    }
    // Checked as loaded, so a broken fruit is in the log from the start; Play refuses it again.
    if (std::string reason; !CheckTemplates(&reason)) spdlog::error("SkinManager: {}", reason);
    m_loadedSpriteAtlas = LoadAtlas(skinType);
    // Set even if the atlas came back null, so it tells which skin was asked for last, not that
    // its art is present.
    m_loadedSkin = skinType;
    // The old atlas goes once this frame has been drawn; choosing the same skin again keeps it.
    if (previous && previous != m_loadedSpriteAtlas) {
        // The manager takes over the old atlas when there is one; otherwise it is unloaded by name
        // at once.
        if (SpriteManager* sprites = FindManager<SpriteManager>())
            sprites->UnloadAtlas(previous);
        else
            engine::SpriteAtlas::Unload(previous->name());
    }
    // True means the skin is configured and was made current. Template faults are only logged, so
    // callers that need sound templates ask CheckTemplates.
    return true;
}

std::shared_ptr<engine::SpriteAtlas> SkinManager::LoadAtlas(::SkinType skinType) {
    auto found = m_skinDictionary.find(skinType);
    if (found == m_skinDictionary.end()) return nullptr;
    return engine::SpriteAtlas::Load("Atlas/" + found->second.FolderName);
}

ObjectStep* SkinManager::Generate(::StepType stepType) {
    auto found = m_templateDictionary.find(stepType);
    if (found == m_templateDictionary.end()) {
        spdlog::error("SkinManager: no fruit template of size {} is loaded", engine::EnumName(stepType));
        return nullptr;
    }
    // The new fruit becomes a child of this manager's object.
    engine::GameObject* go = engine::TemplateLibrary::Get().Instantiate(found->second, &transform());
    if (!go) return nullptr;
    auto* fruit = go->GetComponent<ObjectStep>();
    if (!fruit) {
        spdlog::error("SkinManager: {} has no ObjectStep", found->second);
        // An object without ObjectStep is of no use to the caller, so it is removed again before
        // null is returned.
        engine::DestroyImmediate(go);
        return nullptr;
    }
    // Done for each fruit whatever the player's setting, because the mark decides its own
    // visibility.
    SizeMark::Attach(*fruit);
    return fruit;
}

// Stops at the first size that fails, so reason describes a single fault. reason may be null where
// it is written here.
bool SkinManager::CheckTemplates(std::string* reason) const {
    for (int i = 0; i <= Index(::StepType::Step_1024); ++i) {
        const auto stepType = static_cast<::StepType>(i);
        auto found = m_templateDictionary.find(stepType);
        if (found == m_templateDictionary.end()) {
            if (reason) *reason = "no fruit template of size " + engine::EnumName(stepType) + " is loaded";
            return false;
        }
        // Returns the fault as text, with an empty string for a pass. The checks are ordered so
        // that fruit is known to be non-null before its size is read.
        const auto inspect = [stepType](engine::GameObject& root) -> std::string {
            auto* fruit = root.GetComponent<ObjectStep>();
            if (!fruit) return "the root has no ObjectStep";
            if (fruit->StepType() != stepType)
                return "the fruit is of size " + engine::EnumName(fruit->StepType()) + ", not " +
                       engine::EnumName(stepType);
            // Either a 2D or a 3D body is enough, and it may sit on a child of the root.
            if (!root.GetComponentInChildren<engine::Rigidbody2D>(true) &&
                !root.GetComponentInChildren<engine::Rigidbody>(true))
                return "the fruit has no rigid body";
            return {};
        };
        if (!engine::TemplateLibrary::Get().Validate(found->second, reason, inspect)) return false;
    }
    return true;
}

// The sprite name is built from the zero-based index, so index 3 asks for body_03. A null atlas
// answers null.
engine::SpritePtr SkinManager::GetDefaultBody(const engine::SpriteAtlas* atlas, ::StepType stepType) {
    return atlas ? atlas->GetSprite("body_" + TwoDigits(Index(stepType))) : nullptr;
}
engine::SpritePtr SkinManager::GetDefaultFace(const engine::SpriteAtlas* atlas, ::StepType stepType,
                                              int faceNo) {
    // Index 3 with face number 1 asks for face_03_normal01; the bad and good faces below carry no
    // number.
    return atlas ? atlas->GetSprite("face_" + TwoDigits(Index(stepType)) + "_normal" + TwoDigits(faceNo))
                 : nullptr;
}
engine::SpritePtr SkinManager::GetBadFace(const engine::SpriteAtlas* atlas, ::StepType stepType) {
    return atlas ? atlas->GetSprite("face_" + TwoDigits(Index(stepType)) + "_bad") : nullptr;
}
engine::SpritePtr SkinManager::GetGoodFace(const engine::SpriteAtlas* atlas, ::StepType stepType) {
    return atlas ? atlas->GetSprite("face_" + TwoDigits(Index(stepType)) + "_good") : nullptr;
}

engine::SpritePtr SkinManager::GetDefaultBody(::StepType stepType) const {
    // Passes null when no atlas is loaded, which the static overload turns into a null sprite.
    return GetDefaultBody(m_loadedSpriteAtlas.get(), stepType);
}
engine::SpritePtr SkinManager::GetDefaultFace(::StepType stepType, int faceNo) const {
    return GetDefaultFace(m_loadedSpriteAtlas.get(), stepType, faceNo);
}
engine::SpritePtr SkinManager::GetBadFace(::StepType stepType) const {
    return GetBadFace(m_loadedSpriteAtlas.get(), stepType);
}
engine::SpritePtr SkinManager::GetGoodFace(::StepType stepType) const {
    return GetGoodFace(m_loadedSpriteAtlas.get(), stepType);
}

engine::SpritePtr SkinManager::GetShopImage(::SkinType skinType) const {
    // Searches the list rather than the dictionary, so it works before Load. The first match wins,
    // in line with the dictionary.
    for (const SkinData& data : m_skinDatas)
        if (data.SkinType == skinType) return data.ShopSkinImage;
    return nullptr;
}

bool SkinManager::HasArt(::SkinType skinType) const {
    for (const SkinData& data : m_skinDatas) {
        if (data.SkinType != skinType) continue;
        // The first entry of a skin decides; a later duplicate with complete art is not
        // considered.
        if (!data.ShopSkinImage || data.FolderName.empty()) return false;
        std::error_code error;
        // Tests only the Step_0001 template and the atlas folder, so true does not promise the
        // other sizes. With an error_code, a file system failure reads as false rather than
        // throwing.
        return std::filesystem::exists(
                   engine::Assets::Path(TemplatePath(data.FolderName, ::StepType::Step_0001)), error) &&
               std::filesystem::is_directory(engine::Assets::Path("art/Atlas/" + data.FolderName), error);
    }
    return false;
}

// Only the configured list is a scene setting; the dictionaries and the atlas are built from it at
// run time.
static const bool kRegistered = engine::RegisterComponent<SkinManager>(
    "SkinManager", [](auto& t) { t.Field("m_skinDatas", &SkinManager::m_skinDatas); });
