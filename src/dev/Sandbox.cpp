/*
 * Assembles a playable merge stage from pieces of the start scene and runs it from key presses and
 * pointer releases. Create loads the look managers before it generates the stage, then fills the
 * hand and the waiting slot. Drops by pointer pass through DropAtScreen to DropAt, which releases
 * the held fruit and calls Refill to move the waiting one up and generate another. The 2D or 3D
 * mode is kept in m_is3D and applied at each drop, while Update eases the container towards the
 * target tilt.
 */
#include "dev/Sandbox.hpp"

#include "stage/StageController_EndCheck2D.hpp"
#include "stage/StageController_Input.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "app/base/InputManager.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SoundManager.hpp"
#include "content/SpriteManager.hpp"
#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"
#include "engine/Template.hpp"
#include "engine/Time.hpp"
#include "engine/physics3d/Collider.hpp"
#include "engine/render/Camera.hpp"
#include "player/UserDataManager.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Generate.hpp"

namespace {

// The start scene's components of the named types, as one object description.
nlohmann::json PickComponents(const nlohmann::json& scene, const std::string& objectName,
                              const std::vector<std::string>& types) {
    // An object the scene lacks gives an empty component list, not an error; Create notices it for
    // the Content object when GetComponent answers null.
    nlohmann::json out = {{"name", objectName}, {"components", nlohmann::json::array()}};
    for (const auto& object : scene.value("objects", nlohmann::json::array())) {
        if (object.value("name", std::string()) != objectName) continue;
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (std::find(types.begin(), types.end(), component.value("type", std::string())) != types.end())
                out["components"].push_back(component);
    }
    return out;
}

engine::GameObject* Build(const nlohmann::json& description, std::string* error) {
    auto def = engine::TemplateLibrary::Parse(description, "scenes/start.json", error);
    if (!def) return nullptr;
    return engine::TemplateLibrary::Get().Instantiate(*def, nullptr, "scenes/start.json", error);
}

}  // namespace

Sandbox* Sandbox::Create(std::string* error) {
    auto text = engine::Assets::ReadText("scenes/start.json");
    if (!text) {
        if (error) *error = "cannot read scenes/start.json";
        return nullptr;
    }
    // The two flags turn exceptions off and let the parser skip comments, so broken text comes
    // back as a discarded value to test for.
    const nlohmann::json scene = nlohmann::json::parse(*text, nullptr, false, true);
    if (scene.is_discarded()) {
        if (error) *error = "scenes/start.json: not valid JSON";
        return nullptr;
    }
    engine::GameObject* content =
        Build(PickComponents(scene, "Content", {"SkinManager", "BGManager", "SpriteManager", "SoundManager"}),
              error);
    engine::GameObject* effects =
        Build(PickComponents(scene, "Stage", {"EffectManager", "ShakeManager"}), error);
    if (!content || !effects) return nullptr;
    auto* managers = engine::GameObject::Create("Managers");
    managers->AddComponent<InputManager>();
    managers->AddComponent<UserDataManager>();

    auto* skins = content->GetComponent<SkinManager>();
    auto* backgrounds = content->GetComponent<BGManager>();
    auto* sprites = content->GetComponent<SpriteManager>();
    auto* sound = content->GetComponent<SoundManager>();
    // Just these two are required. The sprite manager, sound manager and effect pool are optional,
    // and each is tested before it is used.
    if (!skins || !backgrounds) {
        if (error) *error = "the start scene has no SkinManager or BGManager";
        return nullptr;
    }
    // The callbacks are empty because nothing here waits on them: LoadComplete is called directly
    // afterwards, and all of this precedes GenerateStage.
    skins->Load([] {});
    backgrounds->Load([] {});
    if (auto* pool = effects->GetComponent<EffectManager>()) pool->Load([] {});
    skins->LoadComplete();
    if (sprites) sprites->LoadComplete();
    if (sound) sound->LoadComplete();

    Stage* stage = backgrounds->GenerateStage(::BGType::Kitchen);
    if (!stage) {
        if (error) *error = "the Kitchen stage could not be made";
        return nullptr;
    }
    stage->Initialize();
    stage->GameStart();
    // A sandbox never ends: no end checks, and the sandbox's own clicks drop instead of the stage's
    // input controller.
    ActiveEndChecks(false);
    if (auto* input = StageController_Input::Instance()) input->GameEnd();
    auto* sandbox = engine::GameObject::Create("Sandbox")->AddComponent<Sandbox>();
    // Must be set before Refill, which does nothing without a stage. This first Refill finds no
    // waiting fruit, so it makes both the held and the next one.
    sandbox->m_stage = stage;
    sandbox->Refill();
    return sandbox;
}

void Sandbox::Start() {
    // Taking the current position as the last one keeps the dropper still until the pointer really
    // moves.
    m_lastPointer = engine::Runtime::Current().input().pointerPosition();
    if (auto* input = InputManager::Instance()) {
        // The listener holds a Ref and tests it, so a call arriving after this component is gone
        // does nothing. The instance id is the key OnDestroy uses to remove it.
        engine::Ref<Sandbox> self(this);
        input->AddListener(Touch::M1_Up, GetInstanceID(), [self](engine::Vector2 pos) {
            if (self) self->DropAtScreen(pos);
        });
        m_listening = true;
    }
}

void Sandbox::OnDestroy() {
    if (m_listening)
        if (InputManager::IsInstance())
            InputManager::Instance()->RemoveListener(Touch::M1_Up, GetInstanceID());
}

void Sandbox::Update() {
    auto& input = engine::Runtime::Current().input();
    // Raw touches are read only when no listener was added. Using both would drop two fruits for
    // one release.
    if (!m_listening)
        for (const auto& touch : input.touches())
            if (touch.fingerId == 0 && touch.phase == engine::TouchPhase::Ended) DropAtScreen(touch.position);
    if (input.GetKeyDown(engine::KeyCode::Space)) SetRigidbodyAll(!m_is3D);
    // Presses add up on the target, not on the current tilt: five from level reach 30 degrees, and
    // a sixth is clamped away.
    if (input.GetKeyDown(engine::KeyCode::Left)) SetTargetTilt(m_targetTilt + kTiltStep);
    if (input.GetKeyDown(engine::KeyCode::Right)) SetTargetTilt(m_targetTilt - kTiltStep);

    if (m_tilt != m_targetTilt) {
        const float step = kTiltSpeed * engine::Time::deltaTime();
        // Lands exactly on the target once the rest fits in one step, so the tilt neither
        // overshoots nor jitters and the outer test turns false. At 60 frames a second a step is
        // 0.75 degrees, so one 6 degree press takes about 8 frames.
        m_tilt = std::fabs(m_targetTilt - m_tilt) <= step
                     ? m_targetTilt
                     : m_tilt + std::copysign(step, m_targetTilt - m_tilt);
        if (m_stage && m_stage->BoxObject())
            m_stage->BoxObject()->transform().localRotation = engine::Quaternion::AngleZ(m_tilt);
    }

    // The dropper follows the pointer when it moves, keeping the held fruit inside the walls.
    const engine::Vector2 pointer = input.pointerPosition();
    // A resting pointer must not pull the dropper back from where DropAt put it.
    const bool moved = pointer != m_lastPointer;
    m_lastPointer = pointer;
    if (engine::Camera* camera = engine::Camera::main(); camera && m_stage && moved) {
        if (engine::Transform* generator = m_stage->transform().Find("Generator")) {
            const float x = camera->ScreenToWorldPoint({pointer.x, pointer.y, 10}).x;
            float minX = 0, maxX = 0;
            // With an empty hand, a half-width of 0.5 stands in for the fruit's own.
            DropRange(m_held ? m_held->Width() * 0.5f : 0.5f, minX, maxX);
            generator->localPosition.x = std::clamp(x, minX, maxX);
        }
    }
}

void Sandbox::SetTargetTilt(float degrees) {
    m_targetTilt = std::clamp(degrees, -kMaxTilt, kMaxTilt);
}

// Starts from -4 to 4 and replaces each side whose wall collider is found by that wall's inner
// face, moved in by the radius and the gap. Inner faces at -3 and 3 with radius 0.5 give -2.45 to
// 2.45.
void Sandbox::DropRange(float radius, float& minX, float& maxX) const {
    minX = -4.0f;
    maxX = 4.0f;
    if (!m_stage) return;
    engine::Transform* left = m_stage->transform().Find("Box/WallLeft");
    engine::Transform* right = m_stage->transform().Find("Box/WallRight");
    auto* leftCollider = left ? left->GetComponent<engine::BoxCollider>() : nullptr;
    auto* rightCollider = right ? right->GetComponent<engine::BoxCollider>() : nullptr;
    if (leftCollider) minX = leftCollider->bounds().max().x + radius + kEdgeGap;
    if (rightCollider) maxX = rightCollider->bounds().min().x - radius - kEdgeGap;
    // A fruit wider than the gap would leave the limits crossed, which std::clamp in the callers
    // does not allow, so both become the midpoint.
    if (minX > maxX) minX = maxX = (minX + maxX) * 0.5f;
}

// Moves the waiting fruit into the hand and generates a new waiting one. When none is waiting, as
// on the first call, the hand gets a freshly generated fruit instead.
void Sandbox::Refill() {
    SkinManager* skins = SkinManager::Instance();
    auto* generate = StageController_Generate::Instance();
    if (!skins || !m_stage) return;
    auto make = [&](const char* slot) -> ObjectStep* {
        // Without a generate controller every new fruit is Step_0001.
        ObjectStep* fruit = skins->Generate(generate ? generate->GetGenerateType() : ::StepType::Step_0001);
        engine::Transform* parent = m_stage->transform().Find(slot);
        if (fruit && parent) {
            fruit->transform().SetParent(parent, false);
            fruit->transform().localPosition = {};
            fruit->transform().localRotation = {};
        }
        return fruit;
    };
    if (m_next) {
        m_held = m_next.Get();
        if (engine::Transform* hand = m_stage->transform().Find("Generator/FirstParent")) {
            m_held->transform().SetParent(hand, false);
            m_held->transform().localPosition = {};
        }
    } else {
        m_held = make("Generator/FirstParent");
    }
    m_next = make("SecondParent");
    if (engine::Transform* hand = m_stage->transform().Find("Generator/FirstParent"))
        if (auto* tween = hand->GetComponent<TweenScale>()) tween->Play();
}

ObjectStep* Sandbox::DropAt(float worldX) {
    // An empty hand gets one attempt at refilling; if that yields nothing, the drop is given up
    // with null.
    if (!m_held) Refill();
    ObjectStep* fruit = m_held.Get();
    if (!fruit) return nullptr;
    float minX = 0, maxX = 0;
    DropRange(fruit->Width() * 0.5f, minX, maxX);
    // Read while the fruit is still in the hand, so it falls from the hand's height; only x is
    // replaced.
    engine::Vector3 p = fruit->transform().position();
    p.x = std::clamp(worldX, minX, maxX);
    if (engine::Transform* generator = m_stage ? m_stage->transform().Find("Generator") : nullptr)
        generator->localPosition.x = p.x;
    fruit->transform().SetParent(nullptr, true);
    // The hand's TweenScale may still be running when the fruit leaves, so full size is set
    // outright.
    fruit->transform().localScale = {1, 1, 1};
    fruit->transform().SetPosition(p);
    fruit->Drop({0, -kDropSpeed, 0});
    if (!m_is3D) fruit->SetRigidbody(false);
    // Cleared before Refill, which can return early: a stale reference would let the next click
    // drop the same fruit again.
    m_held = nullptr;
    if (SoundManager* sound = SoundManager::Instance()) sound->ActiveDropSound();
    SetGeneratorFace(1);
    // Cancels the timer of the previous drop. With drops at 0 s and 0.3 s, the old timer would
    // restore the face at 0.5 s; now it returns at 0.8 s.
    m_faceRoutine.Stop();
    m_faceRoutine = StartRoutine(NormalFaceLater());
    Refill();
    return fruit;
}

// Leaves the held and waiting fruits, the dropper, its face and the drop sound alone, so it can
// add fruits without disturbing play.
ObjectStep* Sandbox::DropNew(::StepType stepType, float worldX) {
    SkinManager* skins = SkinManager::Instance();
    ObjectStep* fruit = skins ? skins->Generate(stepType) : nullptr;
    if (!fruit) return nullptr;
    float minX = 0, maxX = 0;
    DropRange(fruit->Width() * 0.5f, minX, maxX);
    float y = 5.75f;
    if (engine::Transform* hand = m_stage ? m_stage->transform().Find("Hand") : nullptr)
        y = hand->position().y;
    fruit->transform().SetPosition({std::clamp(worldX, minX, maxX), y, 0});
    fruit->Drop({0, -kDropSpeed, 0});
    if (!m_is3D) fruit->SetRigidbody(false);
    return fruit;
}

void Sandbox::DropAtScreen(engine::Vector2 screenPosition) {
    engine::Camera* camera = engine::Camera::main();
    if (!camera) return;
    DropAt(camera->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 10}).x);
}

void Sandbox::SetRigidbodyAll(bool is3D) {
    // Remembered for later drops: the held and waiting fruits are not in Fruits(), and DropAt
    // brings them to this mode on release.
    m_is3D = is3D;
    for (ObjectStep* fruit : Fruits()) fruit->SetRigidbody(is3D);
    spdlog::info("sandbox: fruits use {} bodies", is3D ? "3D" : "2D");
}

std::vector<ObjectStep*> Sandbox::Fruits() const {
    std::vector<ObjectStep*> out;
    // Having a body of either kind is what marks a fruit as in the container.
    for (ObjectStep* fruit : engine::Runtime::Current().scene().FindObjectsOfType<ObjectStep>())
        if (fruit->m_curRigidbody3D || fruit->m_curRIgidbody2D) out.push_back(fruit);
    return out;
}

void Sandbox::SetGeneratorFace(int face) {
    BGManager* backgrounds = BGManager::Instance();
    engine::Transform* faceObject = m_stage ? m_stage->transform().Find("Generator/Face") : nullptr;
    if (!backgrounds || !faceObject) return;
    // When there is no sprite for this stage type and face, the current one stays.
    if (auto* renderer = faceObject->GetComponent<engine::SpriteRenderer>())
        if (auto sprite = backgrounds->GetGeneratorFace(m_stage->BGType(), face)) renderer->sprite = sprite;
}

engine::Routine Sandbox::NormalFaceLater() {
    co_await engine::WaitForSeconds{0.5f};
    SetGeneratorFace(0);
}

// Exists for its initialiser, which registers the component under this name during static
// initialisation.
static const bool kRegistered = engine::RegisterComponent<Sandbox>("Sandbox");
