// The profile and name-edit popups, opened for real over the lobby: the profile's rows, what a name
// may be, and what a change does (locally, at the leaderboard, on the status bar and the Rank page).
#include <gtest/gtest.h>

#include "RankFixture.hpp"
#include "app/base/FindManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/ui/TextInput.hpp"
#include "player/PlayerLinks.hpp"
#include "ui/UIPopupItem_ProfileInfo.hpp"
#include "ui/UIPopup_EditName.hpp"
#include "ui/UIPopup_Profile.hpp"

namespace ranktest {
namespace {

using Info = UIPopup_Profile::ProfileInfoType;
using Kind = engine::ui::TextInputEvent::Kind;

struct PopupFixture : RankFixture {
    void SetUp() override {
        RankFixture::SetUp();
        // A fatal failure inside a helper returns from that helper alone. The wrapper makes SetUp
        // stop as well, before steps that need the started lobby.
        ASSERT_NO_FATAL_FAILURE(StartWithBoard());
        RealPopups();
        users()->SetUserName(std::string("Chef"));
    }
    // Returns null when the popup did not open, so callers check the result before using it. The
    // check here is an EXPECT because the ASSERT macros cannot be used in a function that returns
    // a value.
    UIPopup_EditName* OpenEditName() {
        EXPECT_TRUE(PopupGateway::Open("UIPopup_EditName"));
        return UIPopup_EditName::GetActive() ? UIPopup_EditName::Instance() : nullptr;
    }
    // Sends one event per byte, which suits ASCII text. A letter of several bytes would arrive in
    // pieces, so such names go through Replace.
    static void Type(UIPopup_EditName* popup, const std::string& text) {
        for (char c : text) popup->m_nameInputField->ProcessEvent({Kind::Text, std::string(1, c)});
    }
    static void Replace(UIPopup_EditName* popup, const std::string& text) {
        popup->m_nameInputField->SetText(text);  // notifies, as typing would
    }
};

TEST_F(PopupFixture, ProfileRowsShowRanksWithSuffixesCountsAndDashesForNothing) {
    // The rows named monthly show the weekly ranks set here, and the rows named weekly show the
    // daily ones: 12 turns up as "12th" under MonthlyWorldLank. Both -1 and 0 stand for no rank
    // and give a dash.
    users()->SetWeeklyWorldRank(12);
    users()->SetDailyWorldRank(-1);
    users()->SetWeeklyNationalRank(1);
    users()->SetDailyNationalRank(0);
    struct Case {
        Info type;
        const char* key;
        const char* value;
    };
    const Case before[] = {
        {Info::MonthlyWorldLank, "UI_Profile_MonthlyWorldLank", "12th"},
        {Info::WeeklyWorldLank, "UI_Profile_WeeklyWorldLank", "-"},
        {Info::MonthlyNationalRank, "UI_Profile_MonthlyNationalRank", "1st"},
        {Info::WeeklyNationalRank, "UI_Profile_WeeklyNationalRank", "-"},
        {Info::BestScore, "UI_Profile_BestScore", "-"},
        {Info::BestScoreDay, "UI_Profile_BestScoreDay", "-"},
        {Info::CumulativeGameSet, "UI_Profile_CumulativeGameSet", "-"},
        {Info::TournamentWins, "", "-"},
        {Info::None, "", "-"},
    };
    for (const Case& c : before) {
        const auto [key, value] = UIPopup_Profile::RowText(c.type, *users());
        EXPECT_EQ(key, c.key) << static_cast<int>(c.type);
        EXPECT_EQ(value, c.value) << static_cast<int>(c.type);
    }
    // A finished game gives a best score and its day (1 January 2019 + the day number).
    users()->AddScore(4321);
    int32_t score = 0, day = 0;
    users()->GetScore(1, score, day);
    const auto [scoreKey, scoreValue] = UIPopup_Profile::RowText(Info::BestScore, *users());
    EXPECT_EQ(scoreValue, "4321");
    // Counting from 1 January 2019 as day 0, 5 March 2024 is day 1890: 1826 days to the start of
    // 2024, then 31, 29 and 4.
    const auto [dayKey, dayValue] = UIPopup_Profile::RowText(Info::BestScoreDay, *users());
    EXPECT_EQ(dayValue, "2024-03-05") << "the fake clock's day, in the fake region's date form";
}

TEST_F(PopupFixture, TheProfileShowsNameFlagCountryAndOneRowPerListedStatistic) {
    users()->SetUserCountryCode(std::string("JP"));
    users()->SetWeeklyWorldRank(22);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Profile"));
    UIPopup_Profile* profile = UIPopup_Profile::Instance();
    EXPECT_EQ(profile->m_nameText->text(), "Chef");
    EXPECT_EQ(profile->m_countryText->text(), "Japan");
    // The country code is stored in capitals, while the flag is looked up in small letters.
    EXPECT_EQ(profile->m_flagImage->sprite(), FindManager<SpriteManager>()->GetFlagSprite("jp"));
    // The expected number comes from the popup's own list, so a statistic added there needs no
    // change here.
    ASSERT_EQ(profile->RowCount(), static_cast<int>(profile->m_profileInfoTypes.size()));
    ASSERT_FALSE(profile->m_profileInfoTypes.empty());
    EXPECT_EQ(profile->m_profileInfoTypes[0], Info::MonthlyWorldLank);
    auto* first = profile->m_uiItemParent->GetChild(0)->gameObject().GetComponent<UIPopupItem_ProfileInfo>();
    EXPECT_EQ(first->m_infoTitleText->text(), "Weekly World Rank");
    EXPECT_EQ(first->m_infoValueText->text(), "22nd");

    // Entering again makes the rows afresh, never twice as many.
    profile->SetActive(true);
    // Counts the actual children, so rows left over from the first entry would be noticed.
    EXPECT_EQ(profile->m_uiItemParent->childCount(), profile->RowCount());

    // Taps the button's place on the screen and does not call its handler, so the popup has to
    // open from a real press.
    Tap(CentreOf(*profile->m_nicknameChangeButton));
    EXPECT_TRUE(UIPopup_EditName::GetActive());
}

TEST_F(PopupFixture, OnlyLettersAndDigitsReachTheFieldAndTheButtonFollowsTheRules) {
    UIPopup_EditName* popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->m_nameInputField->text(), "Chef");
    EXPECT_FALSE(popup->IsChangeEnabled()) << "the current name is no change";
    EXPECT_TRUE(popup->m_freeChange->activeSelf());

    // Emptied first, because typing adds to the text already there. The underscore and the space
    // are dropped on the way in, which leaves "Abcd9".
    Replace(popup, "");
    Type(popup, "Ab_c d9");
    EXPECT_EQ(popup->m_nameInputField->text(), "Abcd9");
    EXPECT_TRUE(popup->IsChangeEnabled());

    struct Case {
        const char* typed;
        bool enabled;
    };
    // The limits are tried from both sides: one letter is refused and two pass, twelve pass and
    // thirteen are refused. The current name is refused as no change. Letters beyond ASCII are not
    // all treated alike: the Korean name fails and "Zoë99" passes.
    const Case cases[] = {{"A", false},           {"", false},
                          {"Chef", false},        {"AB", true},
                          {"Abcdefghijkl", true}, {"Abcdefghijklm", false},
                          {"한글이름", false},    {"Zoë99", true}};
    for (const Case& c : cases) {
        Replace(popup, c.typed);
        EXPECT_EQ(popup->IsChangeEnabled(), c.enabled) << c.typed;
        // The cover for the disabled state must be the exact opposite of the button's state.
        EXPECT_EQ(popup->m_editDisable->activeSelf(), !c.enabled) << c.typed;
    }
}

TEST_F(PopupFixture, NamesThatMayNotBeUsedChangeNothingAndKeepThePopupOpen) {
    UIPopup_EditName* popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    for (const char* bad : {"", "A", "Chef", "Abcdefghijklm"}) {
        Replace(popup, bad);
        // Called directly, past the disabled button, so the handler itself has to refuse the name.
        // A refusal must not use up the free change either.
        popup->OnClick_Change();
        ASSERT_TRUE(UIPopup_EditName::GetActive()) << bad;
        EXPECT_EQ(users()->GetUserName().value_or(""), "Chef") << bad;
        EXPECT_TRUE(users()->GetFreeEditName()) << bad;
    }
    EXPECT_TRUE(board->renames.empty());
}

TEST_F(PopupFixture, AChangeStoresSendsAndRefreshesEverythingThatShowsTheName) {
    int rankRefreshed = 0;
    // Puts a counter in place of the Rank page's redraw, so the test can tell when the redraw is
    // asked for.
    PlayerLinks::Get().RankSetContent = [&] { ++rankRefreshed; };
    // The profile stays open beneath the edit popup, so its name text can be checked after the
    // change.
    ASSERT_TRUE(PopupGateway::Open("UIPopup_Profile"));
    UIPopup_EditName* popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    Replace(popup, "Abcdefghijkl");
    popup->OnClick_Change();

    EXPECT_FALSE(UIPopup_EditName::GetActive());
    EXPECT_EQ(users()->GetUserName().value_or(""), "Abcdefghijkl");
    EXPECT_FALSE(users()->GetFreeEditName()) << "the free change is used up";
    ASSERT_EQ(board->renames.size(), 1u);
    EXPECT_EQ(board->renames[0], "Abcdefghijkl");
    EXPECT_EQ(status()->m_nameText->text(), "Abcdefghijkl");
    EXPECT_EQ(UIPopup_Profile::Instance()->m_nameText->text(), "Abcdefghijkl");
    EXPECT_EQ(rankRefreshed, 0) << "the Rank page waits for the service";

    // The service refuses (0): the name stays on this device and the Rank page redraws all the same.
    board->renameReplies[0](0);
    EXPECT_EQ(rankRefreshed, 1);
    EXPECT_EQ(users()->GetUserName().value_or(""), "Abcdefghijkl");

    // The next change is not free, and goes through the same way.
    popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->m_freeChange->activeSelf());
    Replace(popup, "Second2");
    popup->OnClick_Change();
    EXPECT_EQ(users()->GetUserName().value_or(""), "Second2");
    // The second rename is sent as well, and the new name counts here before any reply to it.
    EXPECT_EQ(board->renames.size(), 2u);
}

TEST_F(PopupFixture, ReturnConfirmsAndEscapeCancels) {
    UIPopup_EditName* popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->m_nameInputField->isFocused()) << "the field takes the keyboard at once";
    Replace(popup, "Escaped");
    // The back key must report that it was handled, close the popup and drop the typed text.
    EXPECT_TRUE(UIPopupManager::Instance()->OnBackKey());
    EXPECT_FALSE(UIPopup_EditName::GetActive());
    EXPECT_EQ(users()->GetUserName().value_or(""), "Chef");

    popup = OpenEditName();
    ASSERT_NE(popup, nullptr);
    Replace(popup, "Returned");
    // Submitting from the field has to do what the change button does: store the name and close
    // the popup.
    popup->m_nameInputField->ProcessEvent({Kind::Submit, {}});
    EXPECT_FALSE(UIPopup_EditName::GetActive());
    EXPECT_EQ(users()->GetUserName().value_or(""), "Returned");
}

}  // namespace
}  // namespace ranktest
