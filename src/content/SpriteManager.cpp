/*
 * Answers icon lookups from arrays set in the scene and flag lookups from one shared atlas, and
 * loads or releases atlases by name. Lookups by type turn an enum value into an array index, so
 * the enum numbering and the order of the arrays must stay in step. Asynchronous loads and
 * releases run as routines while this object is active in the hierarchy, and do the same work at
 * once when it is not.
 */
#include "content/SpriteManager.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cctype>

#include "engine/Template.hpp"

void SpriteManager::LoadComplete() {
    m_flagAtlas = LoadAtlas(kFlagAtlasName);
}

engine::SpritePtr SpriteManager::At(const std::vector<engine::SpritePtr>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<size_t>(index)];
}

engine::SpritePtr SpriteManager::GetSprite(ItemType itemType) const {
    return At(m_itemSprites, static_cast<int>(itemType));
}

engine::SpritePtr SpriteManager::GetSprite(ShopItemType itemType) const {
    switch (itemType) {
        case ShopItemType::Rotate:
        case ShopItemType::Burst:
        case ShopItemType::Change:
            // Indexed with the shop type's own number, so these three values must match the ones
            // ItemType uses for the same items.
            return At(m_itemSprites, static_cast<int>(itemType));
        case ShopItemType::FreeCoin:
            return At(m_goldSprites, 0);
        default:
            return nullptr;
    }
}

engine::SpritePtr SpriteManager::GetSprite(RewardType rewardType) const {
    switch (rewardType) {
        case RewardType::Rotate:
        case RewardType::Burst:
        case RewardType::Change:
            return At(m_itemSprites, static_cast<int>(rewardType));
        case RewardType::Gold_01:
        case RewardType::Gold_02:
        case RewardType::Gold_03:
            // Value 4 reads element 0 and value 6 reads element 2.
            return At(m_dailyGoldSprites, static_cast<int>(rewardType) - 4);
        case RewardType::Gold_04:
            return m_goldSprites.empty() ? nullptr : m_goldSprites.back();
        default:
            return nullptr;
    }
}

engine::SpritePtr SpriteManager::GetRandomFlagSprite() {
    if (m_flagSprites.empty()) return nullptr;
    // Both bounds are inclusive; on an empty list size() - 1 would wrap round, hence the return
    // above.
    std::uniform_int_distribution<size_t> pick(0, m_flagSprites.size() - 1);
    return m_flagSprites[pick(m_random)];
}

engine::SpritePtr SpriteManager::GetFlagSprite(const std::string& name) {
    // Tries again when the atlas is not there yet, so a failed first load is not final.
    if (!m_flagAtlas) m_flagAtlas = LoadAtlas(kFlagAtlasName);
    if (!m_flagAtlas) return nullptr;
    engine::SpritePtr sprite;
    if (!name.empty()) {
        std::string lower = name;
        // tolower is undefined for negative char values, so the bytes go through unsigned char.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        // Only plain codes are looked up: a name is never a path into another atlas.
        if (std::all_of(lower.begin(), lower.end(),
                        [](unsigned char c) { return std::isalnum(c) || c == '_'; }))
            sprite = m_flagAtlas->GetSprite(lower);
    }
    // An empty name, a rejected one such as "a/b" and a code without a sprite all end at the
    // kNoFlag sprite.
    return sprite ? sprite : m_flagAtlas->GetSprite(kNoFlag);
}

std::shared_ptr<engine::SpriteAtlas> SpriteManager::LoadAtlas(const std::string& name) {
    return engine::SpriteAtlas::Load("Atlas/" + name);
}

// Both parameters are taken by value: the routine outlives the call that starts it, and references
// could dangle after the first wait.
engine::Routine SpriteManager::LoadLater(std::string name,
                                         std::function<void(std::shared_ptr<engine::SpriteAtlas>)> callback) {
    co_await engine::NextFrame{};
    auto atlas = LoadAtlas(name);
    if (callback) callback(atlas);
}

void SpriteManager::LoadAtlasAsync(const std::string& name,
                                   std::function<void(std::shared_ptr<engine::SpriteAtlas>)> loadCallback) {
    // An inactive object takes the direct path, where the callback runs before this function
    // returns.
    if (gameObject().activeInHierarchy()) {
        StartRoutine(LoadLater(name, std::move(loadCallback)));
        return;
    }
    auto atlas = LoadAtlas(name);
    if (loadCallback) loadCallback(atlas);
}

// Takes the name and not the atlas, since a shared pointer held here would keep the atlas in use
// through the final sweep.
engine::Routine SpriteManager::UnloadLater(std::string name) {
    co_await engine::EndOfFrame{};
    engine::SpriteAtlas::Unload(name);
    co_await engine::NextFrame{};
    co_await engine::EndOfFrame{};
    engine::SpriteAtlas::UnloadUnusedAssets();
}

void SpriteManager::UnloadAtlas(const std::shared_ptr<engine::SpriteAtlas>& spriteAtlas) {
    if (!spriteAtlas) return;
    if (gameObject().activeInHierarchy()) {
        StartRoutine(UnloadLater(spriteAtlas->name()));
        return;
    }
    engine::SpriteAtlas::Unload(spriteAtlas->name());
    engine::SpriteAtlas::UnloadUnusedAssets();
}

static const bool kRegistered = engine::RegisterComponent<SpriteManager>("SpriteManager", [](auto& t) {
    t.Field("m_itemSprites", &SpriteManager::m_itemSprites)
        .Field("m_goldSprites", &SpriteManager::m_goldSprites)
        .Field("m_dailyGoldSprites", &SpriteManager::m_dailyGoldSprites)
        .Field("m_flagSprites", &SpriteManager::m_flagSprites);
});
