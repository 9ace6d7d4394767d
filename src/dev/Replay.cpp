/*
 * Records a game as its starting conditions plus the input of each frame, and plays it back by
 * feeding that input to a new game with the same seed. Recorder and Player each work through two
 * hooks: the one at frame start handles input, the render hook closes the frame. Both count the
 * frame in which the game starts as frame 0, and events and hashes are tied to that count. The
 * recorder hashes the stage at fixed intervals, and the player compares its own hashes with them
 * to find where a replay departs. Finish encodes the recording and hands it on as the proof of the
 * score.
 */
#include "dev/Replay.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>

#include "BuildInfo.hpp"
#include "ads/AdManager.hpp"
#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Object.hpp"
#include "platform/Deployment.hpp"
#include "platform/Services.hpp"
#include "player/UserDataManager.hpp"
#include "services/ScoreReplays.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Score.hpp"

#ifndef VDD_BUILD_REVISION
#define VDD_BUILD_REVISION "unknown"
#endif
#ifndef VDD_BUILD_TYPE
#define VDD_BUILD_TYPE ""
#endif

namespace replay {

namespace {

// Frames a replay waits in the lobby for the recorded adverts to be loaded before it starts anyway.
constexpr int kMaxLobbyFrames = 600;
// The order is that of PlayerData::items: Begin fills the counts and OnFrameStart restores them by
// this index, so both must use the same array.
constexpr ItemType kItemTypes[] = {ItemType::Rotate, ItemType::Burst, ItemType::Change};

// A 64-bit FNV-1a hash over raw bytes. Values are compared bit for bit, so the smallest float
// difference changes the result (even 0.0 against -0.0), and so does the order in which they are
// added.
class Hasher {
public:
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) m_h = (m_h ^ b[i]) * 0x100000001b3ull;
    }
    void F(float v) { Bytes(&v, sizeof v); }
    void I(int64_t v) { Bytes(&v, sizeof v); }
    uint64_t Value() const { return m_h; }

private:
    uint64_t m_h = 0xcbf29ce484222325ull;
};

bool InGame() {
    GameManager* gm = GameManager::Instance();
    Stage* stage = Stage::Instance();
    return gm && gm->GameStep == GameStep::InGame && stage && stage->IsPlay;
}

// MergeCount runs on from game to game, so the count at the start is subtracted. Without a score
// controller, score and watermelons keep the defaults of Result.
Result CurrentResult(uint64_t mergesAtStart, uint32_t frames) {
    Result r;
    if (auto* score = StageController_Score::Instance()) {
        r.score = score->GetScore();
        r.watermelons = score->GetWatermelonCount();
    }
    r.merges = static_cast<int64_t>(ObjectStep::MergeCount() - mergesAtStart);
    r.frames = frames;
    return r;
}

// Starts the recorded game in the updates of its frame, as the lobby's button did.
class ReplayStarter : public engine::Component {
public:
    Player* player = nullptr;
    void Update() override {
        if (player) player->StartGame();
        // Cleared so that another Update of this component could not start the game twice.
        player = nullptr;
        engine::Destroy(&gameObject());
    }
};

}  // namespace

// The id has the form version+revision-compiler-type and is cut to kMaxBuildId. Recording and
// checking both call this function, so an id that was cut still matches itself.
std::string BuildId() {
    std::string id = std::string(buildinfo::kVersion) + "+" + VDD_BUILD_REVISION;
#if defined(__clang__)
    // Clang defines __GNUC__ too, so it has to be tested first.
    id += "-clang" + std::to_string(__clang_major__);
#elif defined(__GNUC__)
    id += "-gcc" + std::to_string(__GNUC__);
#endif
    id += std::string("-") + VDD_BUILD_TYPE;
    return id.substr(0, Replay::kMaxBuildId);
}

// A replay stores input, not positions, so it relies on the same code computing the same game. A
// decoding error takes precedence over a build mismatch; with OtherBuild, `out` is filled all the
// same and `detail` names both builds.
LoadError AcceptForThisBuild(std::string_view bytes, Replay& out, std::string* detail) {
    const LoadError error = Decode(bytes, out, detail);
    if (error != LoadError::None || out.buildId == BuildId()) return error;
    if (detail) *detail = "recorded by " + out.buildId + ", this is " + BuildId();
    return LoadError::OtherBuild;
}

Adverts AdvertSettings(const platform::DeploymentSettings& s) {
    Adverts a;
    a.provider =
        s.GetString("AdProvider", "house") == "none" ? Adverts::Provider::None : Adverts::Provider::House;
    // The millisecond key wins when present; otherwise whole seconds are converted, so with
    // neither key set the result is 15 * 1000 = 15000.
    const int rewarded = s.Has("RewardedAdMilliseconds") ? s.GetInt("RewardedAdMilliseconds")
                                                         : s.GetInt("RewardedAdSeconds", 15) * 1000;
    a.rewardedMs = static_cast<uint32_t>(std::max(rewarded, 0));
    // Negative settings are raised to 0 before the cast, which would otherwise turn them into huge
    // unsigned values.
    a.interstitialMs = static_cast<uint32_t>(std::max(s.GetInt("InterstitialCloseSeconds", 5), 0)) * 1000;
    a.loadMs = static_cast<uint32_t>(std::max(s.GetInt("AdLoadMilliseconds", 500), 0));
    a.autoClose = s.GetBool("AdAutoClose", false);
    return a;
}

void UseAdvertSettings(const Adverts& a, platform::DeploymentSettings& s) {
    s.Set("AdProvider", a.provider == Adverts::Provider::None ? "none" : "house");
    s.Set("RewardedAdMilliseconds", static_cast<int>(a.rewardedMs));
    // This setting is kept in whole seconds. Values from AdvertSettings are multiples of 1000, so
    // 5 becomes 5000 and comes back as 5 without loss.
    s.Set("InterstitialCloseSeconds", static_cast<int>(a.interstitialMs / 1000));
    s.Set("AdLoadMilliseconds", static_cast<int>(a.loadMs));
    s.Set("AdAutoClose", a.autoClose);
    s.Set("AdFault", "");  // a faulty network's counters are not recorded: a replay runs without faults
}

// Fruits are hashed in list order, so the same fruits in another order give another hash. The sum
// covers the x and y position, two rotation components, velocity and width, then the held fruit
// and the score. Without a drop controller it is 0.
uint64_t StateHash() {
    Hasher h;
    auto* drop = StageController_Drop::Instance();
    if (!drop) return 0;
    for (ObjectStep* fruit : drop->DropList()) {
        h.I(static_cast<int64_t>(fruit->StepType()));
        h.I(fruit->IsDrop ? 1 : 0);
        const engine::Vector3 p = fruit->transform().position();
        h.F(p.x);
        h.F(p.y);
        const engine::Quaternion q = fruit->transform().rotation();
        h.F(q.z);
        h.F(q.w);
        const engine::Vector2 v = fruit->GetVelocity();
        h.F(v.x);
        h.F(v.y);
        h.F(fruit->Width());
    }
    if (ObjectStep* held = drop->FirstObject()) h.I(100 + static_cast<int64_t>(held->StepType()));
    if (auto* score = StageController_Score::Instance()) {
        h.I(score->GetScore());
        h.I(score->GetWatermelonCount());
    }
    return h.Value();
}

// ---- Recorder ----

Recorder::Recorder(std::function<void(const Replay&)> sink, bool items)
    : m_sink(std::move(sink)), m_items(items) {}

// The hooks keep `this`, so the recorder must stay where it is for as long as the runtime can call
// them.
void Recorder::Attach(engine::Runtime& runtime) {
    m_runtime = &runtime;
    runtime.AddFrameStartHook([this] { OnFrameStart(); });
    runtime.AddRenderHook([this] { OnFrameEnd(); });
}

// Reached through GameManager::GameStarting. It takes a snapshot of whatever the new game could
// depend on: settings, adverts, player data, view and clock. Player restores the same values
// before it starts its own game.
void Recorder::Begin(uint32_t seed, bool newGame) {
    // Player can only start a new game from a seed, so a game continued from a saved board could
    // not be rebuilt.
    if (!newGame) {
        spdlog::info("replay: a continued game is not recorded");
        ScoreReplays::GameUnrecorded();
        return;
    }
    engine::Runtime& rt = *m_runtime;
    m_replay = Replay{};
    m_replay.buildId = BuildId();
    m_replay.seed = seed;
    if (auto* users = UserDataManager::Instance()) {
        m_replay.skin = static_cast<uint8_t>(users->GetSkinType());
        m_replay.bg = static_cast<uint8_t>(users->GetBGType());
    }
    m_replay.items = m_items;
    if (platform::HasServices() && platform::Services().deployment)
        m_replay.adverts = AdvertSettings(*platform::Services().deployment);
    // Has to follow the assignment above, which replaces the whole adverts struct and would wipe
    // these live values.
    if (auto* ads = FindManager<AdManager>()) {
        m_replay.adverts.interstitialLoaded = ads->IsInterstitialReady();
        m_replay.adverts.rewardedLoaded = ads->IsRewardedAdReady();
        m_replay.adverts.pacingOn = ads->InterstitialPacingOn();
        m_replay.adverts.pacingClock = ads->CurrentInterstitialTime();
    }
    if (auto* users = UserDataManager::Instance()) {
        PlayerData& p = m_replay.player;
        p.fruitRefillCount = users->GetFruitRefillCount();
        p.review = users->GetReview();
        p.gameEndReview = users->GetGameEndReview();
        p.inAppReview = users->GetInAppReview();
        p.mode = static_cast<uint8_t>(users->GetMode());
        for (size_t i = 0; i < std::size(kItemTypes); ++i) p.items[i] = users->GetItemCount(kItemTypes[i]);
    }
    // Remembers whether the game began in a frame-start hook or later in the frame, because the
    // player has to start it at the same point for frame 0 to run the same way.
    m_replay.startPhase =
        rt.phase() == engine::FramePhase::FrameStart ? StartPhase::FrameStart : StartPhase::Update;
    m_viewW = rt.screen().width;
    m_viewH = rt.screen().height;
    m_replay.viewWidth = static_cast<uint16_t>(m_viewW);
    m_replay.viewHeight = static_cast<uint16_t>(m_viewH);
    const engine::TimeState& t = rt.time();
    // Filled by position, so the order must match the fields of StartTime. The accumulator is part
    // of it because the time left over decides when the next fixed step falls due.
    m_replay.start = {t.time,      t.unscaledTime,      t.fixedTime, rt.fixedAccumulator(),
                      t.deltaTime, t.unscaledDeltaTime, t.timeScale, t.fixedDeltaTime,
                      t.frameCount};
    m_paused = rt.applicationPaused();
    m_mergesAtStart = ObjectStep::MergeCount();
    m_frame = 0;
    m_on = true;
    ScoreReplays::GameBegan();
    // The input of the start frame: already here unless the game started before this hook ran.
    m_firstPending = !m_capturedThisFrame;
    // A game started during the updates finds this frame's input already past the hook, so it is
    // captured here as frame 0. One started by an earlier frame-start hook leaves that to
    // OnFrameStart.
    if (!m_firstPending) Capture(0);
}

// Ticks, view and pause are written only when they differ from the usual or last known value; key
// presses and touches are written whenever they occur. Events are appended with rising frame
// numbers, which Feed and FrameTicks rely on.
void Recorder::Capture(uint32_t frame) {
    engine::Runtime& rt = *m_runtime;
    auto push = [&](Event e) {
        e.frame = frame;
        m_replay.events.push_back(e);
    };
    // One tick is what FrameTicks assumes without an event, so only other counts are stored. The
    // start frame stores none, as FrameTicks cannot look it up before the game has started.
    if (frame > 0 && m_ticks != 1) push({.kind = EventKind::Ticks, .value = static_cast<uint8_t>(m_ticks)});
    if (rt.screen().width != m_viewW || rt.screen().height != m_viewH) {
        m_viewW = rt.screen().width;
        m_viewH = rt.screen().height;
        push({.kind = EventKind::View,
              .width = static_cast<uint16_t>(m_viewW),
              .height = static_cast<uint16_t>(m_viewH)});
    }
    if (rt.applicationPaused() != m_paused) {
        m_paused = rt.applicationPaused();
        push({.kind = EventKind::Pause, .value = static_cast<uint8_t>(m_paused ? 1 : 0)});
    }
    for (int k = 0; k < static_cast<int>(engine::KeyCode::Count); ++k)
        if (rt.input().GetKeyDown(static_cast<engine::KeyCode>(k)))
            push({.kind = EventKind::Key, .value = static_cast<uint8_t>(k)});
    // The finger number is reduced to its low four bits: 17 is stored as 1.
    for (const engine::Touch& t : rt.input().touches())
        push({.kind = EventKind::Touch,
              .finger = static_cast<uint8_t>(t.fingerId & 15),
              .phase = static_cast<uint8_t>(t.phase),
              .x = t.position.x,
              .y = t.position.y,
              .dx = t.deltaPosition.x,
              .dy = t.deltaPosition.y});
}

void Recorder::OnFrameStart() {
    // Tried every frame because the GameManager may not exist yet when Attach runs. A callback
    // that is already set is left in place.
    if (GameManager* gm = GameManager::Instance(); gm && !gm->GameStarting)
        gm->GameStarting = [this](uint32_t seed, bool newGame) { Begin(seed, newGame); };
    // Stays true until OnFrameEnd, which is how Begin can tell whether this hook has already run
    // in the current frame.
    m_capturedThisFrame = true;
    if (!m_on) return;
    // Begin in this frame's earlier hooks (the bot) left frame 0 to be captured here.
    if (!m_firstPending) ++m_frame;
    m_firstPending = false;
    Capture(m_frame);
}

void Recorder::OnFrameEnd() {
    m_capturedThisFrame = false;
    if (!m_on) return;
    // Entry k belongs to frame k * hashInterval, starting with frame 0. The hash is taken before
    // the test for the end, so a last frame that falls on the interval is included.
    if (m_frame % m_replay.hashInterval == 0) m_replay.hashes.push_back(StateHash());
    // Frames count from 0, so m_frame + 1 is the number recorded so far. At kMaxFrames the
    // recording is closed even if the game goes on.
    if (InGame() && m_frame + 1 < Replay::kMaxFrames) return;
    Finish();
}

void Recorder::Finish() {
    m_on = false;
    // Set before Encode so that the encoded replay carries its result. A last frame numbered 99
    // makes 100 frames.
    m_replay.result = CurrentResult(m_mergesAtStart, m_frame + 1);
    spdlog::info("replay: recorded a game of {} frames, score {}", m_replay.result.frames,
                 m_replay.result.score);
    // The proof of the score the game may submit.
    ScoreReplays::GameRecorded(Encode(m_replay), m_replay.result.score);
    if (m_sink) m_sink(m_replay);
}

// ---- Player ----

Player::Player(Replay replay) : m_replay(std::move(replay)) {}

void Player::Attach(engine::Runtime& runtime) {
    m_runtime = &runtime;
    runtime.AddFrameStartHook([this] { OnFrameStart(); });
    runtime.AddRenderHook([this] { OnFrameEnd(); });
}

// Looks one frame ahead, so it has to be asked before OnFrameStart advances m_frame: during frame
// 41 it searches the events of frame 42. Nothing is consumed, and Feed has already moved m_next
// past the current frame, so the scan begins at the right place.
int Player::FrameTicks() const {
    if (!m_started) return 1;
    const uint32_t next = m_frame + 1;
    for (size_t i = m_next; i < m_replay.events.size() && m_replay.events[i].frame == next; ++i)
        if (m_replay.events[i].kind == EventKind::Ticks) return m_replay.events[i].value;
    return 1;
}

// Applies the events of one frame in recorded order and leaves m_next at the first event of a
// later one. Events of frames already past are skipped without being applied.
void Player::Feed(uint32_t frame) {
    engine::Runtime& rt = *m_runtime;
    rt.input().BeginFrame();
    for (; m_next < m_replay.events.size() && m_replay.events[m_next].frame <= frame; ++m_next) {
        const Event& e = m_replay.events[m_next];
        if (e.frame < frame) continue;
        switch (e.kind) {
            case EventKind::Touch: {
                engine::Touch t;
                t.fingerId = e.finger;
                t.phase = static_cast<engine::TouchPhase>(e.phase);
                t.position = {e.x, e.y};
                t.deltaPosition = {e.dx, e.dy};
                rt.input().AddTouch(t);
                rt.input().SetPointer(t.position);
                break;
            }
            case EventKind::Key:
                rt.input().SetKeyDown(static_cast<engine::KeyCode>(e.value));
                break;
            case EventKind::Pause:
                rt.SetApplicationPaused(e.value != 0);
                break;
            case EventKind::Focus:
                rt.SetApplicationFocus(e.value != 0);
                break;
            // The safe area becomes the whole view, as the recording holds no safe area of its
            // own.
            case EventKind::View:
                rt.screen().width = e.width;
                rt.screen().height = e.height;
                rt.screen().safeWidth = e.width;
                rt.screen().safeHeight = e.height;
                break;
            // FrameTicks has read it before the frame began, so it is only stepped over here.
            case EventKind::Ticks:
                break;
        }
    }
}

// Called from the frame-start hook or from ReplayStarter, depending on the recorded phase. A
// second call does nothing.
void Player::StartGame() {
    engine::Runtime& rt = *m_runtime;
    GameManager* gm = GameManager::Instance();
    if (!gm || m_started) return;
    const StartTime& s = m_replay.start;
    engine::TimeState& t = rt.time();
    // The clock is put back directly before LoadStage, so the game starts on the recorded times
    // and not on those of the wait in the lobby.
    t.time = s.time;
    t.unscaledTime = s.unscaledTime;
    t.fixedTime = s.fixedTime;
    t.deltaTime = s.deltaTime;
    t.unscaledDeltaTime = s.unscaledDeltaTime;
    t.timeScale = s.timeScale;
    t.fixedDeltaTime = s.fixedDeltaTime;
    t.frameCount = s.frameCount;
    rt.SetFixedAccumulator(s.accumulator);
    if (auto* ads = FindManager<AdManager>())
        ads->SetInterstitialPacing(m_replay.adverts.pacingOn, m_replay.adverts.pacingClock);
    m_mergesAtStart = ObjectStep::MergeCount();
    gm->SetNextGameSeed(m_replay.seed);
    gm->LoadStage(true);
    // LoadStage may refuse, so the game step decides. On failure the player is done without an
    // outcome.
    m_started = gm->GameStep == GameStep::InGame;
    if (!m_started) {
        spdlog::error("replay: the game did not start");
        m_done = true;
    }
}

// Before the game it passes through stages on separate frames: wait for the lobby, restore the
// player's data, wait for the adverts, start. Afterwards it only advances the frame and feeds it.
void Player::OnFrameStart() {
    if (m_done) return;
    engine::Runtime& rt = *m_runtime;
    if (m_started) {
        ++m_frame;
        Feed(m_frame);
        return;
    }
    GameManager* gm = GameManager::Instance();
    auto* users = UserDataManager::Instance();
    if (!gm || !users || !gm->StartupFinished()) return;
    if (gm->GameStep != GameStep::Main && gm->GameStep != GameStep::GameEnd) return;
    if (!m_armed) {
        // The recorded look and view; a frame later the game starts on them.
        if (static_cast<uint8_t>(users->GetSkinType()) != m_replay.skin)
            users->SetSkinType(static_cast<SkinType>(m_replay.skin));
        if (static_cast<uint8_t>(users->GetBGType()) != m_replay.bg)
            users->SetBGType(static_cast<BGType>(m_replay.bg));
        // Hearts are only ever raised here, so that a lack of them does not keep the game from
        // starting.
        if (auto* vars = VariableManager::Instance())
            users->SetHeart(std::max(users->GetHeart(), vars->HeartMaxCount));
        const PlayerData& p = m_replay.player;
        users->SetFruitRefillCount(p.fruitRefillCount);
        users->SetReview(p.review);
        users->SetGameEndReview(p.gameEndReview);
        users->SetInAppReview(p.inAppReview);
        users->SetMode(static_cast<Mode>(p.mode));
        // AddItemCount takes a difference: with 1 recorded and 4 owned it adds -3, which leaves 1.
        for (size_t i = 0; i < std::size(kItemTypes); ++i)
            users->AddItemCount(kItemTypes[i], p.items[i] - users->GetItemCount(kItemTypes[i]));
        m_armed = true;
        return;
    }
    // The full-screen adverts the game found loaded (a revive or an item offer needs one).
    if (auto* ads = FindManager<AdManager>(); ads && ++m_armedFrames < kMaxLobbyFrames) {
        // Both states must equal the recorded ones, so an advert that was not loaded then also
        // holds the start back if it is loaded now. After kMaxLobbyFrames the wait is given up.
        const Adverts& a = m_replay.adverts;
        if (ads->IsInterstitialReady() != a.interstitialLoaded ||
            ads->IsRewardedAdReady() != a.rewardedLoaded)
            return;
    }
    rt.screen().width = m_replay.viewWidth;
    rt.screen().height = m_replay.viewHeight;
    rt.screen().safeX = rt.screen().safeY = 0;
    rt.screen().safeWidth = m_replay.viewWidth;
    rt.screen().safeHeight = m_replay.viewHeight;
    m_frame = 0;
    // Frame 0 is fed before the game starts, so its input is in place for whatever the game reads
    // in that frame.
    Feed(0);
    if (m_replay.startPhase == StartPhase::FrameStart) {
        StartGame();
    } else {
        // Adding a component moves the start from this hook into the updates, where the recorded
        // game began.
        engine::GameObject* go = engine::GameObject::Create("ReplayStarter");
        go->AddComponent<ReplayStarter>()->player = this;
    }
}

void Player::OnFrameEnd() {
    if (m_done || !m_started) return;
    // With an interval of 60, frame 120 is checked against hashes[2]. A mismatch is noted once and
    // the replay plays on, so the final result can still be compared.
    const uint32_t index = m_frame / m_replay.hashInterval;
    if (m_frame % m_replay.hashInterval == 0 && index < m_replay.hashes.size() && !m_departed &&
        StateHash() != m_replay.hashes[index])
        m_departed = m_frame;
    // At the recorded last frame the replay is over, whether the game ended there or not.
    if (InGame() && m_frame + 1 < m_replay.result.frames) return;
    m_done = true;
    // Frames are counted as in Recorder::Finish, so a faithful replay gives an equal Result.
    m_outcome = CurrentResult(m_mergesAtStart, m_frame + 1);
}

}  // namespace replay
