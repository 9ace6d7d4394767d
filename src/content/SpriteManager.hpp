// SpriteManager: the icons of items, coins and flags, and loading and releasing sprite atlases.
//
// Atlases are addressed as Atlas/<name>. Flags are sprites of the WorldFlagsAtlas named by the
// lower-case country code, with "etc" standing in for a missing or unknown one. Icon lookups outside
// their arrays answer none. Releasing an atlas waits for the end of the frame (it may still be drawn
// in it), forgets it, and at the end of the next frame drops every asset nothing uses any more.
#pragma once

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/base/GameTypes.hpp"
#include "app/base/SceneSingleton.hpp"
#include "content/TablePrice.hpp"
#include "engine/render/Sprite.hpp"

class SpriteManager : public SceneSingleton<SpriteManager> {
public:
    static constexpr const char* kFlagAtlasName = "WorldFlagsAtlas";
    static constexpr const char* kNoFlag = "etc";

    std::vector<engine::SpritePtr> m_itemSprites;       // scene setting, by ItemType
    std::vector<engine::SpritePtr> m_goldSprites;       // scene setting, growing; 0 is FreeCoin's
    std::vector<engine::SpritePtr> m_dailyGoldSprites;  // scene setting, Gold_01 to Gold_03
    std::vector<engine::SpritePtr> m_flagSprites;       // scene setting, race opponents' flags
    std::shared_ptr<engine::SpriteAtlas> m_flagAtlas;

    void LoadComplete() override;

    engine::SpritePtr GetSprite(ItemType itemType) const;
    engine::SpritePtr GetSprite(ShopItemType itemType) const;
    engine::SpritePtr GetSprite(RewardType rewardType) const;
    engine::SpritePtr GetRandomFlagSprite();
    engine::SpritePtr GetFlagSprite(const std::string& name);

    std::shared_ptr<engine::SpriteAtlas> LoadAtlas(const std::string& name);
    // Calls back on a later frame with the atlas, or none when it cannot be loaded.
    void LoadAtlasAsync(const std::string& name,
                        std::function<void(std::shared_ptr<engine::SpriteAtlas>)> loadCallback);
    void UnloadAtlas(const std::shared_ptr<engine::SpriteAtlas>& spriteAtlas);

    void SetRandomSeed(uint32_t seed) { m_random.seed(seed); }

private:
    static engine::SpritePtr At(const std::vector<engine::SpritePtr>& list, int index);
    engine::Routine LoadLater(std::string name,
                              std::function<void(std::shared_ptr<engine::SpriteAtlas>)> callback);
    engine::Routine UnloadLater(std::string name);
    std::mt19937 m_random{std::random_device{}()};
};
