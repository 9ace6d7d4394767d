/*
 * Checks how LocalizeManager answers requests for texts and how it passes the chosen language to
 * the text elements registered with it. A test sets the system language first, loads the table if
 * it needs texts, and then calls LoadLanguage, which makes the manager pick its language. FakeText
 * records each language it is handed, so the tests can tell a missing update from a doubled one.
 * The captured log shows whether a missing text is reported once and not on every request.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/base/DataManager.hpp"
#include "content/LocalizeManager.hpp"
#include "content/TableLanguage.hpp"
#include "support/LogCapture.hpp"
#include "support/TestServices.hpp"

namespace {

// Stands in for the interface's localised text element.
struct FakeText : ILocalizedText {
    std::vector<LanguageType> calls;
    // Runs after the call has been recorded, so a hook can read from calls.size() which update it
    // is in.
    std::function<void()> onSet;
    void SetLanguage(LanguageType language) override {
        calls.push_back(language);
        if (onSet) onSet();
    }
};

struct LocalizeFixture : ::testing::Test {
    testbed::LogCapture logs;
    testbed::Services services;
    engine::Runtime runtime;
    engine::GameObject* root = engine::GameObject::Create("Content");
    LocalizeManager* localize = root->AddComponent<LocalizeManager>();

    // Loads the authored tables the way start-up does.
    void LoadTables() {
        auto* data = engine::GameObject::Create("GameManager")->AddComponent<DataManager>();
        data->m_tableAssets = {{"TableLanguage", "tables/TableLanguage.json"}};
        data->Load([] {});
    }
    // The flag is a local captured by reference, and the check follows at once, so Load has to
    // call back before it returns.
    void LoadLanguage() {
        bool completed = false;
        localize->Load([&] { completed = true; });
        ASSERT_TRUE(completed);
    }
    // Counts the log lines that report this identifier. The quotes are part of the search, so
    // 'UI_A' does not match a line about 'UI_AB', and an empty id looks for ''. Each comparison
    // adds 0 or 1.
    int MissingLines(const std::string& id) const {
        int n = 0;
        for (auto& l : logs.Lines()) n += l.text.find("no text for '" + id + "'") != std::string::npos;
        return n;
    }
};

TEST_F(LocalizeFixture, TextsComeFromTheEnglishColumnWhateverTheLanguage) {
    services.appInfo.language = platform::SystemLanguage::Korean;
    LoadTables();
    LoadLanguage();
    // The language chosen is Korean, yet the texts below are the English ones: the choice does not
    // affect GetLanguage.
    EXPECT_EQ(localize->CurrentLanguage, LanguageType::KOR);
    EXPECT_EQ(localize->GetLanguage("UI_Loading"), "Loading");
    // An identifier that stands only in the Noti sheet.
    EXPECT_EQ(localize->GetLanguage("Noti_Refill_Title"), "Hearts are full!");
}

TEST_F(LocalizeFixture, MissingTextAnswersEmptyAndIsLoggedOnce) {
    LoadTables();
    LoadLanguage();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(localize->GetLanguage("UI_NoSuchText"), "");
    EXPECT_EQ(MissingLines("UI_NoSuchText"), 1);
    EXPECT_EQ(localize->GetLanguage(""), "");
    // The empty identifier is treated like any other unknown one and gets its own log line.
    EXPECT_EQ(MissingLines(""), 1);
    // A known text logs nothing.
    const size_t before = logs.Lines().size();
    EXPECT_EQ(localize->GetLanguage("UI_Loading"), "Loading");
    EXPECT_EQ(logs.Lines().size(), before);
}

TEST_F(LocalizeFixture, WithoutTheLanguageTableEveryTextIsEmpty) {
    LoadLanguage();  // no DataManager in the scene
    EXPECT_EQ(localize->GetLanguage("UI_Loading"), "");
    // Asked twice so that the count below proves the single report also holds when there is no
    // table at all.
    EXPECT_EQ(localize->GetLanguage("UI_Loading"), "");
    EXPECT_EQ(MissingLines("UI_Loading"), 1);
    EXPECT_TRUE(logs.Contains("no language table"));
}

TEST_F(LocalizeFixture, ItemsGetTheLanguageWhenLoadedOrAtOnceWhenAddedLater) {
    services.appInfo.language = platform::SystemLanguage::Japanese;
    FakeText early, late;
    EXPECT_TRUE(localize->AddItem(&early));
    EXPECT_TRUE(localize->AddItem(&early));  // a second registration is ignored
    EXPECT_FALSE(localize->AddItem(nullptr));
    EXPECT_TRUE(early.calls.empty());  // no language chosen yet
    LoadLanguage();
    // Exactly one entry, although the element was registered twice.
    EXPECT_EQ(early.calls, std::vector<LanguageType>{LanguageType::JP});
    localize->AddItem(&late);
    EXPECT_EQ(late.calls, std::vector<LanguageType>{LanguageType::JP});
    // Loading again changes nothing and re-applies nothing.
    LoadLanguage();
    EXPECT_EQ(early.calls.size(), 1u);
    localize->RemoveItem(&early);
    // Applies the language again to what is still registered: late rises to two calls, while the
    // removed early stays at one.
    localize->SetLanguage();
    EXPECT_EQ(early.calls.size(), 1u);
    EXPECT_EQ(late.calls.size(), 2u);
}

TEST_F(LocalizeFixture, TextsAddedOrRemovedWhileTheLanguageIsAppliedAreSafe) {
    // The first text's update destroys the second and creates a third, as a screen rebuild would.
    FakeText first, second, third;
    first.onSet = [&] {
        // Limits the change to the first update; without this, each later update of first would
        // add and remove again.
        if (first.calls.size() == 1) {
            localize->RemoveItem(&second);
            localize->AddItem(&third);
        }
    };
    localize->AddItem(&first);
    localize->AddItem(&second);
    LoadLanguage();
    EXPECT_EQ(first.calls.size(), 1u);
    // second was registered when the update began, so an empty record shows that a removal takes
    // effect in the middle of the pass.
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(third.calls.size(), 1u);  // brought up to date when added, not twice
    EXPECT_EQ(localize->itemList(), (std::vector<ILocalizedText*>{&first, &third}));
}

}  // namespace
