// The colour-blind size marks on the whole start scene: every skin's every size carries the
// numeral of its size; the fruits on the stage, the one in the hand, the preview and the picker all
// show it as soon as the settings switch is flipped, and again after a restart; and the marks leave
// the game itself alone, so a seeded game plays the same with them on or off.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/GameManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "content/SizeMark.hpp"
#include "content/SkinManager.hpp"
#include "dev/AutoPlay.hpp"
#include "dev/Replay.hpp"
#include "engine/Template.hpp"
#include "engine/render/SpriteRenderer.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Image.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageLinks.hpp"
#include "support/TestServices.hpp"
#include "ui/UIController_Next.hpp"
#include "ui/UIPopup_Option.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

namespace {

constexpr double kFrame = 1.0 / 60.0;

// Sizes count from 0 and mark names from 1, padded to two digits: size 0 gives "mark_01", size 9
// gives "mark_10".
std::string MarkName(int size) {
    const std::string n = std::to_string(size + 1);
    return "mark_" + std::string(n.size() < 2 ? "0" : "") + n;
}

struct SizeMarks : ::testing::Test {
    testbed::Services services;
    // Held by pointer so that a test can end one session and start another while the services, and
    // what they store, live on.
    std::unique_ptr<engine::Runtime> runtime;

    // The last argument 0 keeps a driver already set in the environment; otherwise SDL's dummy
    // driver lets the tests run without a sound device.
    void SetUp() override { setenv("SDL_AUDIODRIVER", "dummy", 0); }
    void TearDown() override { runtime.reset(); }
    // Starts a session as the application does and ticks until start-up is finished, for at most
    // 3600 frames or 60 simulated seconds. The old runtime is destroyed before the stage links are
    // reset and the new one is built, so two runtimes never exist side by side.
    void Start() {
        runtime.reset();
        StageLinks::Reset();
        runtime = std::make_unique<engine::Runtime>();
        engine::TemplateLibrary::Get().ClearCache();
        std::string error;
        ASSERT_TRUE(engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error))
            << error;
        GameManager::OnGameStart();
        for (int i = 0; i < 3600 && !GameManager::Instance()->StartupFinished(); ++i) runtime->Tick(kFrame);
        ASSERT_TRUE(GameManager::Instance()->StartupFinished());
    }
    void Quit() {
        runtime->Shutdown();
        runtime.reset();
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) runtime->Tick(kFrame);
    }
    UserDataManager* users() { return UserDataManager::Instance(); }
    void StartGame() {
        users()->SetHeart(5);
        GameManager::Instance()->LoadStage(true);
        // 90 frames are 1.5 simulated seconds; the check that follows confirms that this was
        // enough to get into the game.
        Run(90);
        ASSERT_EQ(GameManager::Instance()->GameStep, GameStep::InGame);
    }
    // Flips the switch as the player does: the options popup's shown button of the pair.
    void ClickColourBlind() {
        ASSERT_TRUE(PopupGateway::Open("UIPopup_Option"));
        Run(3);
        auto* p = UIPopup_Option::Instance();
        ASSERT_NE(p, nullptr);
        const bool on = users()->GetUserSettingsData().ColourBlind;
        // While the setting is on, the shown button is the one from the Enable pair, and clicking
        // it switches the setting off. The activity check makes sure the test presses a button the
        // player could see.
        const auto& button = on ? p->m_colourBlindEnableButtons[0] : p->m_colourBlindDisableButtons[0];
        ASSERT_TRUE(button && button->gameObject().activeInHierarchy());
        button->onClick.Invoke();
        EXPECT_EQ(users()->GetUserSettingsData().ColourBlind, !on);
        p->Close();
    }
};

// A view of a fruit that carries a mark: its mark object and the sprite it should show.
struct MarkView {
    std::string name;
    engine::GameObject* mark = nullptr;
    engine::SpritePtr sprite;
    std::string expected;
};

std::vector<MarkView> Views() {
    std::vector<MarkView> out;
    auto* drop = StageController_Drop::Instance();
    // Adds an entry even when the fruit or its mark is missing. The expected name comes from the
    // fruit's own step, independently of the sprite that is displayed.
    auto fruit = [&](const std::string& name, ObjectStep* f) {
        auto* m = f ? f->GetComponent<SizeMark>() : nullptr;
        out.push_back({name, m ? m->MarkObject() : nullptr,
                       m && m->MarkRenderer() ? m->MarkRenderer()->sprite : nullptr,
                       f ? MarkName(static_cast<int>(f->StepType())) : "?"});
    };
    fruit("in the hand", drop ? drop->FirstObject() : nullptr);
    for (ObjectStep* f : drop ? drop->DropList() : std::vector<ObjectStep*>{}) fruit("in the box", f);
    if (auto* next = UIController_Next::Instance(); next && next->m_nextObject) {
        auto* m = next->m_nextObject->GetComponent<UISizeMark>();
        // The preview shows the fruit after the one in the hand, so its mark is compared with the
        // second object.
        ObjectStep* second = drop ? drop->SecondObject() : nullptr;
        out.push_back({"the preview", m ? m->MarkObject() : nullptr,
                       m && m->MarkImage() ? m->MarkImage()->sprite() : nullptr,
                       second ? MarkName(static_cast<int>(second->StepType())) : "?"});
    }
    if (auto* picker = UIPopup_SkillSelectBlock::GetActive() ? UIPopup_SkillSelectBlock::Instance() : nullptr)
        for (size_t i = 0; i < picker->m_bodyImages.size(); ++i) {
            // The position in the picker is the size itself: entry 0 must show "mark_01".
            auto* m = picker->m_bodyImages[i] ? picker->m_bodyImages[i]->GetComponent<UISizeMark>() : nullptr;
            out.push_back({"picker entry " + std::to_string(i), m ? m->MarkObject() : nullptr,
                           m && m->MarkImage() ? m->MarkImage()->sprite() : nullptr,
                           MarkName(static_cast<int>(i))});
        }
    return out;
}

void ExpectMarks(bool shown, const char* when) {
    SCOPED_TRACE(when);
    const std::vector<MarkView> views = Views();
    int inBox = 0, picker = 0;
    for (const MarkView& v : views) {
        SCOPED_TRACE(v.name);
        // Adds 1 for each fruit in the box; together with the picker count it keeps the loop from
        // passing on an empty stage or a closed picker.
        inBox += v.name == "in the box";
        picker += v.name.starts_with("picker");
        // These two must be ASSERTs, because the lines after them dereference the sprite and the
        // mark.
        ASSERT_NE(v.mark, nullptr) << "no mark";
        ASSERT_TRUE(v.sprite);
        EXPECT_EQ(v.sprite->name(), v.expected);
        EXPECT_EQ(v.mark->activeInHierarchy(), shown);
    }
    EXPECT_GT(inBox, 0) << "no fruit landed in the box";
    EXPECT_GT(picker, 0) << "the picker was not open";
}

TEST_F(SizeMarks, EverySkinMarksEverySizeUprightAboveItsFace) {
    Start();
    auto* skins = SkinManager::Instance();
    ASSERT_EQ(skins->m_skinDatas.size(), 8u) << "every skin of the catalogue is checked";
    users()->SetColourBlind(true);
    for (const SkinManager::SkinData& skin : skins->m_skinDatas) {
        SCOPED_TRACE(skin.FolderName);
        ASSERT_TRUE(skins->OnLoadSpriteAndTemplate(skin.SkinType));
        // Starts again for each skin, since numerals are compared only among the sizes of one
        // skin.
        float lastHeight = 0;
        for (int size = 0; size <= static_cast<int>(StepType::Step_1024); ++size) {
            SCOPED_TRACE(size);
            ObjectStep* fruit = skins->Generate(static_cast<StepType>(size));
            ASSERT_NE(fruit, nullptr);
            // Turned before the frame runs, so the mark has something to correct; unturned, the
            // upright check below would prove nothing.
            fruit->transform().SetLocalEulerAngles({0, 0, 73});  // rolled over
            Run(1);
            auto* mark = fruit->GetComponent<SizeMark>();
            ASSERT_NE(mark, nullptr);
            ASSERT_TRUE(mark->MarkRenderer()->sprite);
            EXPECT_EQ(mark->MarkRenderer()->sprite->name(), MarkName(size));
            EXPECT_TRUE(mark->MarkObject()->activeInHierarchy());
            EXPECT_GT(mark->MarkRenderer()->sortingOrder, fruit->m_faceRenderer->sortingOrder);
            EXPECT_NEAR(mark->MarkObject()->transform().eulerAngles().z, 0, 0.01)
                << "the numeral stays upright";
            // Larger fruits carry larger numerals, each well inside its fruit.
            const float height =
                mark->MarkRenderer()->sprite->size().y * mark->MarkObject()->transform().lossyScale().y;
            EXPECT_GT(height, lastHeight);
            EXPECT_LT(height, fruit->Width() * 0.8f);
            lastHeight = height;
            // Removed at once, so the next size is measured without earlier fruits in the scene.
            engine::DestroyImmediate(&fruit->gameObject());
        }
    }
}

TEST_F(SizeMarks, StagePreviewAndPickerFollowTheSwitchAtOnceAndAfterARestart) {
    Start();
    StartGame();
    StageController_Drop::Instance()->Drop();
    // Two simulated seconds, for the dropped fruit to land in the box and for another to come into
    // the hand.
    Run(120);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_SkillSelectBlock"));
    Run(3);
    ExpectMarks(false, "off at first");
    ClickColourBlind();
    // A single frame is all the views get to follow the switch.
    Run(1);
    ExpectMarks(true, "the frame after the switch");
    ClickColourBlind();
    Run(1);
    ExpectMarks(false, "switched off again");
    // The third click leaves the setting on. The session then ends, and the new one built on the
    // same services must find it on without another click.
    ClickColourBlind();
    Quit();

    Start();
    EXPECT_TRUE(users()->GetUserSettingsData().ColourBlind);
    StartGame();
    StageController_Drop::Instance()->Drop();
    Run(120);
    ASSERT_TRUE(PopupGateway::Open("UIPopup_SkillSelectBlock"));
    Run(3);
    ExpectMarks(true, "after a restart");
}

// The bot plays the same seeded game with the marks off and on, each in a session of its own, using
// the items (so the picker opens and the 2D world plays): the game's state matches frame for frame.
std::vector<uint64_t> PlaySeededGame(bool marks, int* marksSeen) {
    // Separate services for each call, so nothing saved by the first game can reach the second.
    testbed::Services services;
    StageLinks::Reset();
    auto runtime = std::make_unique<engine::Runtime>();
    AutoPlay::Options o;
    o.seed = 7;
    o.useItems = true;
    o.dropsBeforeItem = 2;
    o.itemChance = 50;
    AutoPlay bot(o);
    // The hook refers to the local bot, so ticks may only happen while this function runs. The
    // input's new frame begins before the bot acts, so what the bot enters belongs to the frame
    // about to run.
    runtime->AddFrameStartHook([&] {
        runtime->input().BeginFrame();
        bot.OnFrameStart(*runtime);
    });
    engine::TemplateLibrary::Get().ClearCache();
    std::string error;
    // A failed load returns an empty trail, which the caller's length checks turn into a failure.
    if (!engine::TemplateLibrary::Get().LoadScene("scenes/start.json", runtime->scene(), &error)) return {};
    GameManager::OnGameStart();
    for (int i = 0; i < 3600 && !GameManager::Instance()->StartupFinished(); ++i) runtime->Tick(kFrame);
    // Set after start-up and before the game begins, so the marks are the only difference between
    // the two runs; bot and game share one seed.
    UserDataManager::Instance()->SetColourBlind(marks);
    GameManager::Instance()->SetNextGameSeed(o.seed);
    for (int i = 0; i < 600 && !bot.Playing(); ++i) runtime->Tick(kFrame);
    std::vector<uint64_t> trail;
    // Records one state hash a frame, for up to 900 frames or 15 simulated seconds, and stops
    // early if the bot's game ends.
    for (int i = 0; i < 900 && bot.Playing(); ++i) {
        runtime->Tick(kFrame);
        trail.push_back(replay::StateHash());
        // Counts the frames in which the held fruit really displays its mark, as evidence that the
        // setting reached the stage.
        if (auto* held = StageController_Drop::Instance()->FirstObject())
            if (auto* m = held->GetComponent<SizeMark>(); m && m->MarkObject()->activeInHierarchy())
                ++*marksSeen;
    }
    return trail;
}

TEST(SizeMarksAndTheGame, ASeededGamePlaysTheSameWithTheMarksOnOrOff) {
    // This test does not use the fixture, so it has to choose the sound driver itself.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int seenOff = 0, seenOn = 0;
    const std::vector<uint64_t> off = PlaySeededGame(false, &seenOff);
    const std::vector<uint64_t> on = PlaySeededGame(true, &seenOn);
    // Zero against more than zero proves the two runs really differed in their marks; otherwise
    // equal trails would say nothing.
    EXPECT_EQ(seenOff, 0);
    EXPECT_GT(seenOn, 0);
    ASSERT_GT(off.size(), 600u);
    // A game that hardly moves would match trivially. With 900 frames, more than 225 different
    // states are required.
    EXPECT_GT(std::set<uint64_t>(off.begin(), off.end()).size(), off.size() / 4) << "the game stood still";
    ASSERT_EQ(off.size(), on.size());
    // ASSERT stops at the first differing frame, which is the one worth looking at, since later
    // frames would usually differ as a result.
    for (size_t f = 0; f < off.size(); ++f) ASSERT_EQ(off[f], on[f]) << "the games part at frame " << f;
}

}  // namespace
