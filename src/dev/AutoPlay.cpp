#include "dev/AutoPlay.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageController_Score.hpp"
#include "ui/UIHouseAd.hpp"
#include "ui/UIPopup_FruitRefill.hpp"
#include "ui/UIPopup_ResultRevive.hpp"
#include "ui/UIPopup_Review.hpp"

namespace {

enum Phase { kBegan = 0, kMoved = 1, kEnded = 2 };

// The container in its own frame: the centres of the walls and of the floor (the template's box).
constexpr float kWallX = 4.6875f;
constexpr float kFloorY = -5.625f;
// Frames the bot waits between gestures, like a player's short look before the next tap.
constexpr int kPauseFrames = 2;
constexpr int kMaxRevivesPerGame = 3;
// Rotate: pixels per frame of drag, and frames per sweep before turning back.
constexpr float kRotateDragPx = 6.0f;
constexpr int kRotateSweepFrames = 24;

// Managers quietly (a bot must not fill the log), stage objects as they are published.
template <class T>
T* Find() {
    if constexpr (std::is_base_of_v<ISceneSingleton, T>)
        return FindManager<T>();
    else
        return T::Instance();
}

}  // namespace

AutoPlay::AutoPlay(Options options) : m_options(options), m_random(options.seed) {}

void AutoPlay::Attach(engine::Runtime& runtime) {
    runtime.AddFrameStartHook([this, &runtime] { OnFrameStart(runtime); });
}

engine::Vector2 AutoPlay::ToScreen(engine::Vector3 world) const {
    const engine::Camera* camera = engine::Camera::main();
    if (!camera) return {};
    const engine::Vector3 p = camera->WorldToScreenPoint(world);
    return {p.x, p.y};
}

void AutoPlay::Touch(engine::Runtime& runtime, engine::Vector2 position, int phase) {
    engine::Touch t;
    t.fingerId = 0;
    t.position = position;
    t.deltaPosition = phase == kBegan ? engine::Vector2{} : position - m_lastTouch;
    t.phase = phase == kBegan   ? engine::TouchPhase::Began
              : phase == kMoved ? engine::TouchPhase::Moved
                                : engine::TouchPhase::Ended;
    runtime.input().AddTouch(t);
    m_lastTouch = position;
    m_touchDown = phase != kEnded;
}

void AutoPlay::OnFrameStart(engine::Runtime& runtime) {
    if (Finished()) return;
    GameManager* gm = Find<GameManager>();
    if (!gm || !gm->StartupFinished()) return;
    switch (m_state) {
        case State::WaitLobby:
            if (gm->GameStep == GameStep::Main || gm->GameStep == GameStep::GameEnd) StartGame();
            break;
        case State::Playing:
            Play(runtime);
            break;
        case State::WaitEnd:
            if (gm->GameStep != GameStep::InGame) m_state = State::WaitLobby;
            break;
    }
}

void AutoPlay::StartGame() {
    GameManager* gm = Find<GameManager>();
    UserDataManager* users = Find<UserDataManager>();
    if (!gm || !users) return;
    if (m_options.refillHearts)
        if (auto* vars = Find<VariableManager>())
            users->SetHeart(std::max(users->GetHeart(), vars->HeartMaxCount));
    users->ClearStageData();  // a new game, as the lobby's start button makes one
    gm->LoadStage();
    if (gm->GameStep != GameStep::InGame) {
        spdlog::error("autoplay: the game did not start (no heart?)");
        m_games.push_back({});  // counted, so a bot without hearts cannot spin forever
        return;
    }
    m_current = {};
    m_mergesAtStart = ObjectStep::MergeCount();
    m_startTime = engine::Time::time();
    m_outsideIds.clear();
    m_lastItem = "none";
    m_lastItemTime = m_startTime;
    m_gesture = Gesture::None;
    m_idleFrames = 0;
    m_dropsSinceItem = 0;
    m_offerOpen = false;
    m_breakFrames = 0;
    m_state = State::Playing;
}

void AutoPlay::FinishGame(bool endedByCheck) {
    if (auto* score = Find<StageController_Score>()) m_current.score = score->GetScore();
    m_current.merges = static_cast<int64_t>(ObjectStep::MergeCount() - m_mergesAtStart);
    m_current.gameSeconds = engine::Time::time() - m_startTime;
    m_current.endedByCheck = endedByCheck;
    m_games.push_back(m_current);
    spdlog::info("autoplay: game {} over: score {}, {} merges, {} drops, {:.1f} s", m_games.size(),
                 m_current.score, m_current.merges, m_current.drops, m_current.gameSeconds);
    m_gesture = Gesture::None;
    m_state = State::WaitEnd;
}

void AutoPlay::CheckContainment() {
    auto* drop = Find<StageController_Drop>();
    auto* input = Find<StageController_Input>();
    if (!drop || !input || !input->m_boxTransform) return;
    for (ObjectStep* fruit : drop->DropList()) {
        if (!fruit->IsDrop) continue;
        const engine::Vector3 local =
            input->m_boxTransform->InverseTransformPoint(fruit->transform().position());
        if (std::fabs(local.x) <= kWallX && local.y >= kFloorY) continue;
        const int32_t id = fruit->GetInstanceID();
        if (std::find(m_outsideIds.begin(), m_outsideIds.end(), id) != m_outsideIds.end()) continue;
        m_outsideIds.push_back(id);
        ++m_current.fruitsOutside;
        const engine::Vector2 v = fruit->GetVelocity();
        spdlog::error(
            "autoplay: a fruit left the container: size {}, at ({:.2f}, {:.2f}) in the box's frame, velocity "
            "({:.2f}, {:.2f}), {} body, {}, game time {:.2f} s, last item {} {:.2f} s ago",
            static_cast<int>(fruit->StepType()), local.x, local.y, v.x, v.y,
            fruit->m_isRigidbody3D ? "3D" : "2D",
            input->m_useRotate  ? "while rotating"
            : input->m_useBurst ? "while Burst waits"
                                : "while dropping",
            engine::Time::time() - m_startTime, m_lastItem, engine::Time::time() - m_lastItemTime);
    }
}

float AutoPlay::ChooseDropX() {
    auto* drop = Find<StageController_Drop>();
    ObjectStep* held = drop ? drop->FirstObject() : nullptr;
    const float left = drop->m_border.x, right = drop->m_border.y;
    const float radius = held ? held->Width() * 0.5f : 0.5f;
    const std::vector<ObjectStep*> fruits = drop->DropList();

    // The highest fruit of the held size: dropping straight onto it makes the two meet.
    ObjectStep* match = nullptr;
    for (ObjectStep* f : fruits)
        if (held && f->IsDrop && f->StepType() == held->StepType() &&
            (!match || f->transform().position().y > match->transform().position().y))
            match = f;
    if (match) return match->transform().position().x;

    // Otherwise the lowest column: the top of the fruits under each of a few columns.
    constexpr int kColumns = 9;
    float bestTop = std::numeric_limits<float>::max();
    std::vector<float> best;
    for (int i = 0; i < kColumns; ++i) {
        const float x = left + radius + (right - left - 2 * radius) * static_cast<float>(i) / (kColumns - 1);
        float top = -std::numeric_limits<float>::max();
        for (ObjectStep* f : fruits) {
            if (!f->IsDrop) continue;
            const engine::Vector3 p = f->transform().position();
            const float r = f->Width() * 0.5f;
            if (std::fabs(p.x - x) < r + radius) top = std::max(top, p.y + r);
        }
        if (top < bestTop - 1e-3f) {
            bestTop = top;
            best.assign(1, x);
        } else if (std::fabs(top - bestTop) <= 1e-3f) {
            best.push_back(x);
        }
    }
    if (best.empty()) return (left + right) * 0.5f;
    return best[std::uniform_int_distribution<size_t>(0, best.size() - 1)(m_random)];
}

bool AutoPlay::ChooseItem() {
    if (!m_options.useItems || m_dropsSinceItem < m_options.dropsBeforeItem) return false;
    if (std::uniform_int_distribution<int>(0, 99)(m_random) >= m_options.itemChance) return false;
    auto* drop = Find<StageController_Drop>();
    auto* input = Find<StageController_Input>();
    if (!drop || !input) return false;
    m_dropsSinceItem = 0;
    ++m_current.itemsUsed;
    const int item = std::uniform_int_distribution<int>(0, 2)(m_random);
    m_lastItem = item == 0 ? "Rotate" : item == 1 ? "Burst" : "Change";
    m_lastItemTime = engine::Time::time();
    switch (item) {
        case 0:
            input->UseRotateItem(true);
            m_gesture = Gesture::Rotate;
            break;
        case 1: {
            if (drop->DropList().empty()) return false;
            input->UseBurstItem();
            m_gesture = Gesture::Burst;
            break;
        }
        default:
            drop->UseChangeItem(static_cast<StepType>(std::uniform_int_distribution<int>(0, 4)(m_random)));
            m_gesture = Gesture::None;
            m_idleFrames = 0;
            return true;
    }
    m_gestureFrame = 0;
    return true;
}

// Takes the revive offer and closes the refill break; counts both. The rating prompt is declined.
void AutoPlay::HandleAdverts() {
    if (UIPopup_Review::GetActive()) UIPopup_Review::Instance()->Close();
    // The offer is up once its popup shows (it opens hidden and shows after the zoom).
    const bool offer =
        UIPopup_ResultRevive::GetActive() && UIPopup_ResultRevive::Instance()->gameObject().activeSelf();
    if (offer && !m_offerOpen) ++m_current.reviveOffers;
    if (!offer && m_offerOpen) {
        Stage* stage = Find<Stage>();
        GameManager* gm = Find<GameManager>();
        if (stage && stage->IsPlay && gm && gm->GameStep == GameStep::InGame) ++m_current.revives;
    }
    m_offerOpen = offer;
    if (offer && m_options.watchAdverts) {
        auto* popup = UIPopup_ResultRevive::Instance();
        // A full box can end again right after a revive; a few revives a game show the path without
        // looping on a box that cannot be saved.
        if (popup && popup->EnableRevive() && !popup->StartRV()) {
            if (m_current.reviveOffers <= kMaxRevivesPerGame)
                popup->OnClick_Revive();
            else
                popup->OnClick_NoThanks();
        }
    }
    if (UIPopup_FruitRefill::GetActive()) {
        if (++m_breakFrames == 1) ++m_current.refillBreaks;
        if (m_breakFrames > kPauseFrames) UIPopup_FruitRefill::Instance()->Close();
    } else {
        m_breakFrames = 0;
    }
}

void AutoPlay::Play(engine::Runtime& runtime) {
    ++m_current.frames;
    HandleAdverts();
    // Nothing is played under a full-screen advert; a finger that was down is lifted first.
    if (UIHouseAd* ad = UIHouseAd::Instance(); ad && ad->IsFullScreenShowing()) {
        if (m_touchDown) Touch(runtime, m_lastTouch, kEnded);
        m_gesture = Gesture::None;
        return;
    }
    GameManager* gm = Find<GameManager>();
    Stage* stage = Find<Stage>();
    auto* drop = Find<StageController_Drop>();
    auto* input = Find<StageController_Input>();
    const engine::Camera* camera = engine::Camera::main();
    if (!gm || gm->GameStep != GameStep::InGame || !stage || !stage->IsPlay) {
        if (m_touchDown) Touch(runtime, m_lastTouch, kEnded);
        FinishGame(true);
        return;
    }
    if (engine::Time::time() - m_startTime > kMaxGameSeconds) {
        spdlog::error("autoplay: the game is still running after {} s; ending it", kMaxGameSeconds);
        stage->GameEnd();
        FinishGame(false);
        return;
    }
    CheckContainment();
    if (!drop || !input || !camera) return;

    // The touch point's height: the middle of the container, well clear of the interface bands.
    const float screenY = ToScreen({0, 0, 0}).y;
    switch (m_gesture) {
        case Gesture::None: {
            if (!input->m_enableTouch || !drop->EnableDrop() || drop->IsRefillPopupOpen()) {
                m_idleFrames = 0;
                return;
            }
            if (++m_idleFrames < kPauseFrames) return;
            if (ChooseItem()) return;
            m_touchPos = {ToScreen({ChooseDropX(), 0, 0}).x, screenY};
            Touch(runtime, m_touchPos, kBegan);
            m_gesture = Gesture::Drop;
            m_gestureFrame = 0;
            return;
        }
        case Gesture::Drop:
            if (++m_gestureFrame == 1) {
                Touch(runtime, m_touchPos, kMoved);
            } else {
                Touch(runtime, m_touchPos, kEnded);
                ++m_current.drops;
                ++m_dropsSinceItem;
                m_gesture = Gesture::None;
                m_idleFrames = 0;
            }
            return;
        case Gesture::Rotate: {
            const int f = m_gestureFrame++;
            if (f == 0) {
                m_touchPos = {ToScreen({0, 0, 0}).x, screenY};
                Touch(runtime, m_touchPos, kBegan);
                return;
            }
            if (!input->m_useRotate) {
                if (m_touchDown) Touch(runtime, m_touchPos, kEnded);
                m_gesture = Gesture::None;
                m_idleFrames = 0;
                return;
            }
            // Sweep right, back past the start, and right again: a half sweep, then full ones.
            const int sweep = (f + kRotateSweepFrames / 2) / kRotateSweepFrames;
            m_touchPos.x += (sweep % 2 == 0 ? 1.0f : -1.0f) * kRotateDragPx;
            Touch(runtime, m_touchPos, kMoved);
            return;
        }
        case Gesture::Burst: {
            const int f = m_gestureFrame++;
            if (f == 0) {
                ObjectStep* target = nullptr;
                for (ObjectStep* fruit : drop->DropList())
                    if (fruit->IsDrop &&
                        (!target || fruit->transform().position().y > target->transform().position().y))
                        target = fruit;
                if (!target) {  // nothing to smash any more: a tap on empty space leaves Burst waiting
                    m_touchPos = {ToScreen({0, 0, 0}).x, screenY};
                } else {
                    m_touchPos = ToScreen(target->transform().position());
                }
                Touch(runtime, m_touchPos, kBegan);
            } else if (f == 1) {
                Touch(runtime, m_touchPos, kEnded);
            } else if (!input->m_useBurst && !input->m_waitBurstRoutine.IsRunning()) {
                m_gesture = Gesture::None;  // the hammer is back in its pool
                m_idleFrames = 0;
            } else if (input->m_useBurst && f > 30) {
                m_gestureFrame = 0;  // the tap missed (the fruit moved or merged): try again
            }
            return;
        }
    }
}
