// Animation clips: linear keys, events once each at the frame their time is passed, speed, Stop,
// looping, events that stop or destroy their own animation, and clips from files and templates.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.hpp"
#include "engine/Template.hpp"
#include "engine/render/Animation.hpp"
#include "engine/render/SpriteRenderer.hpp"

using namespace engine;

namespace {

// Clips run inside a Runtime that is ticked in fixed steps, and the tests compare what reaches the
// Transform, renderer or event receivers with values worked out by hand. A clip is added to an
// Animation, Play starts it, and each tick moves its time on by kDt times speed. Recorder notes
// every event with the frame it came in, so expected results are lists of name and frame number.
// The step is 1/8 s, which binary floating point holds exactly, so eight frames make one second
// without drift.
constexpr double kDt = 0.125;

// Sits on the same object as the Animation and logs its events. A test can set react to make the
// game answer an event while the animation is still handing events out.
struct Recorder : Component, IAnimationEventReceiver {
    std::vector<std::pair<std::string, uint64_t>> got;
    std::function<void(const std::string&)> react;
    void OnAnimationEvent(const std::string& name) override {
        // Logged before react runs, so an event that stops or destroys the animation is still in
        // the list.
        got.emplace_back(name, Time::frameCount());
        if (react) react(name);
    }
};

using Fired = std::vector<std::pair<std::string, uint64_t>>;

// Moves x by 8 units in one second, so by one unit per frame at speed 1, and turns to 90 degrees
// in the first half, then holds. The events are added out of time order on purpose: the tests
// expect them in order of time, not of adding.
std::shared_ptr<AnimationClip> HammerClip(WrapMode wrap = WrapMode::Once) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Hammer";
    clip->length = 1;
    clip->wrapMode = wrap;
    clip->SetCurve("", AnimatedProperty::LocalPositionX, {{0, 0}, {1, 8}});
    clip->SetCurve("", AnimatedProperty::LocalRotationZ, {{0, 0}, {0.5f, 90}});
    clip->AddEvent(1.0f, "End");
    clip->AddEvent(0.25f, "Shake");
    clip->AddEvent(0.3f, "Burst");
    clip->AddEvent(0, "Start");
    return clip;
}

// One object carries the Animation, the Recorder and the Hammer clip. The pointers do not own
// anything; a test that destroys the object must not use them afterwards.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        go = GameObject::Create("Hammer");
        anim = go->AddComponent<Animation>();
        recorder = go->AddComponent<Recorder>();
        anim->AddClip(HammerClip());
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) rt.Tick(kDt);
    }
    Runtime rt;
    GameObject* go = nullptr;
    Animation* anim = nullptr;
    Recorder* recorder = nullptr;
};

TEST(AnimationTrackTest, KeysInterpolateLinearlyAndHoldAtTheEnds) {
    // The third list holds number keys and the fourth sprite keys; a track fills one of them. Time
    // 1 is halfway from 2 to 4 and gives 3, time 2 is halfway from 4 to 0 and gives 2. Times -1
    // and 9 lie outside the keys and take the nearest end value.
    AnimationTrack t{"", AnimatedProperty::LocalScaleX, {{0.5f, 2}, {1.5f, 4}, {2.5f, 0}}, {}};
    const std::pair<float, float> cases[] = {{-1, 2}, {0.5f, 2}, {1, 3}, {1.5f, 4},
                                             {2, 2},  {2.5f, 0}, {9, 0}};
    for (auto [time, want] : cases) EXPECT_FLOAT_EQ(t.Evaluate(time), want) << "t " << time;

    AnimationTrack active{"", AnimatedProperty::Active, {{0, 1}, {1, 0}}, {}};
    EXPECT_EQ(active.Evaluate(0.99f), 1) << "the active flag steps, never blends";
    EXPECT_EQ(active.Evaluate(1), 0);

    auto a = rendertest::SolidSprite(2, 2, 0xffff0000), b = rendertest::SolidSprite(2, 2, 0xff0000ff);
    // Sprites cannot blend, so each key holds until the next one. Before the first key at 0.2 the
    // first sprite is already shown, so there is no moment without a picture.
    AnimationTrack sprite{"", AnimatedProperty::Sprite, {}, {{0.2f, a}, {0.6f, b}}};
    EXPECT_EQ(sprite.EvaluateSprite(0), a);
    EXPECT_EQ(sprite.EvaluateSprite(0.59f), a);
    EXPECT_EQ(sprite.EvaluateSprite(0.6f), b);
    EXPECT_EQ(sprite.EvaluateSprite(5), b);
}

TEST_F(AnimationTest, EventsFireOnceEachInTheFrameTheirTimeIsPassed) {
    struct Case {
        float speed;
        Fired want;
    };
    // Frame n ends at n * 0.125 * speed seconds of clip time, and an event belongs to the first
    // frame that reaches its time. At speed 1, Burst at 0.3 misses frame 2 (0.25) and comes in
    // frame 3 (0.375). At speed 8 the first frame covers the whole clip and must deliver all four
    // in order.
    const Case cases[] = {
        {1, {{"Start", 1}, {"Shake", 2}, {"Burst", 3}, {"End", 8}}},
        {2, {{"Start", 1}, {"Shake", 1}, {"Burst", 2}, {"End", 4}}},
        {8, {{"Start", 1}, {"Shake", 1}, {"Burst", 1}, {"End", 1}}},
    };
    for (const Case& c : cases) {
        recorder->got.clear();
        // Makes the next tick frame 1, so that every case can state its frames from the start of
        // its own play.
        rt.time().frameCount = 0;
        anim->speed = c.speed;
        ASSERT_TRUE(anim->Play("Hammer"));
        EXPECT_TRUE(anim->IsPlaying("Hammer"));
        // More frames than the slowest case needs (8), so an event fired again after the end would
        // show up in the list.
        Frames(12);
        EXPECT_EQ(recorder->got, c.want) << "speed " << c.speed;
        EXPECT_FALSE(anim->isPlaying()) << "a Once clip stops at its end";
        EXPECT_FLOAT_EQ(go->transform().localPosition.x, 8) << "and leaves its last frame";
    }
}

TEST_F(AnimationTest, ValuesFollowTheKeysAndStopFreezesThem) {
    anim->Play("Hammer");
    EXPECT_FLOAT_EQ(go->transform().localPosition.x, 0) << "Play shows the first frame at once";
    Frames(2);  // 0.25 s
    EXPECT_FLOAT_EQ(go->transform().localPosition.x, 2);
    // The rotation track ends at 0.5 s, so 0.25 s is half of its 90 degrees, though a quarter of
    // the clip.
    EXPECT_NEAR(go->transform().localEulerAngles().z, 45, 1e-3f);
    Frames(2);  // 0.5 s
    EXPECT_NEAR(go->transform().localEulerAngles().z, 90, 1e-3f);
    anim->Stop();
    EXPECT_FALSE(anim->isPlaying());
    const size_t events = recorder->got.size();
    // Eight more frames would carry the clip past its end at 1 s, so a clip that had kept running
    // would move x and fire End.
    Frames(8);
    EXPECT_FLOAT_EQ(go->transform().localPosition.x, 4) << "stopped where it was";
    EXPECT_EQ(recorder->got.size(), events) << "no events after Stop";
    EXPECT_FALSE(anim->Play("NoSuchClip"));
}

TEST_F(AnimationTest, LoopingClipFiresItsEventsEveryCycle) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = "Spin";
    clip->length = 0.5f;
    clip->wrapMode = WrapMode::Loop;
    clip->AddEvent(0, "Top");
    clip->AddEvent(0.25f, "Half");
    anim->AddClip(clip);
    anim->Play("Spin");
    Frames(8);
    // A cycle lasts four frames. Frame 4 lands exactly on 0.5 s, which is time 0 of the next
    // cycle, so Top fires there and not a frame later; Half follows at 0.75 s in frame 6.
    const Fired want{{"Top", 1}, {"Half", 2}, {"Top", 4}, {"Half", 6}, {"Top", 8}};
    EXPECT_EQ(recorder->got, want);
    EXPECT_TRUE(anim->IsPlaying("Spin"));
    EXPECT_FALSE(anim->IsPlaying("Hammer"));
}

TEST_F(AnimationTest, AnEventThatEndsItsAnimationDropsTheRestOfTheFrame) {
    struct Case {
        const char* what;
        std::function<void(Animation&)> onShake;
        Fired want;
    };
    const Case cases[] = {
        {"deactivated", [](Animation& a) { a.gameObject().SetActive(false); }, {{"Start", 1}, {"Shake", 1}}},
        {"stopped", [](Animation& a) { a.Stop(); }, {{"Start", 1}, {"Shake", 1}}},
        {"restarted", [](Animation& a) { a.Play("Hammer"); }, {{"Start", 1}, {"Shake", 1}, {"Start", 2}}},
    };
    for (const Case& c : cases) {
        go->SetActive(true);
        recorder->got.clear();
        rt.time().frameCount = 0;
        // One frame is 0.3125 s of clip time, so Shake at 0.25 is answered while Burst at 0.3 is
        // still due in the same frame.
        anim->speed = 2.5f;  // first frame passes Start and Shake and Burst
        recorder->react = [&](const std::string& name) {
            if (name == "Shake") c.onShake(*anim);
        };
        anim->Play("Hammer");
        Frames(1);
        if (std::string(c.what) == "restarted") Frames(1);
        auto got = recorder->got;
        // After a restart the second frame covers the same 0.3125 s again and adds a further
        // Shake. The comparison stops at the third entry, where Start of frame 2 must stand; a
        // Burst left over from frame 1 would take its place.
        if (got.size() > c.want.size()) got.resize(c.want.size());
        EXPECT_EQ(got, c.want) << c.what;
        // The callback refers to this case, so it is removed before the next one begins.
        recorder->react = nullptr;
        anim->Stop();
    }
    // Destroying the object from an event: nothing of it is touched afterwards.
    go->SetActive(true);
    recorder->react = [this](const std::string& name) {
        if (name == "Shake") DestroyImmediate(go);
    };
    anim->speed = 8;
    anim->Play("Hammer");
    Frames(2);
    // The object, its Animation and its Recorder are gone by now, so the check asks the scene
    // instead of the fixture's pointers.
    EXPECT_EQ(rt.scene().ObjectCount(), 0u);
}

TEST_F(AnimationTest, ReceiverCallsEachOwnerOnce) {
    auto* receiver = go->AddComponent<AnimatorReceiver>();
    std::vector<std::string> a, b;
    int ownerA = 0, ownerB = 0;
    // Callbacks are keyed by the owner's address; the ints serve as addresses and their values do
    // not matter. Adding a second callback for ownerA replaces the first, so no "old" entry may
    // appear in the list.
    receiver->AddCallback(&ownerA, [&](const std::string& s) { a.push_back("old " + s); });
    receiver->AddCallback(&ownerA, [&](const std::string& s) { a.push_back(s); });
    receiver->AddCallback(&ownerB, [&](const std::string& s) { b.push_back(s); });
    anim->speed = 8;
    anim->Play("Hammer");
    Frames(1);
    EXPECT_EQ(a, (std::vector<std::string>{"Start", "Shake", "Burst", "End"}));
    EXPECT_EQ(b, a);
    receiver->RemoveCallback(&ownerB);
    anim->Play("Hammer");
    Frames(1);
    // With ownerB removed, the second play adds its four events to a alone: b stays at 4 and a
    // grows to 8.
    EXPECT_EQ(b.size(), 4u);
    EXPECT_EQ(a.size(), 8u);
}

TEST(AnimationFileTest, ClipsFromFilesAndTemplatesAnimateChildrenColourSpriteAndActive) {
    rendertest::TempAssets assets;
    assets.Write("art/Atlas/Burst/hm01.svg", rendertest::RectSvg(4, 4, "#ff0000"));
    assets.Write("art/Atlas/Burst/hm02.svg", rendertest::RectSvg(4, 4, "#00ff00"));
    assets.Write("anim/Swing.json", R"({
        "length": 1, "wrapMode": "Once",
        "tracks": [
            {"path": "Head", "property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [2, 4, 0]]]},
            {"path": "Head", "property": "color", "keys": [[0, "#ffffffff"], [1, "#ffffff00"]]},
            {"path": "Head", "property": "sprite", "keys": [[0, "Burst/hm01"], [0.5, "Burst/hm02"]]},
            {"path": "Spark", "property": "active", "keys": [[0, false], [0.75, true]]}],
        "events": [{"time": 0.5, "name": "Burst"}]})");
    Runtime rt;
    render::RegisterRenderComponents();
    // The template gets one clip by name from the file and defines the other in place, so both
    // forms must end up in the same Animation.
    auto def = TemplateLibrary::Parse(nlohmann::json::parse(R"({"name": "Hammer", "components": [
            {"type": "Animation", "clips": ["Swing", {"name": "Idle", "wrapMode": "Loop", "length": 1}],
             "clip": "Swing", "playAutomatically": true, "speed": 1}],
        "children": [{"name": "Head", "components": [{"type": "SpriteRenderer"}]}, {"name": "Spark"}]})"),
                                      "test", nullptr);
    ASSERT_TRUE(def);
    std::string error;
    GameObject* go = TemplateLibrary::Get().Instantiate(*def, nullptr, "test", &error);
    ASSERT_TRUE(go) << error;
    auto* anim = go->GetComponent<Animation>();
    ASSERT_EQ(anim->GetClipCount(), 2);
    EXPECT_TRUE(anim->IsPlaying("Swing")) << "played automatically";
    auto* head = go->transform().Find("Head")->GetComponent<SpriteRenderer>();
    GameObject& spark = go->transform().Find("Spark")->gameObject();
    // The active track starts with false, and automatic play has applied the first keys before any
    // tick.
    EXPECT_FALSE(spark.activeSelf());
    ASSERT_TRUE(head->sprite);
    EXPECT_EQ(head->sprite->name(), "hm01");

    for (int i = 0; i < 4; ++i) rt.Tick(kDt);  // 0.5 s
    // At 0.5 s position and alpha are halfway between their keys, while the sprite has just
    // reached its second key. Spark waits for its key at 0.75 s.
    EXPECT_NEAR(head->transform().localPosition.x, 1, 1e-5f);
    EXPECT_NEAR(head->transform().localPosition.y, 2, 1e-5f);
    EXPECT_NEAR(head->color.a, 0.5f, 1e-5f);
    EXPECT_EQ(head->sprite->name(), "hm02");
    EXPECT_FALSE(spark.activeSelf());
    for (int i = 0; i < 2; ++i) rt.Tick(kDt);  // 0.75 s
    EXPECT_TRUE(spark.activeSelf());

    EXPECT_EQ(AnimationClip::Load("Swing"), AnimationClip::Load("Swing")) << "parsed once";
    // An unknown property makes the whole clip fail to load, as a missing file does.
    assets.Write("anim/Bad.json", R"({"tracks": [{"property": "localWobble", "keys": []}]})");
    EXPECT_FALSE(AnimationClip::Load("Bad"));
    EXPECT_FALSE(AnimationClip::Load("Missing"));
    // The renderer lets go of its sprites first, then the atlas and unused assets are dropped, so
    // nothing cached here reaches the next test.
    DestroyImmediate(go);
    SpriteAtlas::Unload("Burst");
    SpriteAtlas::UnloadUnusedAssets();
}

}  // namespace
