/*
 * Checks how localised texts get their font, style and words from the chosen language, with a
 * small font list and the real language table in place of a whole scene. SetUp builds the
 * managers, MakeText makes a text the way a template would, and LoadLanguage sets the device
 * language and has LocalizeManager apply it. Texts are made both before and after that call, since
 * either order must leave them with the language's font. The other tests cover lookups that find
 * nothing, a doubled language and the installed fonts.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/base/DataManager.hpp"
#include "content/LocalizeItem.hpp"
#include "content/LocalizeManager.hpp"
#include "content/TextFontManager.hpp"
#include "engine/ui/Font.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Text.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

using engine::ui::Text;
using engine::ui::TextStyle;

struct LocalizeItemFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    engine::Runtime rt;
    LocalizeManager* localize = nullptr;
    TextFontManager* fonts = nullptr;

    void SetUp() override {
        auto* data = engine::GameObject::Create("GameManager")->AddComponent<DataManager>();
        // Only the language table is listed, as the words are all these tests need from the data.
        // It is loaded before a language is chosen, so the lookups have their rows.
        data->m_tableAssets = {{"TableLanguage", "tables/TableLanguage.json"}};
        data->Load([] {});
        auto* content = engine::GameObject::Create("Content");
        localize = content->AddComponent<LocalizeManager>();
        // The font list below is set by hand before any language is loaded. It writes styles by
        // name for ENG and JP and by number for KOR, so both forms are read.
        fonts = content->AddComponent<TextFontManager>();
        // English has no shadowed style, so a shadowed text is "unknown" and takes style 0 elsewhere.
        fonts->fontList = nlohmann::json::parse(R"([
          {"language": "ENG", "font": "DejaVu Sans",
           "material": [{"name": "Plain", "style": "Plain"}, {"name": "Outlined", "style": "Outlined"}]},
          {"language": "KOR", "font": "NanumGothic",
           "material": [{"name": "Plain", "style": 0}, {"name": "Outlined", "style": 1}]},
          {"language": "JP", "font": "IPAGothic",
           "material": [{"name": "Plain", "style": "Plain"}, {"name": "Outlined", "style": "Outlined"}]}])")
                              .get<std::vector<TextFontInfo>>();
    }
    // A template-made text: DejaVu Sans in the given style, with a localised identifier.
    Text* MakeText(const std::string& name, TextStyle style, const std::string& wordCode) {
        auto* go = engine::GameObject::Create(name);
        go->SetActive(false);  // fields first, then wake, as a template does
        go->AddComponent<engine::ui::RectTransform>();
        auto* text = go->AddComponent<Text>();
        text->SetText("template text");
        text->SetStyleIndex(static_cast<int>(style));
        // The item must have its identifier before it wakes: on an active object it would wake
        // inside AddComponent, with m_wordCode still empty.
        go->AddComponent<LocalizeItem>()->m_wordCode = wordCode;
        go->SetActive(true);
        return text;
    }
    void LoadLanguage(platform::SystemLanguage language) {
        // Load reads the device language, so it has to be set first. Texts that already exist are
        // updated by the Load call itself.
        services.appInfo.language = language;
        localize->Load([] {});
    }
};

struct FontSetCase {
    platform::SystemLanguage device;
    const char* font;
    // The styles expected after the language is applied, for a text that started outlined and for
    // one that started shadowed.
    TextStyle outlinedBecomes, shadowedBecomes;
};

struct FontSetTest : LocalizeItemFixture, ::testing::WithParamInterface<FontSetCase> {};

TEST_P(FontSetTest, TheLanguagePicksTheFontSetAndKeepsTheStyleByIndex) {
    const FontSetCase& c = GetParam();
    Text* outlined = MakeText("Title", TextStyle::Outlined, "UI_Common_Notice");
    Text* shadowed = MakeText("Message", TextStyle::Shadowed, "UI_Popup_Alert_NotEnoughGold");
    // With an empty identifier the item still takes the language's font and style, but the words
    // stay as the template wrote them.
    Text* fontOnly = MakeText("Score", TextStyle::Plain, "");
    EXPECT_EQ(outlined->font(), "DejaVu Sans");  // nothing is applied before the language is chosen
    EXPECT_EQ(outlined->text(), "template text");
    LoadLanguage(c.device);
    for (Text* t : {outlined, shadowed, fontOnly}) EXPECT_EQ(t->font(), c.font) << t->gameObject().name;
    // The style is carried over by its position in the English set. Outlined is at 1 there, so a
    // Korean text takes entry 1 of the Korean set; Shadowed is not found, which gives position 0
    // and so Plain.
    EXPECT_EQ(outlined->styleIndex(), static_cast<int>(c.outlinedBecomes));
    EXPECT_EQ(shadowed->styleIndex(), static_cast<int>(c.shadowedBecomes));
    EXPECT_EQ(fontOnly->styleIndex(), 0);
    // The words always come from the English column.
    EXPECT_EQ(outlined->text(), "Notice");
    EXPECT_EQ(shadowed->text(), "Not enough coins!");
    EXPECT_EQ(fontOnly->text(), "template text");
}

// English texts already show the English font, so they keep whatever style they have; elsewhere the
// shadowed text, whose style the English set lacks, takes style 0.
INSTANTIATE_TEST_SUITE_P(Devices, FontSetTest,
                         ::testing::Values(FontSetCase{platform::SystemLanguage::English, "DejaVu Sans",
                                                       TextStyle::Outlined, TextStyle::Shadowed},
                                           FontSetCase{platform::SystemLanguage::Korean, "NanumGothic",
                                                       TextStyle::Outlined, TextStyle::Plain},
                                           FontSetCase{platform::SystemLanguage::Japanese, "IPAGothic",
                                                       TextStyle::Outlined, TextStyle::Plain},
                                           FontSetCase{platform::SystemLanguage::Other, "DejaVu Sans",
                                                       TextStyle::Outlined, TextStyle::Shadowed}));

TEST_F(LocalizeItemFixture, ATextCreatedLaterGetsTheCurrentFontAtOnce) {
    LoadLanguage(platform::SystemLanguage::Korean);
    Text* later = MakeText("PopupTitle", TextStyle::Outlined, "UI_Common_OK");
    EXPECT_EQ(later->font(), "NanumGothic");
    EXPECT_EQ(later->styleIndex(), static_cast<int>(TextStyle::Outlined));
    EXPECT_EQ(later->text(), "OK");
    // Destroyed, it leaves the manager's list.
    const size_t before = localize->itemList().size();
    // Destroyed at once and not at the end of a frame, so the list can be checked on the next line
    // without a tick.
    engine::DestroyImmediate(&later->gameObject());
    EXPECT_EQ(localize->itemList().size(), before - 1);
    localize->SetLanguage();  // would touch the dead text if it were still listed
}

TEST_F(LocalizeItemFixture, AnIdentifierWithoutARowKeepsTheTemplateText) {
    LoadLanguage(platform::SystemLanguage::English);
    Text* t = MakeText("Broken", TextStyle::Plain, "UI_NoSuchRow");
    EXPECT_EQ(t->text(), "template text");
    // The warning names both the identifier and the object, so a missing row can be traced to its
    // text.
    EXPECT_TRUE(logs.Contains("no text for 'UI_NoSuchRow' // Broken"));
    // A missing row answers with an empty string; the item must not write that over the template's
    // words.
    EXPECT_EQ(localize->GetLanguage("UI_NoSuchRow"), "");
}

TEST_F(LocalizeItemFixture, FontSetLookupsAnswerNoneRatherThanFail) {
    // Positions come from the English set: Plain is 0 and Outlined is 1. An unknown or empty name
    // also gives 0, so a result of 0 doesn't prove that the name was found.
    EXPECT_EQ(fonts->GetFontMaterialIndex("Outlined"), 1);
    EXPECT_EQ(fonts->GetFontMaterialIndex("Shadowed"), 0);
    EXPECT_EQ(fonts->GetFontMaterialIndex(""), 0);
    // The Korean set has two entries, 0 and 1, so 2 is the first position past its end.
    EXPECT_EQ(fonts->GetFontMaterial(LanguageType::KOR, 2), nullptr);
    EXPECT_EQ(fonts->GetFontMaterial(LanguageType::KOR, -1), nullptr);
    EXPECT_EQ(fonts->GetFontMaterial(LanguageType::NONE, 0), nullptr);
    EXPECT_EQ(fonts->GetFontInfo(LanguageType::NONE), nullptr);
    // An assertion and not an expectation, because the next line dereferences the pointer.
    ASSERT_NE(fonts->GetFontInfo(LanguageType::JP), nullptr);
    EXPECT_EQ(*fonts->GetFontInfo(LanguageType::JP), "IPAGothic");
    fonts->AddCharacter(LanguageType::KOR, "불러오는 중");  // prepares glyphs; must not fail
    fonts->AddCharacter(LanguageType::NONE, "x");
}

TEST_F(LocalizeItemFixture, ALanguageListedTwiceKeepsItsFirstSet) {
    // A second manager on its own object, so the fixture's font list stays as it is.
    auto* other = engine::GameObject::Create("Other")->AddComponent<TextFontManager>();
    other->fontList = {{LanguageType::KOR, "NanumGothic", {}}, {LanguageType::KOR, "IPAGothic", {}}};
    EXPECT_EQ(*other->GetFontInfo(LanguageType::KOR), "NanumGothic");
    EXPECT_TRUE(logs.Contains("language KOR has two font sets"));
    EXPECT_EQ(other->GetFontMaterialIndex("Plain"), 0);  // no English set: style 0
}

TEST_F(LocalizeItemFixture, TheAuthoredFontsAreInstalled) {
    // fontconfig answers its default for an unknown family; the three sets must be the real fonts.
    const struct {
        const char* family;
        const char* file;
    } cases[] = {{"DejaVu Sans", "DejaVuSans"}, {"NanumGothic", "NanumGothic"}, {"IPAGothic", "gothic"}};
    for (auto c : cases) {
        const std::string file = engine::ui::FontLibrary::Get().ResolveFamily(c.family);
        // Only a part of the path is compared, since the folders differ between machines. The
        // search minds upper and lower case: "gothic" is not found in "NanumGothic", so that font
        // can't pass for the Japanese one by its file name.
        EXPECT_NE(file.find(c.file), std::string::npos) << c.family << " -> " << file;
    }
}

}  // namespace
