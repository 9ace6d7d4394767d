/*
 * Splits a drop in two around an animation. Drop runs the base's checks through BeginDrop, marks
 * the dive as pending and starts the clips; the fruit is let go later, when a clip's event reaches
 * ReceiveAnimation, which finishes with ReleaseFirst and AfterRelease. Initialize hooks that
 * callback to the divers' receivers and Clear unhooks it.
 */
#include "stage/StageController_Drop_Ads.hpp"

#include <fmt/format.h>

#include "engine/render/Animation.hpp"
#include "stage/ObjectStep.hpp"

// The number is padded to four digits: ("Idle", 0) gives "Idle0001" and ("Diving", 11) gives
// "Diving0012".
std::string StageController_Drop_Ads::ClipName(const char* prefix, size_t diverIndex) {
    return fmt::format("{}{:04d}", prefix, diverIndex + 1);
}

namespace {

engine::AnimatorReceiver* ReceiverOf(engine::GameObject& diver) {
    if (auto* r = diver.GetComponent<engine::AnimatorReceiver>()) return r;
    return diver.GetComponentInChildren<engine::AnimatorReceiver>(true);
}

engine::Animation* AnimationOf(engine::GameObject& diver) {
    if (auto* a = diver.GetComponent<engine::Animation>()) return a;
    return diver.GetComponentInChildren<engine::Animation>(true);
}

}  // namespace

void StageController_Drop_Ads::Initialize(const Parameters& parameters) {
    StageController_Drop::Initialize(parameters);
    m_divePending = false;
    // The callback is registered under this, the same key Clear passes to remove it. The lambda
    // also captures this, so the hook must not outlive the controller.
    for (auto& diver : m_divers)
        if (diver)
            if (auto* receiver = ReceiverOf(*diver))
                receiver->AddCallback(this, [this](const std::string& name) { ReceiveAnimation(name); });
}

void StageController_Drop_Ads::Clear(const Parameters& parameters) {
    for (auto& diver : m_divers)
        if (diver)
            if (auto* receiver = ReceiverOf(*diver)) receiver->RemoveCallback(this);
    m_divePending = false;
    StageController_Drop::Clear(parameters);
}

void StageController_Drop_Ads::SetFirstObject() {
    // The base runs first because all that follows reads m_firstObject, which may still be empty
    // afterwards.
    StageController_Drop::SetFirstObject();
    if (!m_firstObject) return;
    m_firstObject->gameObject().SetActive(false);
    const auto index = static_cast<size_t>(m_firstObject->StepType());
    for (size_t i = 0; i < m_divers.size(); ++i)
        if (m_divers[i]) m_divers[i]->SetActive(i == index);
    // A size with no diver ends here, after the loop above has hidden the other divers. The held
    // fruit then stays hidden until the release.
    if (index >= m_divers.size() || !m_divers[index]) return;
    if (index < m_diverTweens.size() && m_diverTweens[index]) m_diverTweens[index]->Play();
    if (auto* animation = AnimationOf(*m_divers[index])) animation->Play(ClipName("Idle", index));
}

void StageController_Drop_Ads::Drop() {
    if (!BeginDrop()) return;
    m_divePending = true;
    if (m_divingBoard) m_divingBoard->SetActive(false);
    // Each diver gets its own clip, not just the one on show, so the first "Drop" event to arrive
    // does the release.
    for (size_t i = 0; i < m_divers.size(); ++i)
        if (m_divers[i])
            if (auto* animation = AnimationOf(*m_divers[i])) animation->Play(ClipName("Diving", i));
}

void StageController_Drop_Ads::ReceiveAnimation(const std::string& eventName) {
    if (eventName != "Drop" || !m_divePending) return;
    // Cleared before the release, so a second "Drop" event from the same dive stops at the check
    // above.
    m_divePending = false;
    if (m_divingBoard) m_divingBoard->SetActive(true);
    // SetFirstObject switched the fruit off; it has to be active again before it is given its
    // velocity.
    if (m_firstObject) m_firstObject->gameObject().SetActive(true);
    ReleaseFirst({0, -m_dropPower, 0});
    AfterRelease();
}

namespace {

// The base's fields, named as members of this class for the template registry.
template <class M>
M StageController_Drop_Ads::*Own(M StageController_Drop::*member) {
    // The cast fixes the member pointer's class to this one, so base fields and own fields reach
    // Field with the same class type.
    return static_cast<M StageController_Drop_Ads::*>(member);
}

}  // namespace

static const bool kRegistered =
    engine::RegisterComponent<StageController_Drop_Ads>("StageController_Drop_Ads", [](auto& t) {
        t.Field("m_handTransform", Own(&StageController_Drop::m_handTransform))
            .Field("m_generate", Own(&StageController_Drop::m_generate))
            .Field("m_firstParent", Own(&StageController_Drop::m_firstParent))
            .Field("m_secondParent", Own(&StageController_Drop::m_secondParent))
            .Field("m_generatorFace", Own(&StageController_Drop::m_generatorFace))
            .Field("m_blankWidth", Own(&StageController_Drop::m_blankWidth))
            .Field("m_leftWallCollider", Own(&StageController_Drop::m_leftWallCollider))
            .Field("m_rightWallCollider", Own(&StageController_Drop::m_rightWallCollider))
            .Field("m_divers", &StageController_Drop_Ads::m_divers)
            .Field("m_diverTweens", &StageController_Drop_Ads::m_diverTweens)
            .Field("m_dropPower", &StageController_Drop_Ads::m_dropPower)
            .Field("m_divingBoard", &StageController_Drop_Ads::m_divingBoard);
    });
