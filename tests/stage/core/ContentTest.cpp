// The look managers as the start scene configures them: asset addressing and fallbacks.
#include "StageKit.hpp"

using namespace stagekit;

namespace {

struct Looks : StageKit {};

// Turns a missing sprite into text, so the tables below can expect "no sprite" like any other
// result and a failure prints both names.
std::string NameOf(const SpritePtr& s) {
    return s ? s->path() : "<none>";
}

// Codes match whatever their case. An empty or unknown code gives the globe, and so does one
// holding a path: "../Fruit/body_00" must not reach a sprite of another atlas.
TEST_F(Looks, FlagsFallBackToTheGlobe) {
    const std::pair<const char*, const char*> cases[] = {
        {"KR", "WorldFlagsAtlas/kr"},  {"kr", "WorldFlagsAtlas/kr"},
        {"Us", "WorldFlagsAtlas/us"},  {"", "WorldFlagsAtlas/etc"},
        {"zz", "WorldFlagsAtlas/etc"}, {"../Fruit/body_00", "WorldFlagsAtlas/etc"},
    };
    for (auto [code, want] : cases) EXPECT_EQ(NameOf(sprites->GetFlagSprite(code)), want) << code;
    sprites->SetRandomSeed(3);
    // The draw is random, so only the presence of a sprite is checked, over twenty draws.
    for (int i = 0; i < 20; ++i) EXPECT_TRUE(sprites->GetRandomFlagSprite());
}

// GetSprite is overloaded on the enum type, so the same name can be asked for as a reward, an item
// or a shop good. Kinds without an icon give a null sprite, which callers must expect.
TEST_F(Looks, IconsByItemShopGoodAndReward) {
    // The coin number does not follow from the enumerator: Gold_04 maps to coin_06. The icon name
    // therefore cannot be built from the reward's name.
    const std::pair<RewardType, const char*> rewards[] = {
        {RewardType::Rotate, "IconAtlas/item_rotate"},
        {RewardType::Change, "IconAtlas/item_change"},
        {RewardType::Gold_01, "IconAtlas/coin_01"},
        {RewardType::Gold_03, "IconAtlas/coin_03"},
        {RewardType::Gold_04, "IconAtlas/coin_06"},
        {RewardType::Skin, "<none>"},
        {RewardType::None, "<none>"},
    };
    for (auto [type, want] : rewards) EXPECT_EQ(NameOf(sprites->GetSprite(type)), want) << EnumName(type);
    EXPECT_EQ(NameOf(sprites->GetSprite(ItemType::Burst)), "IconAtlas/item_burst");
    EXPECT_EQ(NameOf(sprites->GetSprite(ItemType::NicknameChange)), "<none>");
    EXPECT_EQ(NameOf(sprites->GetSprite(ShopItemType::FreeCoin)), "IconAtlas/coin_01");
    EXPECT_EQ(NameOf(sprites->GetSprite(ShopItemType::Burst)), "IconAtlas/item_burst");
    EXPECT_EQ(NameOf(sprites->GetSprite(ShopItemType::None)), "<none>");
}

TEST_F(Looks, GeneratorFacesColoursAndStages) {
    // Faces 0 to 2 are normal, drop and bad; an index outside them, such as 7, gives the normal
    // face.
    const std::pair<int, const char*> faces[] = {{0, "BG_Kitchen/generator_face_normal"},
                                                 {1, "BG_Kitchen/generator_face_drop"},
                                                 {2, "BG_Kitchen/generator_face_bad"},
                                                 {7, "BG_Kitchen/generator_face_normal"}};
    for (auto [face, want] : faces)
        EXPECT_EQ(NameOf(backgrounds->GetGeneratorFace(BGType::Kitchen, face)), want);
    // The diver kitchen borrows the Kitchen's generator art, although it has its own background
    // type.
    EXPECT_EQ(NameOf(backgrounds->GetGeneratorBody(BGType::KitchenAds)), "BG_Kitchen/generator_body");
    EXPECT_EQ(backgrounds->GetUIColor(BGType::Kitchen), Color::FromHex("#FFE8C2"));
    EXPECT_EQ(backgrounds->GetUIBotTabColor(BGType::Kitchen), Color::FromHex("#FFF8EC"));
    EXPECT_EQ(backgrounds->GetUIBotTabSelectedColor(BGType::Kitchen), Color::FromHex("#FFA84A"));
    // A background the catalogue does not list: no sprites, yellow colours, no stage.
    const auto unlisted = static_cast<BGType>(42);
    // In 8-bit channels this is 255, 235, 4: 235 / 255 = 0.92156863 and 4 / 255 = 0.015686275. The
    // comparison is on floats, hence the long digits.
    const Color yellow{1, 0.92156863f, 0.015686275f, 1};
    EXPECT_EQ(backgrounds->GetUIColor(unlisted), yellow);
    EXPECT_EQ(backgrounds->GetUIBotTabColor(unlisted), yellow);
    EXPECT_EQ(backgrounds->GetUIBotTabSelectedColor(unlisted), yellow);
    EXPECT_FALSE(backgrounds->GetGeneratorFace(unlisted, 0));
    EXPECT_FALSE(backgrounds->GetUIImage(unlisted));
    // Values on both sides of the list are tried, since the type serves as an index into the stage
    // templates and a negative one is as much out of range as 42.
    EXPECT_FALSE(backgrounds->GenerateStage(static_cast<BGType>(-1)));
    EXPECT_FALSE(backgrounds->GenerateStage(static_cast<BGType>(42)));
    Stage* ads = backgrounds->GenerateStage(BGType::KitchenAds);
    ASSERT_TRUE(ads);
    EXPECT_EQ(ads->BGType(), BGType::KitchenAds) << "the diver kitchen has a stage of its own";
}

TEST_F(Looks, FruitsComeFromTheSkinFolderAndAtlas) {
    EXPECT_EQ(SkinManager::TemplatePath("Fruit", StepType::Step_0004),
              "templates/fruit/Fruit/Step_0004.json");
    // The sizes are numbered 0 to 10 without a gap, so the loop index serves both as the enum
    // value and as the number of the art.
    for (int i = 0; i <= 10; ++i) {
        const auto size = static_cast<StepType>(i);
        SCOPED_TRACE(EnumName(size));
        ObjectStep* f = skins->Generate(size);
        ASSERT_TRUE(f);
        EXPECT_EQ(f->StepType(), size);
        // A new fruit waits under the skin manager; dropping it is what moves it under the stage.
        EXPECT_EQ(f->transform().parent(), &skins->transform());
        char body[32];
        // The number is padded to two digits, so size 3 expects "Fruit/body_03" and size 10
        // "Fruit/body_10".
        std::snprintf(body, sizeof body, "Fruit/body_%02d", i);
        EXPECT_EQ(NameOf(f->m_bodyRenderer->sprite), body);
        EXPECT_EQ(NameOf(skins->GetDefaultBody(size)), body);
        EXPECT_TRUE(skins->GetBadFace(size));
        EXPECT_TRUE(skins->GetGoodFace(size));
        // The border is the template circle's extent, and the circle matches the sphere.
        const float r = f->m_rigidbody3D->GetComponent<SphereCollider>()->radius;
        EXPECT_FLOAT_EQ(f->m_rigidbody2D->GetComponent<CircleCollider2D>()->radius, r);
        // Border holds the left edge in x and the right edge in y, measured from the centre: a
        // radius of 0.5 gives (-0.5, 0.5).
        EXPECT_NEAR(f->Border().x, -r, 1e-4);
        EXPECT_NEAR(f->Border().y, r, 1e-4);
        EXPECT_FALSE(f->m_scaleCollider->enabled());
        // A generated fruit has both a 2D and a 3D body, but neither is the current one yet, so
        // code that needs a current body must not run on it at this stage.
        EXPECT_FALSE(f->m_curRigidbody3D || f->m_curRIgidbody2D);
        EXPECT_EQ(f->gameObject().layer, LayerMask::kObject);
    }
    EXPECT_FALSE(skins->GetDefaultFace(StepType::Step_0001, 2)) << "the Fruit skin has one idle face";
    EXPECT_EQ(NameOf(skins->GetShopImage(SkinType::Fruit)), "ShopAtlas/skin_Fruit");
    // Named skins gain entries as their art lands; a value outside the enumeration never has one.
    const auto unconfigured = static_cast<SkinType>(42);
    EXPECT_FALSE(skins->GetShopImage(unconfigured));
    // The order matters from here on: first the refusal, then a fruit generated from the skin that
    // was loaded before, then the same skin chosen again. Clearing the loaded skin before checking
    // the new one would break the second step.
    EXPECT_FALSE(skins->OnLoadSpriteAndTemplate(unconfigured)) << "only configured skins load";
    EXPECT_TRUE(skins->Generate(StepType::Step_0001)) << "a refused skin leaves the loaded one in use";
    EXPECT_TRUE(skins->OnLoadSpriteAndTemplate(SkinType::Fruit));
    EXPECT_TRUE(skins->GetDefaultBody(StepType::Step_0001)) << "choosing the same skin again keeps its atlas";
}

// The player data's skin hook reaches the manager.
TEST_F(Looks, SelectingASkinGoesThroughThePlayerDataHook) {
    // Checked before the call below, which needs the hook to be set.
    ASSERT_TRUE(PlayerLinks::Get().OnLoadSpriteAndTemplate);
    PlayerLinks::Get().OnLoadSpriteAndTemplate(SkinType::Fruit);
    EXPECT_EQ(skins->LoadedSkinType(), SkinType::Fruit);
    // One template for each of the eleven sizes; loading the skin again through the hook must not
    // add duplicates.
    EXPECT_EQ(skins->m_templateDictionary.size(), 11u);
}

}  // namespace
