/*
 * Listeners added at game start feed every touch to OnTouchDown, OnTouchPress and OnTouchUp, where
 * m_dropTouch, m_useBurst and m_useRotate choose the branch that runs. A drop is armed on down,
 * aimed on press and released on up, while Burst picks its fruit on down and hands it to
 * StartHammer on up. Rotate takes its tilt from the press handler, but its clock, the turn back
 * and the end of the item belong to Update. m_enableTouch gates the handlers and Update alike, so
 * while a hammer is playing nothing here moves on.
 */
#include "stage/StageController_Input.hpp"

#include <cmath>

#include "app/base/InputManager.hpp"
#include "app/base/VariableManager.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/physics/Layers.hpp"
#include "engine/physics2d/Physics2D.hpp"
#include "engine/physics3d/Physics.hpp"
#include "engine/render/Camera.hpp"
#include "stage/EffectManager.hpp"
#include "stage/Function.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageLinks.hpp"

namespace {

// EndInput removes listeners by walking this list, so a touch added in GameStart needs its entry
// here too.
constexpr Touch kTouches[] = {Touch::M1_Down, Touch::M1_Press, Touch::M1_Up};
// Change has no mode in this controller, but its guide is switched off with the others when input
// ends.
constexpr ItemType kGuideItems[] = {ItemType::Rotate, ItemType::Burst, ItemType::Change};

// With no VariableManager the time is 0: presses tilt nothing, and Update starts turning the box
// back on the first frame after the first touch.
float RotateItemTime() {
    auto* variables = FindManager<VariableManager>();
    return variables ? variables->RotateItemTime : 0.0f;
}

float RotateItemSensitivity() {
    auto* variables = FindManager<VariableManager>();
    return variables ? variables->RotateItemSensitivity : 0.0f;
}

// The rotation about z in (-180, 180] degrees: the shorter way back to upright.
float SignedAngleZ(const engine::Quaternion& q) {
    float z = q.eulerAngles().z;
    // An angle of 350 becomes -10, so the box turns back by 10 degrees and not by 350; 180 stays
    // 180.
    if (z > 180.0f) z -= 360.0f;
    return z;
}

// The order matters: the effect needs the position and width of a fruit that still exists, and the
// fruit leaves the drop list before it is destroyed, so the list holds no dead entry.
void RemoveFruitNow(ObjectStep& fruit) {
    StageLinks::CallPlayEffect(EffectType::Pop, fruit.transform().position(), {fruit.Width()});
    StageLinks::CallRemoveDropList(fruit);
    engine::Destroy(&fruit.gameObject());
}

}  // namespace

// Input stays off until GameStart, and the item flags are cleared so that an item left running in
// one game does not carry over into the next.
void StageController_Input::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    m_enableTouch = false;
    m_dropTouch = false;
    m_useRotate = false;
    m_useRotateFirstTouch = false;
    m_curTIme = 0;
    m_useBurst = false;
    m_selected = nullptr;
    if (m_closeCollider) m_closeCollider->SetActive(false);
}

void StageController_Input::Clear(const Parameters& parameters) {
    EndInput();
    // EndInput leaves this routine alone, so after GameEnd it may still run out and its own IsPlay
    // test decides. Clear stops it outright.
    m_endCheckRoutine.Stop();
    StageController::Clear(parameters);
}

void StageController_Input::GameStart() {
    m_enableTouch = true;
    auto* input = FindManager<InputManager>();
    if (!input) return;
    const int32_t id = GetInstanceID();
    // The listeners outlive this call, so they hold a Ref and test it before use instead of
    // relying on a bare this.
    engine::Ref<StageController_Input> self(this);
    input->AddListener(Touch::M1_Down, id, [self](engine::Vector2 pos) {
        if (self) self->OnTouchDown(pos);
    });
    input->AddListener(Touch::M1_Press, id, [self](engine::Vector2 pos) {
        if (self) self->OnTouchPress(pos);
    });
    input->AddListener(Touch::M1_Up, id, [self](engine::Vector2 pos) {
        if (self) self->OnTouchUp(pos);
    });
}

void StageController_Input::GameEnd() {
    EndInput();
}

// Shared by GameEnd and Clear. Each step can be repeated, so a Clear that follows a GameEnd does
// no harm.
void StageController_Input::EndInput() {
    m_enableTouch = false;
    if (auto* input = FindManager<InputManager>())
        for (Touch touch : kTouches) input->RemoveListener(touch, GetInstanceID());
    if (auto& links = Links::Get(); links.ActiveItemGuide)
        for (ItemType item : kGuideItems) links.ActiveItemGuide(item, false);
    // The last step of WaitBurst sets m_enableTouch again; left running, it would reopen input
    // after the game has ended.
    m_waitBurstRoutine.Stop();
}

// Switching the item off does not bring the end checks back. Update does that through a delayed
// routine, so another caller passing false has to arrange it as well.
void StageController_Input::UseRotateItem(bool active) {
    auto& links = Links::Get();
    auto* drop = StageController_Drop::Instance();
    if (active) {
        m_curTIme = 0;
        // m_dropTouch stays set after a drop, and OnTouchPress tests it before m_useRotate; left
        // set, the finger would aim a fruit and not tilt the box.
        m_dropTouch = false;
        m_useRotate = true;
        m_useRotateFirstTouch = false;
        // A delayed re-enable from an earlier Rotate could otherwise switch the checks on in the
        // middle of this one.
        m_endCheckRoutine.Stop();
        // A fruit pushed up by the tilt must not end the game.
        ActiveEndChecks(false);
        if (m_closeCollider) m_closeCollider->SetActive(true);
        if (drop) {
            drop->ActiveGenerator(false);
            drop->ActiveRigidbody(false);
        }
        if (links.ActiveItemGuide) links.ActiveItemGuide(ItemType::Rotate, true);
    } else {
        if (m_closeCollider) m_closeCollider->SetActive(false);
        if (drop) {
            drop->ActiveGenerator(true);
            drop->ActiveRigidbody(true);
            for (ObjectStep* fruit : drop->DropList()) fruit->LimitSpeed(kMaxSpeedAfterRotate);
        }
        if (links.ActiveItemGuide) links.ActiveItemGuide(ItemType::Rotate, false);
        m_useRotate = false;
        m_useRotateFirstTouch = false;
    }
}

void StageController_Input::UseBurstItem() {
    m_useBurst = true;
    // OnTouchUp tests m_dropTouch before m_useBurst, so a flag left from an earlier drop would
    // release a fruit where the hammer was meant to strike.
    m_dropTouch = false;
    if (auto& links = Links::Get(); links.ActiveItemGuide) links.ActiveItemGuide(ItemType::Burst, true);
}

bool StageController_Input::PickFruit(engine::Vector2 screenPos, ObjectStep*& fruit) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return false;
    // Only the origin of this ray is used: x and y give the 2D test point, and the 3D ray runs
    // from it along +z for at most kPickDistance. This relies on a camera looking along +z whose
    // rays start at the touched spot, as with an orthographic view.
    const engine::Ray ray = camera->ScreenPointToRay({screenPos.x, screenPos.y, 0});
    const int mask = engine::LayerMask::GetMask({"Object"});
    if (engine::Collider2D* hit2D = engine::Physics2D::OverlapPoint({ray.origin.x, ray.origin.y}, mask)) {
        // The search goes up through the parents, so a collider on a child object still finds its
        // fruit.
        fruit = hit2D->gameObject().GetComponentInParent<ObjectStep>();
        return true;
    }
    engine::RaycastHit hit;
    if (engine::Physics::Raycast(ray.origin, {0, 0, 1}, kPickDistance, mask, hit) && hit.collider) {
        fruit = hit.collider->gameObject().GetComponentInParent<ObjectStep>();
        return true;
    }
    return false;
}

void StageController_Input::OnTouchDown(engine::Vector2 pos) {
    if (!m_enableTouch) return;
    if (m_useBurst) {
        // A collider that is not a fruit clears the choice; nothing at all leaves it.
        if (ObjectStep* fruit = nullptr; PickFruit(pos, fruit)) m_selected = fruit;
    } else if (m_useRotate) {
        // Setting this flag is what starts the clock in Update; the hand hint is hidden only on
        // that first touch.
        if (!m_useRotateFirstTouch) {
            m_useRotateFirstTouch = true;
            if (auto& links = Links::Get(); links.SetShakeHandObject) links.SetShakeHandObject(false);
        }
        // Each new touch sets a new reference point, so lifting the finger and touching elsewhere
        // does not make the box jump.
        m_firstTouchPos = pos;
    } else {
        m_dropTouch = true;
    }
}

void StageController_Input::OnTouchPress(engine::Vector2 pos) {
    if (!m_enableTouch) return;
    if (m_dropTouch) {
        const engine::Vector3 world = Function::GetWorldPositionOnPlaneVector(pos, {0, 0, 1}, {0, 0, 0});
        if (auto* drop = StageController_Drop::Instance()) drop->SetPosition(world);
    } else if (m_useRotate && m_curTIme < RotateItemTime()) {
        // Both directions add up: a move of 10 right and 5 up at a sensitivity of 0.2 turns the
        // box by 3 degrees, while 10 right and 10 down cancel out. The reference point then moves
        // along, so each press adds only the movement since the last one.
        const float angle =
            ((pos.x - m_firstTouchPos.x) + (pos.y - m_firstTouchPos.y)) * RotateItemSensitivity();
        m_firstTouchPos = pos;
        if (m_boxTransform)
            m_boxTransform->localRotation = engine::Quaternion::AngleZ(angle) * m_boxTransform->localRotation;
    }
}

// Burst strikes the fruit chosen on touch down, even if the finger has slid off it since. With no
// fruit chosen, nothing happens and the item stays active.
void StageController_Input::OnTouchUp(engine::Vector2 pos) {
    if (!m_enableTouch) return;
    if (m_dropTouch) {
        if (auto* drop = StageController_Drop::Instance()) drop->Drop();
    } else if (m_useBurst && m_selected) {
        StartHammer(*m_selected);
    }
}

void StageController_Input::StartHammer(ObjectStep& fruit) {
    Effect* effect = nullptr;
    if (auto* effects = FindManager<EffectManager>())
        effect = effects->Generate(EffectType::Item_Burst, {&fruit.gameObject(), fruit.Width()});
    m_waitBurstRoutine.Stop();
    m_selected = nullptr;
    // The item counts as used from here, before the effect is checked, so both endings below leave
    // the Burst mode.
    m_useBurst = false;
    if (auto& links = Links::Get(); links.ActiveItemGuide) links.ActiveItemGuide(ItemType::Burst, false);
    if (!effect) {
        // No hammer to show: the item still does its work.
        RemoveFruitNow(fruit);
        return;
    }
    effect->transform().SetPosition(fruit.transform().position());
    effect->Play();
    // Switched off before the routine starts, because the routine switches it on again; in the
    // other order a wait that ended at once would leave input off.
    m_enableTouch = false;
    m_waitBurstRoutine = StartRoutine(WaitBurst(engine::Ref<engine::GameObject>(&effect->gameObject())));
}

// An effect that is gone counts as returned, or input would stay off for good. The Ref is passed
// by value so that it lives in the coroutine while it is suspended.
engine::Routine StageController_Input::WaitBurst(engine::Ref<engine::GameObject> effect) {
    // Named, not a temporary: the compiler mishandles a temporary awaitable holding a lambda.
    engine::WaitUntil returned{[effect] { return !effect || !effect->activeInHierarchy(); }};
    co_await returned;
    m_enableTouch = true;
}

void StageController_Input::Update() {
    if (!(m_enableTouch && m_useRotate && m_useRotateFirstTouch)) return;
    auto& links = Links::Get();
    const float rotateTime = RotateItemTime();
    // The clock keeps running during the turn back, so it stays past the limit and OnTouchPress
    // cannot tilt the box again.
    m_curTIme += engine::Time::deltaTime();
    if (m_curTIme < rotateTime) {
        if (links.SetShakeItemGuideText) links.SetShakeItemGuideText(rotateTime - m_curTIme, true);
        return;
    }
    if (links.SetShakeItemGuideText) links.SetShakeItemGuideText(0, true);
    if (m_boxTransform) {
        // A tilt of 50 degrees shrinks to 30, 18, 10.8 and so on; the 13th turn leaves about 0.07,
        // and the next frame sets the box exactly upright and ends the item. Without a box the
        // item ends at once.
        const float angle = SignedAngleZ(m_boxTransform->localRotation);
        if (std::fabs(angle) > kUprightDegrees) {
            // Spherical interpolation about one axis: 0.4 of the remaining turn each frame.
            m_boxTransform->localRotation = engine::Quaternion::AngleZ(angle * (1.0f - kRotateBackFactor));
            return;
        }
        m_boxTransform->localRotation = engine::Quaternion::identity();
    }
    UseRotateItem(false);
    m_endCheckRoutine.Stop();
    m_endCheckRoutine = StartRoutine(EnableEndCheckAfter(kEndCheckDelay));
}

engine::Routine StageController_Input::EnableEndCheckAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    // The game may have ended during the wait, and the checks must then stay off.
    if (auto* stage = Stage::Instance(); stage && stage->IsPlay) ActiveEndChecks(true);
}

// Runs during static initialisation. Only the two template settings are bound by name; the other
// members are run-time state.
static const bool kRegistered =
    engine::RegisterComponent<StageController_Input>("StageController_Input", [](auto& t) {
        t.Field("m_boxTransform", &StageController_Input::m_boxTransform)
            .Field("m_closeCollider", &StageController_Input::m_closeCollider);
    });
