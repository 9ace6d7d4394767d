// The Rank page and both popups drawn headless at the small and the reference window, filled with a
// lively board (long names, long country names, big scores): every shown text fits its box and the
// page's parts keep clear of each other. With VDD_UI_SCREENSHOTS set to a folder the frames are saved.
#include <gtest/gtest.h>

#include <functional>

#include "RankFixture.hpp"
#include "engine/ui/Text.hpp"
#include "support/Offscreen.hpp"
#include "ui/UIPopup_EditName.hpp"
#include "ui/UIPopup_Profile.hpp"

namespace ranktest {
namespace {

struct Size {
    int width, height;
};

// Runs the start scene at the window size given as the test parameter and holds the sample data
// and the measuring helpers.
struct RankScreens : RankFixture, ::testing::WithParamInterface<Size> {
    void SetUp() override {
        // The size has to be in place before the base SetUp runs, since everything started there
        // is laid out for it.
        screenWidth = GetParam().width;
        screenHeight = GetParam().height;
        RankFixture::SetUp();
    }

    // Ten rows that strain the layout: a name of twelve W's, an empty country, and scores that
    // keep seven digits from 9876543 down to 3987654. The name and country arrays are read by row
    // number, so they need at least as many entries as the loop has turns.
    static QuillonGetRankInfo LivelyBoard() {
        const char* names[] = {"WWWWWWWWWWWW", "MangoQueen",   "Kiwi77",        "Lemonade", "PeachyKeen",
                               "Grape",        "Player004213", "SuperMelonMan", "Bo",       "ZestyZoe"};
        const char* countries[] = {"kr", "jp", "us", "br", "de", "ETC", "fr", "gb", "", "in"};
        QuillonGetRankInfo list;
        // Proven, still checked and unchecked scores, as a checking service sends them.
        const ScoreCheck checks[] = {ScoreCheck::Verified, ScoreCheck::Verified, ScoreCheck::Pending,
                                     ScoreCheck::Verified, ScoreCheck::Unverified};
        for (int i = 0; i < 10; ++i) {
            list.userList.push_back(Entry(i + 1, 9876543 - i * 654321, names[i], countries[i]));
            // The five states repeat, so rows 0 and 5 are both Verified and rows 2 and 7 both
            // Pending.
            list.userList.back().Check = checks[i % 5];
        }
        return list;
    }
    static QuillonGetRankInfo Mine() {
        QuillonGetRankInfo list;
        list.userList.push_back(Entry(1234, 45210, "Abcdefghijkl", "GS", "me"));
        return list;
    }

    // Every active text under `root` fits its box.
    static void ExpectTextsFit(engine::GameObject& root, const std::string& where) {
        // A std::function, because the lambda has to call itself for the children. It goes down
        // from the root and stops at an inactive object, so activeSelf is enough to skip
        // everything hidden below it.
        std::function<void(engine::GameObject&)> walk = [&](engine::GameObject& o) {
            if (!o.activeSelf()) return;
            if (auto* text = o.GetComponent<engine::ui::Text>(); text && !text->text().empty()) {
                EXPECT_TRUE(text->Layout().fits) << where << ": '" << text->text() << "' in " << o.name;
            }
            for (int i = 0; i < o.transform().childCount(); ++i)
                walk(o.transform().GetChild(i)->gameObject());
        };
        walk(root);
    }
    // Turns the world corners into a rectangle from the bottom left (corner 0) to the top right
    // (corner 2). As y grows upwards, y + height is the upper edge. The object needs a
    // RectTransform.
    static engine::Rect Box(const engine::GameObject& o) {
        engine::Vector3 c[4];
        o.GetComponent<engine::ui::RectTransform>()->GetWorldCorners(c);
        return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
    }
};

TEST_P(RankScreens, TheRankPageAndItsPopupsFitAtEitherSize) {
    const auto [w, h] = GetParam();
    ASSERT_NO_FATAL_FAILURE(StartWithBoard());
    users()->SetFreeEditName(false);
    users()->SetUserName(std::string("Abcdefghijkl"));
    users()->SetUserCountryCode(std::string("GS"));  // the longest country name we know
    {
        testbed::Offscreen screen(w, h);
        // Runs one frame so that the latest changes are in the picture, draws it and requires at
        // least one quad, so an empty frame fails even when no picture is saved.
        auto shot = [&](const std::string& name) {
            runtime->Tick(0.016);
            screen.Draw();
            EXPECT_GT(screen.pass.stats().quads, 0) << name;
            screen.Save("", name);
        };
        lobby()->OnEnter();
        FocusRank();
        // Taken before the request is answered, while the page is still loading.
        shot("rank_loading");
        board->AnswerFetch(LivelyBoard(), Mine());
        rank()->SetWeeklyResetTime("3d 07h");
        RunFor(0.3);
        shot("rank_weekly_world");
        ExpectTextsFit(rank()->gameObject(), "weekly world");

        // The tabs, the reset row and the list keep clear of each other and of the status bar.
        const engine::Rect bar = Box(status()->gameObject());
        const engine::Rect period = Box(rank()->m_weeklyButton->gameObject());
        const engine::Rect region = Box(rank()->m_worldButton->gameObject());
        const engine::Rect reset = Box(*rank()->m_resetTimeObject);
        const engine::Rect list = Box(rank()->m_scrollViewRectTransform->gameObject());
        // From here each part's upper edge is held against the lower edge of the part above it, in
        // the order status bar, period tabs, region tabs, reset row, list. One unit is allowed for
        // rounding.
        EXPECT_LE(period.y + period.height, bar.y + 1) << "tabs under the status bar";
        EXPECT_LE(region.y + region.height, period.y + 1);
        EXPECT_LE(reset.y + reset.height, region.y + 1);
        EXPECT_LE(list.y + list.height, reset.y + 1);
        // At least 384 of 960 units in the small window and 768 of 1920 in the large one.
        EXPECT_GT(list.height, h * 0.4f) << "the list keeps most of the page";
        // A row's score mark keeps clear of its name and its score.
        for (const auto& row : rank()->TopRows()) {
            if (!row || !row->gameObject().activeSelf()) continue;
            for (const auto& mark : {row->m_verifiedObject, row->m_pendingObject}) {
                if (!mark || !mark->activeSelf()) continue;
                const engine::Rect m = Box(*mark);
                const engine::Rect name = Box(row->m_userNameText->gameObject());
                const engine::Rect score = Box(row->m_scoreText->gameObject());
                EXPECT_LE(name.x + name.width, m.x + 1) << "the name ends before the mark";
                // The digits sit at the right of their box (canvas units scaled to the box's).
                auto& digits = *row->m_scoreText;
                // Layout measures in canvas units and Box in world units, so the digits' width has
                // to be converted. A box 200 wide on the canvas and 100 in the world gives 0.5,
                // and digits of 80 then take 40. With the box starting at 300, they begin at 300 +
                // 100 - 40 = 360, and the mark must end by there.
                const float scale =
                    score.width / digits.gameObject().GetComponent<engine::ui::RectTransform>()->rect().width;
                EXPECT_LE(m.x + m.width, score.x + score.width - digits.Layout(1.0f).width * scale + 1)
                    << "the mark ends before the score's digits";
            }
        }

        // The buttons lead from Weekly_World to Weekly_National, Total_Watermelon and
        // Daily_National in turn. The total board gets an empty own list, and the daily one fails,
        // so the placeholder and the failure notice are measured too.
        rank()->OnClick_National();
        board->AnswerFetch(LivelyBoard(), Mine());
        RunFor(0.3);
        shot("rank_weekly_national");
        ExpectTextsFit(rank()->gameObject(), "weekly national");
        rank()->OnClick_Total();
        board->AnswerFetch(LivelyBoard(), QuillonGetRankInfo{});
        RunFor(0.3);
        shot("rank_total_watermelon");
        ExpectTextsFit(rank()->gameObject(), "total watermelon");
        rank()->OnClick_Daily();
        board->AnswerFetch(std::nullopt, std::nullopt);
        RunFor(0.3);
        shot("rank_failed");
        ExpectTextsFit(rank()->gameObject(), "failed");

        // The records are filled in before the profile opens, with ranks of one, two and four
        // digits. From here on Open shows the real popups, whose instances the checks below need.
        RealPopups();
        users()->SetWeeklyWorldRank(1234);
        users()->SetDailyWorldRank(12);
        users()->SetWeeklyNationalRank(3);
        users()->AddScore(45210);
        ASSERT_TRUE(PopupGateway::Open("UIPopup_Profile"));
        RunFor(0.3);
        shot("profile");
        ExpectTextsFit(UIPopup_Profile::Instance()->gameObject(), "profile");
        ASSERT_TRUE(PopupGateway::Open("UIPopup_EditName"));
        RunFor(0.3);
        shot("editname");
        ExpectTextsFit(UIPopup_EditName::Instance()->gameObject(), "edit name");
        UIPopup_EditName::Instance()->m_nameInputField->SetText("A");
        // The popup was opened with the free rename off. Switching it on and activating the popup
        // again gives a second picture, of the free variant.
        users()->SetFreeEditName(true);
        UIPopup_EditName::Instance()->SetActive(true);
        UIPopup_EditName::Instance()->m_nameInputField->SetText("NewName");
        RunFor(0.3);
        shot("editname_free");
        // Empties the scene while `screen` still exists; it is destroyed at the end of this block.
        runtime->scene().Clear();
    }
}

// The whole test runs once per size. Both windows have the same 9:16 shape, the second being
// exactly twice the first.
INSTANTIATE_TEST_SUITE_P(Windows, RankScreens, ::testing::Values(Size{540, 960}, Size{1080, 1920}));

}  // namespace
}  // namespace ranktest
