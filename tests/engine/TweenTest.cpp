/*
 * Plays tween components frame by frame and compares the value after each frame with a worked-out
 * list. The fixture builds a scale tween, the test plays it, and Run ticks the Runtime while
 * collecting the scale. Where timing does not matter, ProcessAnimationCurve applies the pose for a
 * given progress directly, even on a tween that is switched off. Curves are also read and
 * evaluated on their own, and the last fixture loads tweens from template files, putting the
 * previous asset root back afterwards.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <vector>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/Tween.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"

using engine::Vector2;
using engine::Vector3;

namespace {

// Delays and play times in the frame lists are multiples of this step, so progress values such as
// 0.375 carry no rounding error and can be compared with ==. With a step of 0.1 the sums would
// drift.
constexpr float kFrame = 0.125f;  // exact in binary: runs end on known frames

struct TweenFixture : ::testing::Test {
    engine::Runtime rt;

    // A scale tween from 0 to 1 along a straight curve; Awake has run, so it starts switched off.
    TweenScale* MakeScale(float playTime, TweenPlayType type, float startDelay = 0, float playDelay = 0) {
        // The object is active, so Awake runs inside AddComponent, before the fields below are
        // set. Tests that need Awake to see their fields deactivate the object first.
        auto* tween = engine::GameObject::Create("Icon")->AddComponent<TweenScale>();
        tween->startScale = {0, 0, 0};
        tween->endScale = {1, 1, 1};
        tween->playTime = playTime;
        tween->tweenPlayType = type;
        tween->startDelay = startDelay;
        tween->playDelay = playDelay;
        return tween;
    }
    // One axis is enough, since the lists are checked on tweens whose start and end are equal on
    // all three axes.
    static float X(const Tween* t) { return t->transform().localScale.x; }
    // The scale after each of `frames` frames.
    std::vector<float> Run(const Tween* tween, int frames) {
        std::vector<float> out;
        for (int i = 0; i < frames; ++i) {
            // The value is read after the tick, so the first entry is the pose one frame later,
            // not the pose at the time of the call.
            rt.Tick(kFrame);
            out.push_back(X(tween));
        }
        return out;
    }
};

TEST_F(TweenFixture, OnceWaitsItsDelayRunsToTheEndStopsAndCallsBackOnce) {
    TweenScale* tween = MakeScale(1.0f, TweenPlayType::Once, 0.5f);
    EXPECT_FALSE(tween->enabled()) << "without playAwake a tween starts switched off";
    // 0.7 is neither the start nor the end value, so the jump to 0 on Play is visible.
    tween->transform().localScale = {0.7f, 0.7f, 0.7f};
    int calls = 0;
    tween->SetCallback([&] { ++calls; });

    tween->Play();
    EXPECT_EQ(X(tween), 0.0f) << "the start value shows at once";
    // 0.5 s of delay: four frames at the start pose.
    EXPECT_EQ(Run(tween, 4), (std::vector<float>{0, 0, 0, 0}));
    // Each frame now adds 0.125 / 1.0 of the way. Frames 5 to 11 give 1/8 to 7/8, and the twelfth
    // reaches the end.
    EXPECT_EQ(Run(tween, 7), (std::vector<float>{0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f}));
    EXPECT_TRUE(tween->IsPlaying());
    EXPECT_EQ(calls, 0);
    rt.Tick(kFrame);  // 1.5 s
    EXPECT_EQ(X(tween), 1.0f);
    EXPECT_FALSE(tween->IsPlaying());
    EXPECT_EQ(calls, 1);
    // A finished tween holds its end value, and further frames must not report the end again.
    EXPECT_EQ(Run(tween, 4), (std::vector<float>{1, 1, 1, 1}));
    EXPECT_EQ(calls, 1);
}

TEST_F(TweenFixture, PingPongAndLoopRuns) {
    // The lists hold the scale after each tick. One frame is 0.125 / 0.5 = 0.25 of the way, so the
    // fourth reaches 1, two more wait there, and the seventh already moves again. This is why a
    // loop goes from 1 straight to 0.25 without showing 0.
    struct Case {
        const char* name;
        TweenPlayType type;
        bool reverse;
        std::vector<float> frames;
    };
    // playTime 0.5 (four frames), playDelay 0.25 (two frames).
    const Case cases[] = {
        {"ping-pong waits at each end",
         TweenPlayType::PingPong,
         false,
         {0.25f, 0.5f, 0.75f, 1, 1, 1, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0.75f}},
        {"loop starts again from the start",
         TweenPlayType::Loop,
         false,
         {0.25f, 0.5f, 0.75f, 1, 1, 1, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0.25f}},
        {"a reverse loop starts again from the end",
         TweenPlayType::Loop,
         true,
         {0.75f, 0.5f, 0.25f, 0, 0, 0, 0.75f, 0.5f, 0.25f, 0, 0, 0, 0.75f}},
        {"a reverse ping-pong turns at the start",
         TweenPlayType::PingPong,
         true,
         {0.75f, 0.5f, 0.25f, 0, 0, 0, 0.25f, 0.5f, 0.75f, 1, 1, 1, 0.75f}},
    };
    for (const Case& c : cases) {
        TweenScale* tween = MakeScale(0.5f, c.type, 0, 0.25f);
        int calls = 0;
        tween->SetCallback([&] { ++calls; });
        if (c.reverse) {
            // A reverse run counts down from the end value, so the object is put in the end pose
            // first and the first frame shows 0.75.
            tween->transform().localScale = {1, 1, 1};
            tween->PlayReverse();
        } else {
            tween->Play();
        }
        EXPECT_EQ(Run(tween, static_cast<int>(c.frames.size())), c.frames) << c.name;
        EXPECT_TRUE(tween->IsPlaying()) << c.name << ": runs until stopped";
        EXPECT_EQ(calls, 0) << c.name;
        // These runs have no end of their own, so the callback comes from Stop, once.
        tween->Stop();
        EXPECT_EQ(calls, 1) << c.name;
        // The callback refers to this iteration's calls counter, so the tween must not outlive it.
        // Removing the object also keeps it from ticking during later cases.
        engine::DestroyImmediate(&tween->gameObject());
    }
}

TEST_F(TweenFixture, PlayOnARunningTweenOnlyTurnsItForward) {
    TweenScale* tween = MakeScale(1.0f, TweenPlayType::Once);
    tween->Play();
    Run(tween, 3);
    ASSERT_EQ(X(tween), 0.375f);

    // On a running tween only the direction changes. Progress goes on from 3/8, so the next frame
    // gives 0.375 - 0.125 = 0.25.
    tween->PlayReverse();
    EXPECT_EQ(X(tween), 0.375f) << "no restart";
    EXPECT_EQ(Run(tween, 1), (std::vector<float>{0.25f}));
    // Turned forward again at 0.25, two frames lead to 0.375 and 0.5.
    tween->Play();
    EXPECT_EQ(X(tween), 0.25f) << "no restart, no jump to the start value";
    EXPECT_EQ(Run(tween, 2), (std::vector<float>{0.375f, 0.5f}));

    // Stopped, Play starts afresh; ProcessAnimationCurve(0) puts it back to the start pose.
    tween->Stop();
    tween->ProcessAnimationCurve(0);
    EXPECT_EQ(X(tween), 0.0f);
    EXPECT_EQ(Run(tween, 2), (std::vector<float>{0, 0})) << "off costs nothing and changes nothing";
    // After Stop, Play begins a new run from zero, so one frame gives 0.125 rather than 0.625, the
    // value after the 0.5 reached earlier.
    tween->Play();
    EXPECT_EQ(Run(tween, 1), (std::vector<float>{0.125f}));
}

TEST_F(TweenFixture, OnlyTheColourKindClampsAnOvershootingCurve) {
    // The curve ends at 1.2, so at progress 1 a value goes 20 percent past its end. Only colours
    // are held at the end value.
    const TweenCurve overshoot = TweenCurve::Linear(0, 0, 1, 1.2f);
    engine::GameObject* go = engine::GameObject::Create("Panel");
    go->AddComponent<engine::ui::RectTransform>();
    auto* image = go->AddComponent<engine::ui::Image>();
    // No target image is assigned, so this tween colours the Image on its own object.
    auto* color = go->AddComponent<TweenUIImageColor>();
    color->m_startColor = {0, 0, 0, 0};
    color->m_endColor = {1, 0.5f, 0.25f, 1};
    auto* scale = go->AddComponent<TweenScale>();
    scale->startScale = {0, 0, 0};
    scale->endScale = {1, 2, 1};
    auto* rotation = go->AddComponent<TweenRotation>();
    rotation->startEulerAngle = {0, 0, 10};
    rotation->endEulerAngle = {0, 0, 20};
    auto* position = go->AddComponent<TweenUIPosition>();
    position->startPosition = {0, 0, 0};
    position->endPosition = {10, 20, 0};
    auto* size = go->AddComponent<TweenUISize>();
    size->m_startSize = {100, 100};
    size->m_endSize = {200, 50};
    // Nothing is played here; each tween gets the curve and is then posed at full progress by
    // hand.
    for (Tween* t : std::vector<Tween*>{color, scale, rotation, position, size}) {
        t->animationCurve = overshoot;
        t->ProcessAnimationCurve(1);
    }
    EXPECT_EQ(image->color(), (engine::Color{1, 0.5f, 0.25f, 1})) << "exactly the end colour";
    EXPECT_NEAR(go->transform().localScale.x, 1.2f, 1e-5f);
    EXPECT_NEAR(go->transform().localScale.y, 2.4f, 1e-5f);
    // From 10 to 20 degrees: 10 + 10 * 1.2 = 22.
    EXPECT_NEAR(go->transform().localEulerAngles().z, 22, 1e-3f);
    auto* rect = go->GetComponent<engine::ui::RectTransform>();
    EXPECT_NEAR(rect->anchoredPosition().x, 12, 1e-4f);
    EXPECT_NEAR(rect->anchoredPosition().y, 24, 1e-4f);
    // Width is 100 + 100 * 1.2 = 220. The height shrinks, so it overshoots downwards: 100 - 50 *
    // 1.2 = 40, below the end value of 50.
    EXPECT_NEAR(rect->rect().width, 220, 1e-3f);
    EXPECT_NEAR(rect->rect().height, 40, 1e-3f);

    // Inside the range the clamp has no effect, and colours blend like the other kinds.
    color->ProcessAnimationCurve(0.5f);  // curve value 0.6
    EXPECT_NEAR(image->color().r, 0.6f, 1e-5f);
    EXPECT_NEAR(image->color().a, 0.6f, 1e-5f);
}

TEST_F(TweenFixture, LocalSizesAreOffsetsFromTheDesignedSize) {
    engine::GameObject* go = engine::GameObject::Create("Button");
    go->SetActive(false);  // fields are in place before creation, as from a template
    auto* rect = go->AddComponent<engine::ui::RectTransform>();
    rect->SetSizeDelta({300, 120});
    auto* size = go->AddComponent<TweenUISize>();
    // With local set, the two sizes are offsets. On first activation they are rewritten as full
    // sizes by adding the size the rect has then, so the height ends at 120 - 20 = 100.
    size->local = true;
    size->m_startSize = {0, 0};
    size->m_endSize = {30, -20};
    go->SetActive(true);
    EXPECT_EQ(size->m_startSize, (Vector2{300, 120}));
    EXPECT_EQ(size->m_endSize, (Vector2{330, 100}));

    // Halfway between the rewritten sizes: (300 + 330) / 2 = 315 and (120 + 100) / 2 = 110.
    size->ProcessAnimationCurve(0.5f);
    EXPECT_NEAR(rect->rect().width, 315, 1e-3f);
    EXPECT_NEAR(rect->rect().height, 110, 1e-3f);
    size->ProcessAnimationCurve(0);
    // Measured once: the size the tween itself set is not taken as the design again.
    go->SetActive(false);
    go->SetActive(true);
    // The start field already holds a full size, so measuring a second time would add the rect's
    // size again and give 600 by 240.
    EXPECT_EQ(size->m_startSize, (Vector2{300, 120}));
}

TEST_F(TweenFixture, CreationPlaysOnlyWithPlayAwakeAndKeepsEarlierOrders) {
    struct Case {
        const char* name;
        bool playAwake;
        bool playBeforeCreation;
        bool playingAfterCreation;
    };
    const Case cases[] = {
        {"playAwake plays", true, false, true},
        {"otherwise switched off", false, false, false},
        {"a Play before the object was first active is kept", false, true, true},
    };
    for (const Case& c : cases) {
        engine::GameObject* go = engine::GameObject::Create("Diver");
        // While the object is inactive Awake is held back, so it finds playAwake and the other
        // fields already set.
        go->SetActive(false);
        auto* tween = go->AddComponent<TweenScale>();
        tween->playAwake = c.playAwake;
        tween->startDelay = 0.25f;
        tween->playTime = 0.5f;
        tween->startScale = {0, 0, 0};
        tween->endScale = {1, 1, 1};
        // Awake has not run yet at this point, and when it does it must not switch off a tween
        // that was already told to play.
        if (c.playBeforeCreation) tween->Play();
        go->SetActive(true);
        EXPECT_EQ(tween->IsPlaying(), c.playingAfterCreation) << c.name;
        if (c.playingAfterCreation) {
            // The start pose shows as soon as the object is active, before any tick.
            EXPECT_EQ(X(tween), 0.0f) << c.name;
            // The delay of 0.25 s takes two frames, then one frame is 0.125 / 0.5 = 0.25 of the
            // way.
            EXPECT_EQ(Run(tween, 3), (std::vector<float>{0, 0, 0.25f})) << c.name << ": with its start delay";
        } else {
            // A switched-off tween writes nothing, so the object keeps the scale of 1 it was
            // created with.
            EXPECT_EQ(Run(tween, 3), (std::vector<float>{1, 1, 1})) << c.name << ": untouched";
        }
        engine::DestroyImmediate(go);
    }
}

TEST(TweenCurveTest, EvaluatesKeysAndHoldsBeyondThem) {
    struct Case {
        const char* json;
        float time;
        float expected;
    };
    // NaN compares false with everything and can slip past plain range checks, so it has a case of
    // its own and must give 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The ease value at 0.25 is 3 * 0.0625 - 2 * 0.015625 = 0.15625, and two keys with zeros in
    // their last places describe the same curve. Outside the keys the nearest key's value holds,
    // so a single key is a constant, and no keys at all give 0.
    const Case cases[] = {
        {R"("linear")", 0.3f, 0.3f},
        {R"("linear")", -1, 0},
        {R"("linear")", 2, 1},
        {R"("easeInOut")", 0.5f, 0.5f},
        {R"("easeInOut")", 0.25f, 0.15625f},
        {R"([[0, 0, 0, 0], [1, 1, 0, 0]])", 0.25f, 0.15625f},
        {R"([[0, 0], [0.5, 1], [1, 0]])", 0.25f, 0.5f},
        {R"([[0, 0], [0.5, 1], [1, 0]])", 0.75f, 0.5f},
        {R"([[1, 0], [0, 2]])", 0.5f, 1},  // keys in any order
        {R"([{"time": 0, "value": 1}, {"time": 2, "value": 3}])", 1, 2},
        {R"([[0, 5]])", 9, 5},
        {R"([])", 0.5f, 0},
        {R"("linear")", nan, 0},
    };
    for (const Case& c : cases) {
        const TweenCurve curve = nlohmann::json::parse(c.json).get<TweenCurve>();
        EXPECT_NEAR(curve.Evaluate(c.time), c.expected, 1e-5f) << c.json << " at " << c.time;
    }
    // An unknown name, a bare number, a key without a value and a key whose time is text must each
    // throw instead of giving a default curve.
    for (const char* bad : {R"("bouncy")", R"(3)", R"([[0]])", R"([["a", 1]])"})
        EXPECT_ANY_THROW(nlohmann::json::parse(bad).get<TweenCurve>()) << bad;
}

struct TweenTemplateFixture : ::testing::Test {
    // Member initialisers run before SetUp, so this still reads the root that was in place before
    // the test changed it.
    std::string previousRoot = engine::Assets::Root();
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("vdd_tween_" + std::to_string(::getpid()));
    void SetUp() override {
        std::filesystem::create_directories(dir / "templates");
        engine::Assets::SetRoot(dir.string());
        engine::TemplateLibrary::Get().ClearCache();
    }
    void TearDown() override {
        // The library outlives the fixture, so templates read from this directory are dropped
        // before the directory goes.
        engine::TemplateLibrary::Get().ClearCache();
        engine::Assets::SetRoot(previousRoot);
        std::filesystem::remove_all(dir);
    }
    void Write(const std::string& rel, const std::string& text) { std::ofstream(dir / rel) << text; }
};

TEST_F(TweenTemplateFixture, TweensAreBuiltFromTemplates) {
    // Fade names its sibling "Label", so that path starts at the template's root and not at Fade.
    // The field's type already says that the Image is wanted.
    Write("templates/hand.json", R"({"name": "Hand",
        "components": [{"type": "TweenScale", "playAwake": true, "startDelay": 0.25, "playTime": 0.5,
                        "playDelay": 0.125, "tweenPlayType": "PingPong", "animationCurve": [[0, 0], [1, 2]],
                        "startScale": [0, 0, 0], "endScale": [1, 1, 1]}],
        "children": [{"name": "Label", "components": [{"type": "RectTransform"}, {"type": "Image"}]},
                     {"name": "Fade", "components": [{"type": "TweenUIImageColor", "m_targetImage": "Label",
                                                      "m_startColor": "#000000", "m_endColor": "#ffffff"}]}]})");
    engine::Runtime rt;
    std::string error;
    engine::GameObject* hand =
        engine::TemplateLibrary::Get().Instantiate("templates/hand.json", nullptr, &error);
    ASSERT_NE(hand, nullptr) << error;
    auto* scale = hand->GetComponent<TweenScale>();
    ASSERT_NE(scale, nullptr);
    EXPECT_TRUE(scale->IsPlaying());
    EXPECT_EQ(scale->tweenPlayType, TweenPlayType::PingPong);
    EXPECT_FLOAT_EQ(scale->playDelay, 0.125f);
    // No frame has passed, so the wait is still the full start delay of 0.25, not the 0.125 used
    // between runs.
    EXPECT_FLOAT_EQ(scale->waitTime, 0.25f);
    // The straight line from (0, 0) to (1, 2) gives 1 halfway.
    EXPECT_FLOAT_EQ(scale->animationCurve.Evaluate(0.5f), 1.0f);

    auto* fade = hand->transform().Find("Fade")->gameObject().GetComponent<TweenUIImageColor>();
    auto* label = hand->transform().Find("Label")->gameObject().GetComponent<engine::ui::Image>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->m_targetImage.Get(), label);
    EXPECT_FALSE(fade->IsPlaying());
    fade->ProcessAnimationCurve(1);
    // The colours were written without alpha, and the result must still equal white in all four
    // channels.
    EXPECT_EQ(label->color(), engine::Color::white());

    Write("templates/bad.json", R"({"components": [{"type": "TweenScale", "animationCurve": "bouncy"}]})");
    EXPECT_EQ(engine::TemplateLibrary::Get().Instantiate("templates/bad.json", nullptr, &error), nullptr);
    // A curve that cannot be read has to come back as a null result with a message naming the
    // field, not as an exception.
    EXPECT_NE(error.find("animationCurve"), std::string::npos) << error;
}

}  // namespace
