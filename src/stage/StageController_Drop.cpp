/*
 * Runs the player's hand: a first fruit ready to fall, a second one waiting, and an allowance of
 * drops between refill breaks. Drop goes through BeginDrop, ReleaseFirst and AfterRelease, after
 * which two routines race to call Settle: one waits for the landing, the other for a time limit.
 * Settle plays the grow-in tween, whose end reaches OnFirstTweenEnd, enables the next drop and
 * saves. m_enableDrop gates new drops, m_waitDrop marks one not yet settled, and m_dropList holds
 * weakly checked references to the fruits in play.
 */
#include "stage/StageController_Drop.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>

#include "ads/AdManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "app/base/VariableManager.hpp"
#include "content/BGManager.hpp"
#include "content/SkinManager.hpp"
#include "content/SoundManager.hpp"
#include "engine/Tween.hpp"
#include "engine/render/LineRenderer.hpp"
#include "player/UserDataManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Generate.hpp"
#include "stage/StageController_Save.hpp"
#include "stage/StageController_Score.hpp"
#include "stage/StageLinks.hpp"

namespace {

constexpr int32_t kDefaultRefillCount = 30;

}  // namespace

// ---- state ----

int StageController_Drop::DropCount() const {
    return static_cast<int>(DropList().size());
}

// Returns a separate list without the fruits that no longer exist, so callers can destroy or
// remove fruits while looping over it.
std::vector<ObjectStep*> StageController_Drop::DropList() const {
    std::vector<ObjectStep*> out;
    out.reserve(m_dropList.size());
    for (const auto& fruit : m_dropList)
        if (fruit) out.push_back(fruit.Get());
    return out;
}

::StepType StageController_Drop::FirstStepType() const {
    return m_firstObject ? m_firstObject->StepType() : ::StepType::Step_0001;
}

::StepType StageController_Drop::SecondStepType() const {
    return m_secondObject ? m_secondObject->StepType() : ::StepType::Step_0001;
}

// Null when the stage has no first parent or no tween on it. Callers that would play it then call
// OnFirstTweenEnd themselves, as otherwise the hand would never become ready.
TweenScale* StageController_Drop::FirstTween() const {
    return m_firstParent ? m_firstParent->gameObject().GetComponent<TweenScale>() : nullptr;
}

// A remote "FruitRefill" of 0 or less would leave the player without a single drop; the scene's
// value (or the usual 30) stands in for it.
int32_t StageController_Drop::RefillCount() const {
    if (auto* users = FindManager<UserDataManager>())
        if (users->GetFruitRefillCount() > 0) return users->GetFruitRefillCount();
    if (auto* vars = FindManager<VariableManager>())
        if (vars->FruitRefillCount > 0) return vars->FruitRefillCount;
    return kDefaultRefillCount;
}

// ---- lifecycle ----

void StageController_Drop::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    m_enableDrop = false;
    m_waitDrop = false;
    m_refillPopupOpen = false;
    // The tween's end is what makes the hand ready, so this has to be set before GameStart plays
    // it.
    if (TweenScale* tween = FirstTween()) tween->SetCallback([this] { OnFirstTweenEnd(); });
    if (m_generate)
        if (auto* line = m_generate->gameObject().GetComponent<engine::LineRenderer>())
            line->SetEnabled(false);
    RefillFruit();
}

void StageController_Drop::Clear(const Parameters& parameters) {
    StageController::Clear(parameters);
    m_waitRoutine01.Stop();
    m_waitRoutine02.Stop();
    m_interstitialRoutine.Stop();
    for (ObjectStep* fruit : DropList()) engine::Destroy(&fruit->gameObject());
    m_dropList.clear();
}

void StageController_Drop::GameStart() {
    m_enableDrop = false;
    // The limits are the walls' inner faces: the right edge of the left wall in x and the left
    // edge of the right wall in y. SetPosition depends on them.
    if (m_leftWallCollider) m_border.x = m_leftWallCollider->bounds().max().x;
    if (m_rightWallCollider) m_border.y = m_rightWallCollider->bounds().min().x;

    UserDataManager* users = FindManager<UserDataManager>();
    if (users && users->IsStageSaveData()) {
        int32_t score = 0, watermelons = 0;
        bool revive = true;
        ::StepType first = ::StepType::Step_0001, second = ::StepType::Step_0001;
        const std::vector<ObjectSaveData> saved =
            users->GetStageData(score, watermelons, revive, first, second);
        if (auto* save = StageController_Save::Instance()) save->Load(saved);
        if (auto* scores = StageController_Score::Instance()) {
            scores->AddScore(score);
            scores->AddWatermelonCount(watermelons);
            StageLinks::CallSetScore(scores->GetScore());
        }
        if (Stage* stage = Stage::Instance()) stage->EnableRevive = revive;
        // The first must be set before the second. SetFirst takes over a waiting second fruit, so
        // in the reverse order the saved first type would be ignored and the second place left
        // empty.
        SetFirst(first);
        SetSecond(second);
    } else {
        StageController_Generate* generate = StageController_Generate::Instance();
        // The two draws come from the same generator, so their order decides which type is in the
        // hand and which waits.
        SetFirst(generate ? generate->GetGenerateType() : ::StepType::Step_0001);
        SetSecond(generate ? generate->GetGenerateType() : ::StepType::Step_0001);
    }

    ShowNext();
    if (m_generate)
        if (auto* line = m_generate->gameObject().GetComponent<engine::LineRenderer>())
            line->SetEnabled(true);
    if (TweenScale* tween = FirstTween())
        tween->Play();
    else
        OnFirstTweenEnd();  // no grow-in on this stage: the hand is ready at once
}

void StageController_Drop::GameEnd() {
    // The faces used here are 0 once a drop has settled, 1 just after a release and 2 at the end
    // of the game.
    SetGeneratorFace(2);
    for (ObjectStep* fruit : DropList()) fruit->End(TweenPlayType::Once);
    // A wait left running could still reach Settle, which would replay the tween and put face 0
    // back.
    m_waitRoutine01.Stop();
    m_waitRoutine02.Stop();
}

// ---- the hand ----

ObjectStep* StageController_Drop::GenerateObject(::StepType stepType) {
    SkinManager* skins = FindManager<SkinManager>();
    return skins ? skins->Generate(stepType) : nullptr;
}

// A waiting second fruit is moved up and stepType is ignored; a new fruit is made only when
// nothing waits. Clearing m_secondObject leaves the place free for the SetSecond that follows.
void StageController_Drop::SetFirst(::StepType stepType) {
    if (m_secondObject) {
        m_firstObject = m_secondObject;
        m_secondObject = nullptr;
    } else {
        m_firstObject = GenerateObject(stepType);
    }
    SetFirstObject();
}

void StageController_Drop::SetSecond(::StepType stepType) {
    m_secondObject = GenerateObject(stepType);
    if (!m_secondObject) return;
    engine::Transform& t = m_secondObject->transform();
    if (m_secondParent) t.SetParent(m_secondParent.Get(), false);
    t.localPosition = {};
}

// A fruit moved up from the second place still has that parent, so it is reparented, centred on
// the new one and turned upright.
void StageController_Drop::SetFirstObject() {
    if (!m_firstObject) return;
    engine::Transform& t = m_firstObject->transform();
    if (m_firstParent) t.SetParent(m_firstParent.Get(), false);
    t.localPosition = {};
    t.localRotation = engine::Quaternion::AngleZ(0);
}

void StageController_Drop::ActiveGenerator(bool active) {
    if (m_generate) m_generate->gameObject().SetActive(active);
}

void StageController_Drop::SetGeneratorFace(int face) {
    if (!m_generatorFace) return;
    BGManager* backgrounds = FindManager<BGManager>();
    Stage* stage = Stage::Instance();
    if (!backgrounds || !stage) return;
    // When no sprite is found the previous face stays.
    if (auto sprite = backgrounds->GetGeneratorFace(stage->BGType(), face)) m_generatorFace->sprite = sprite;
}

void StageController_Drop::ShowNext() {
    SkinManager* skins = FindManager<SkinManager>();
    StageLinks::CallSetNext(skins ? skins->LoadedSkinType() : ::SkinType::Fruit, SecondStepType());
}

void StageController_Drop::SetGauge() {
    // With 12 drops left of 30 the gauge shows 0.4. RefillCount answers only values above zero, so
    // the division is sound.
    StageLinks::CallSetGauge(static_cast<float>(m_dropRemainCount) / static_cast<float>(RefillCount()));
}

void StageController_Drop::RefillFruit() {
    m_refillPopupOpen = false;
    m_dropRemainCount = RefillCount();
    SetGauge();
}

// Moves the generator sideways only, within the walls less a margin and the held fruit's own
// extent. With walls at -3 and 3, a blank width of 0.1 and a fruit border of -0.5 to 0.5, the
// range is -2.4 to 2.4, so a request for x = 5 ends at 2.4. The hand takes the limited x but keeps
// the requested y and z.
void StageController_Drop::SetPosition(engine::Vector3 pos) {
    Stage* stage = Stage::Instance();
    if (!stage || !stage->IsPlay || !m_generate) return;
    float left = m_border.x + m_blankWidth;
    float right = m_border.y - m_blankWidth;
    if (m_firstObject) {
        left -= m_firstObject->Border().x;
        right -= m_firstObject->Border().y;
    }
    engine::Vector3 generator = m_generate->position();
    // A fruit wider than the gap pins the hand to the middle rather than flipping between the limits.
    generator.x = left <= right ? std::clamp(pos.x, left, right) : (left + right) * 0.5f;
    m_generate->SetPosition(generator);
    if (m_handTransform) m_handTransform->SetPosition({generator.x, pos.y, pos.z});
}

// ---- the drop ----

void StageController_Drop::OpenRefillBreak() {
    if (!PopupGateway::Open(kFruitRefillPopup)) {
        spdlog::warn("drop: the fruit-refill break could not open; the allowance is refilled");
        RefillFruit();
        return;
    }
    // Blocks BeginDrop until RefillFruit clears it.
    m_refillPopupOpen = true;
    // Says why play stopped even when an advert or the rating prompt covers the break.
    PopupGateway::Notice("UI_Toast_FruitBreak", 3.0f);
    UserDataManager* users = FindManager<UserDataManager>();
    // At most one of the two follows the break: the delayed advert when GetReview is true, or the
    // review call when GetReview and GetGameEndReview are both false. Without user data the review
    // call is made.
    if (users && users->GetReview()) {
        m_interstitialRoutine.Stop();
        m_interstitialRoutine = StartRoutine(DelayInterstitial(kInterstitialDelay));
    } else if (!users || !users->GetGameEndReview()) {
        StageLinks::CallActiveReview();
    }
}

engine::Routine StageController_Drop::DelayInterstitial(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    if (AdManager* ads = FindManager<AdManager>()) ads->ShowInterstitial([](bool) {}, false);
}

// Answers whether a drop has begun, and does the bookkeeping before the fruit is let go. The
// caller must follow a true answer with ReleaseFirst and then AfterRelease, in that order, because
// AfterRelease replaces m_firstObject.
bool StageController_Drop::BeginDrop() {
    if (!m_enableDrop) return false;
    if (m_refillPopupOpen) return false;
    // With an allowance of 30, the thirtieth drop brings the count to 0 and still goes through;
    // the next attempt opens the break.
    if (m_dropRemainCount <= 0) {
        OpenRefillBreak();
        // When the popup could not open, the allowance has already been refilled and this same
        // drop carries on.
        if (m_refillPopupOpen) return false;
    }
    // Checked before the count goes down, so an empty hand costs no drop.
    if (!m_firstObject) return false;
    --m_dropRemainCount;
    SetGauge();

    m_enableDrop = false;
    m_waitDrop = true;
    // The previous drop's time limit may still be running after its fruit landed early. Left
    // alone, it would settle the new drop too soon.
    m_waitRoutine01.Stop();
    m_waitRoutine02.Stop();
    // The routine keeps its own reference to this fruit, since m_firstObject names the next one as
    // soon as AfterRelease has run.
    m_waitRoutine01 = StartRoutine(WaitLanding(m_firstObject));
    m_waitRoutine02 = StartRoutine(WaitTime(kWaitDropTime));
    return true;
}

void StageController_Drop::ReleaseFirst(engine::Vector3 velocity) {
    if (m_firstObject) m_firstObject->Drop(velocity);
}

void StageController_Drop::AfterRelease() {
    // The type given here matters only if no second fruit was waiting. ShowNext is left to Settle,
    // so the next-fruit display does not change until the drop settles.
    SetFirst(::StepType::Step_0001);
    StageController_Generate* generate = StageController_Generate::Instance();
    SetSecond(generate ? generate->GetGenerateType() : ::StepType::Step_0001);
    // Puts the tween at the start of its curve, where the new fruit waits until Settle plays it.
    if (TweenScale* tween = FirstTween()) tween->ProcessAnimationCurve(0);
    if (SoundManager* sound = FindManager<SoundManager>()) sound->ActiveDropSound();
    SetGeneratorFace(1);
}

void StageController_Drop::Drop() {
    if (!BeginDrop()) return;
    ReleaseFirst({0, -kDropSpeed, 0});
    AfterRelease();
}

engine::Routine StageController_Drop::WaitLanding(engine::Ref<ObjectStep> fruit) {
    // A fruit that merged away before landing counts as landed.
    // A named awaitable: a temporary one holding a lambda is freed twice by GCC when the routine is
    // stopped while it waits.
    engine::WaitUntil landed{[fruit] { return !fruit || fruit->IsDrop; }};
    co_await landed;
    Settle();
}

engine::Routine StageController_Drop::WaitTime(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    Settle();
}

void StageController_Drop::Settle() {
    // Both routines end here, and the flag lets only the first through. A fruit that lands before
    // the time limit settles the drop, and the later call does nothing.
    if (!m_waitDrop) return;
    m_waitDrop = false;
    if (TweenScale* tween = FirstTween())
        tween->Play();
    else
        OnFirstTweenEnd();
    ShowNext();
    SetGeneratorFace(0);
}

void StageController_Drop::OnFirstTweenEnd() {
    m_enableDrop = true;
    // Reached at the start of the game, after each settled drop and after a change item, so the
    // save is taken with a complete hand.
    if (auto* save = StageController_Save::Instance()) save->Save(false);
}

// Swaps the held fruit only: the waiting one and the drop allowance stay as they are. Drops are
// disabled until the new fruit has grown in.
void StageController_Drop::UseChangeItem(::StepType stepType) {
    if (m_firstObject) engine::Destroy(&m_firstObject->gameObject());
    m_firstObject = GenerateObject(stepType);
    SetFirstObject();
    m_enableDrop = false;
    if (TweenScale* tween = FirstTween())
        tween->Play();
    else
        OnFirstTweenEnd();
}

// ---- fruits in play ----

void StageController_Drop::ActiveRigidbody(bool is3D) {
    for (ObjectStep* fruit : DropList()) fruit->SetRigidbody(is3D);
}

// The end camera passes false and true to freeze the fruits with colliders kept, then true for
// both to let play go on.
void StageController_Drop::SetSimualted(bool rigidbody, bool collider) {
    for (ObjectStep* fruit : DropList()) fruit->SetSimulated(rigidbody, collider);
}

void StageController_Drop::AddDropList(ObjectStep& objectStep) {
    // Dead references are dropped on each addition, which keeps the list from growing over a long
    // game. The search that follows keeps a fruit added twice from being counted and handled
    // twice.
    std::erase_if(m_dropList, [](const auto& r) { return !r; });
    for (const auto& fruit : m_dropList)
        if (fruit.Get() == &objectStep) return;
    m_dropList.emplace_back(&objectStep);
}

void StageController_Drop::RemoveDropList(ObjectStep& objectStep) {
    std::erase_if(m_dropList, [&](const auto& r) { return !r || r.Get() == &objectStep; });
}

static const bool kRegistered =
    engine::RegisterComponent<StageController_Drop>("StageController_Drop", [](auto& t) {
        t.Field("m_handTransform", &StageController_Drop::m_handTransform)
            .Field("m_generate", &StageController_Drop::m_generate)
            .Field("m_firstParent", &StageController_Drop::m_firstParent)
            .Field("m_secondParent", &StageController_Drop::m_secondParent)
            .Field("m_generatorFace", &StageController_Drop::m_generatorFace)
            .Field("m_blankWidth", &StageController_Drop::m_blankWidth)
            .Field("m_leftWallCollider", &StageController_Drop::m_leftWallCollider)
            .Field("m_rightWallCollider", &StageController_Drop::m_rightWallCollider);
    });
