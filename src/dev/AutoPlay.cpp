#include "dev/AutoPlay.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <type_traits>

#include "app/GameManager.hpp"
#include "app/base/FindManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Time.hpp"
#include "engine/render/Camera.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/RectTransform.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Input.hpp"
#include "stage/StageController_Score.hpp"
#include "ui/UIController_Skill.hpp"
#include "ui/UIHouseAd.hpp"
#include "ui/UIPopup_FruitRefill.hpp"
#include "ui/UIPopup_ResultRevive.hpp"
#include "ui/UIPopup_Review.hpp"
#include "ui/UIPopup_SkillSelectBlock.hpp"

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
// After a tap on the interface, frames for it to react (a popup closing, an advert starting) before
// the bot looks again, so one press is never doubled.
constexpr int kSettleFrames = 6;
// A tapped item whose effect has not started by then (the press was ignored, the offer closed, the
// advert missing) is given up.
constexpr int kItemGiveUpFrames = 240;
constexpr ItemType kItemTypes[] = {ItemType::Rotate, ItemType::Burst, ItemType::Change};

// Managers quietly (a bot must not fill the log), stage objects as they are published.
template <class T>
T* Find() {
    if constexpr (std::is_base_of_v<ISceneSingleton, T>)
        return FindManager<T>();
    else
        return T::Instance();
}

// Where a finger presses an element: the middle of its rectangle, in view pixels. None when the
// element is not there to be pressed (missing, hidden, or a button that is not interactable).
std::optional<engine::Vector2> PressPoint(const engine::GameObject* object) {
    if (!object || !object->activeInHierarchy()) return std::nullopt;
    if (auto* button = object->GetComponent<engine::ui::Button>(); button && !button->interactable())
        return std::nullopt;
    auto* rect = object->GetComponent<engine::ui::RectTransform>();
    if (!rect) return std::nullopt;
    return rect->worldMatrix().Apply(rect->rect().center());
}

std::optional<engine::Vector2> PressPoint(const engine::ui::Button* button) {
    return button ? PressPoint(&button->gameObject()) : std::nullopt;
}

bool Showing(const engine::Component* popup) {
    return popup && popup->gameObject().activeInHierarchy();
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

void AutoPlay::Tap(engine::Runtime& runtime, engine::Vector2 position) {
    Touch(runtime, position, kBegan);
    m_tapPending = true;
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
    if (m_options.useItems)
        for (ItemType item : kItemTypes)
            users->AddItemCount(item, m_options.itemStock - users->GetItemCount(item));
    users->ClearStageData();  // a new game, as the lobby's start button makes one
    gm->GameRefused = [this](const std::string& reason) { m_refused = reason; };
    gm->LoadStage();
    gm->GameRefused = nullptr;
    if (!m_refused.empty()) {
        spdlog::error("autoplay: the game refused to start: {}", m_refused);
        return;
    }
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
    m_tapPending = false;
    m_settleFrames = 0;
    m_popupFrames = 0;
    m_pendingItem = Item::None;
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
    // The box's pose once a frame, not once a fruit; the same sums as Transform::InverseTransformPoint.
    const engine::WorldPose box = engine::WorldPose::Of(*input->m_boxTransform);
    const engine::Quaternion toBox = box.rotation.Inverse();
    auto div = [](float a, float b) { return b == 0 ? 0.0f : a / b; };
    for (ObjectStep* fruit : drop->DropList()) {
        if (!fruit->IsDrop) continue;
        const engine::Vector3 d = toBox * (fruit->transform().position() - box.position);
        const engine::Vector3 local{div(d.x, box.scale.x), div(d.y, box.scale.y), div(d.z, box.scale.z)};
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

bool AutoPlay::ChooseItem(engine::Runtime& runtime) {
    if (!m_options.useItems || m_dropsSinceItem < m_options.dropsBeforeItem) return false;
    if (std::uniform_int_distribution<int>(0, 99)(m_random) >= m_options.itemChance) return false;
    auto* drop = Find<StageController_Drop>();
    auto* skill = UIController_Skill::Instance();
    if (!drop || !skill) return false;
    m_dropsSinceItem = 0;
    const int item = std::uniform_int_distribution<int>(0, 2)(m_random);
    if (item == static_cast<int>(Item::Change))
        m_changeTo = std::uniform_int_distribution<int>(0, 4)(m_random);
    else if (drop->DropList().empty())
        return false;
    const auto index = static_cast<size_t>(item);
    const auto point = index < skill->m_skillButtonObjects.size()
                           ? PressPoint(skill->m_skillButtonObjects[index].Get())
                           : std::nullopt;
    if (!point) return false;
    m_lastItem = item == 0 ? "Rotate" : item == 1 ? "Burst" : "Change";
    m_lastItemTime = engine::Time::time();
    Tap(runtime, *point);
    m_pendingItem = static_cast<Item>(item);
    m_pendingFrames = 0;
    return true;
}

void AutoPlay::Observe() {
    // The rating prompt between games lies outside what a replay plays back: it is declined at once.
    // One that comes during a game (at a fruit break, when the game-end prompt is off) is closed by a
    // tap, like the rest of the interface, so the replay holds it.
    const GameManager* game = Find<GameManager>();
    const Stage* playing = Find<Stage>();
    const bool inGame = game && game->GameStep == GameStep::InGame && playing && playing->IsPlay;
    if (!inGame && UIPopup_Review::GetActive()) UIPopup_Review::Instance()->Close();
    // The offer is up once its popup shows (it opens hidden and shows after the zoom).
    const bool offer = UIPopup_ResultRevive::GetActive() && Showing(UIPopup_ResultRevive::Instance());
    if (offer && !m_offerOpen) ++m_current.reviveOffers;
    if (!offer && m_offerOpen) {
        Stage* stage = Find<Stage>();
        GameManager* gm = Find<GameManager>();
        if (stage && stage->IsPlay && gm && gm->GameStep == GameStep::InGame) ++m_current.revives;
    }
    m_offerOpen = offer;
    if (UIPopup_FruitRefill::GetActive()) {
        if (++m_breakFrames == 1) ++m_current.refillBreaks;
    } else {
        m_breakFrames = 0;
    }
}

bool AutoPlay::HandlePopups(engine::Runtime& runtime) {
    std::optional<engine::Vector2> press;
    bool up = false;
    if (UIPopup_Review::GetActive()) {
        up = true;
        if (Showing(UIPopup_Review::Instance()))
            for (const auto& button : UIPopup_Review::Instance()->m_closeButtons)
                if (!press) press = PressPoint(button.Get());
    } else if (m_offerOpen) {
        up = true;
        auto* popup = UIPopup_ResultRevive::Instance();
        // A full box can end again right after a revive; a few revives a game show the path without
        // looping on a box that cannot be saved. Without adverts the countdown declines by itself.
        if (m_options.watchAdverts && popup && popup->EnableRevive() && !popup->StartRV())
            press = PressPoint(m_current.reviveOffers <= kMaxRevivesPerGame ? popup->m_reviveButton.Get()
                                                                            : popup->m_noThanksButton.Get());
    } else if (UIPopup_FruitRefill::GetActive()) {
        up = true;
        for (const auto& button : UIPopup_FruitRefill::Instance()->m_closeButtons)
            if (!press) press = PressPoint(button.Get());
    } else if (UIPopup_SkillSelectBlock::GetActive() && Showing(UIPopup_SkillSelectBlock::Instance())) {
        up = true;
        const auto& cells = UIPopup_SkillSelectBlock::Instance()->m_selectButtons;
        if (static_cast<size_t>(m_changeTo) < cells.size()) press = PressPoint(cells[m_changeTo].Get());
        if (m_pendingItem == Item::Change) {
            ++m_current.itemsUsed;
            ++m_current.itemsByKind[static_cast<int>(Item::Change)];
            m_pendingItem = Item::None;
        }
    } else if (auto* skill = UIController_Skill::Instance(); skill && skill->IsOfferShowing()) {
        up = true;
        // Taken when the advert can be watched, else closed.
        press = PressPoint(skill->m_itemUseButton.Get());
        if (!press) press = PressPoint(skill->m_itemCloseButton.Get());
    }
    if (!up) {
        m_popupFrames = 0;
        return false;
    }
    if (m_touchDown) {  // a finger that was down for the game is lifted first
        Touch(runtime, m_lastTouch, kEnded);
        return true;
    }
    m_gesture = Gesture::None;
    m_idleFrames = 0;
    if (++m_popupFrames > kPauseFrames && press) {
        Tap(runtime, *press);
        m_popupFrames = 0;
    }
    return true;
}

void AutoPlay::Play(engine::Runtime& runtime) {
    ++m_current.frames;
    Observe();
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
    if (m_tapPending) {  // the second half of a tap
        Touch(runtime, m_lastTouch, kEnded);
        m_tapPending = false;
        m_settleFrames = kSettleFrames;
        return;
    }
    // Nothing is played under a full-screen advert; a finger that was down is lifted first.
    if (UIHouseAd* ad = UIHouseAd::Instance(); ad && ad->IsFullScreenShowing()) {
        if (m_touchDown) Touch(runtime, m_lastTouch, kEnded);
        m_gesture = Gesture::None;
        return;
    }
    CheckContainment();
    if (m_settleFrames > 0) {
        --m_settleFrames;
        return;
    }
    if (HandlePopups(runtime)) return;
    if (!drop || !input || !camera) return;

    // The touch point's height: the middle of the container, well clear of the interface bands.
    const float screenY = ToScreen({0, 0, 0}).y;
    switch (m_gesture) {
        case Gesture::None: {
            if (m_pendingItem != Item::None) {
                // The item's effect starts from its button, or once the offer's advert was watched.
                const bool rotate = m_pendingItem == Item::Rotate && input->m_useRotate;
                const bool burst = m_pendingItem == Item::Burst && input->m_useBurst;
                if (rotate || burst) {
                    ++m_current.itemsUsed;
                    ++m_current.itemsByKind[static_cast<int>(m_pendingItem)];
                    m_pendingItem = Item::None;
                    m_gesture = rotate ? Gesture::Rotate : Gesture::Burst;
                    m_gestureFrame = 0;
                } else if (++m_pendingFrames > kItemGiveUpFrames) {
                    m_pendingItem = Item::None;
                }
                return;
            }
            if (!input->m_enableTouch || !drop->EnableDrop() || drop->IsRefillPopupOpen()) {
                m_idleFrames = 0;
                return;
            }
            if (++m_idleFrames < kPauseFrames) return;
            if (ChooseItem(runtime)) return;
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
