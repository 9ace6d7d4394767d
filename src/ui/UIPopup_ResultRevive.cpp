/*
 * Runs one revive offer against a countdown clip, with three flags deciding which outcome counts.
 * Entering raises m_enableRevive; a watched advert or a decline, whichever comes first, lowers it,
 * and the other path then returns early. m_requestRV covers the wait for an advert to start and
 * m_startRV the time it plays: the countdown can still decline during the first, not during the
 * second. Both outcomes set the end camera's state before they close the popup.
 */
#include "ui/UIPopup_ResultRevive.hpp"

#include <charconv>

#include "ads/AdManager.hpp"
#include "ads/Analytics.hpp"
#include "engine/render/Animation.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Text.hpp"
#include "stage/Stage.hpp"
#include "stage/StageController_Camera.hpp"
#include "stage/StageController_Drop.hpp"
#include "ui/UIGameEnd.hpp"

namespace {

void SetEndCameraState(StageController_Camera::EndCameraState state) {
    if (auto* camera = StageController_Camera::Instance()) camera->SetEndCameraState(state);
}

}  // namespace

void UIPopup_ResultRevive::Awake() {
    // The listeners hold a Ref and test it, so one that fires after the popup is gone does
    // nothing.
    engine::Ref<UIPopup_ResultRevive> self(this);
    if (m_reviveButton)
        m_reviveButton->onClick.AddListener([self] {
            if (self) self->OnClick_Revive();
        });
    if (m_noThanksButton)
        m_noThanksButton->onClick.AddListener([self] {
            if (self) self->OnClick_NoThanks();
        });
    if (m_receiver)
        m_receiver->AddCallback(this, [self](const std::string& name) {
            if (self && name == kZoomOutEvent) self->ZoomOut();
        });
}

void UIPopup_ResultRevive::OnDestroy() {
    if (m_receiver) m_receiver->RemoveCallback(this);
}

std::optional<engine::Vector3> UIPopup_ResultRevive::TargetScreenPoint() const {
    if (!m_target) return std::nullopt;
    return InterfacePoint(*m_target);
}

void UIPopup_ResultRevive::OnEnter(const Parameters&) {
    m_enableRevive = true;
    m_startRV = false;
    m_requestRV = false;
    SetCountdownSpeed(1);
}

// Polls the clip: with the offer open and no advert playing, a clip that has stopped playing
// counts as a decline.
void UIPopup_ResultRevive::Update() {
    // The countdown ran out (it plays whenever the popup shows).
    if (m_enableRevive && !m_startRV && m_animation && !m_animation->isPlaying()) OnClick_NoThanks();
}

void UIPopup_ResultRevive::SetCountdownSpeed(float speed) {
    if (m_animation) m_animation->speed = speed;
}

std::string UIPopup_ResultRevive::VisibleDigit() const {
    for (const auto& text : m_texts)
        if (text && text->gameObject().activeInHierarchy()) return text->text();
    return {};
}

void UIPopup_ResultRevive::ZoomOut() {
    // Once an outcome is settled the camera has its final state, and a late clip event must not
    // replace a Rollback.
    if (m_enableRevive) SetEndCameraState(StageController_Camera::EndCameraState::ZoomOut);
}

void UIPopup_ResultRevive::OnClick_Revive() {
    if (!m_enableRevive || m_startRV || m_requestRV) return;
    m_requestRV = true;
    engine::Ref<UIPopup_ResultRevive> self(this);
    AdManager::RequestRewardVideo(
        [self](bool started) {
            if (!self) return;
            self->m_requestRV = false;
            if (!started) return;  // no advert: the countdown goes on
            self->m_startRV = true;
            self->SetCountdownSpeed(0);
        },
        [self](bool watched) {
            if (self) self->OnRewardResult(watched);
        });
}

// Clears both advert flags first, so Revive can be pressed again after an unfinished advert. The
// click event is logged for either result, the revive event only when the revive is granted.
void UIPopup_ResultRevive::OnRewardResult(bool watched) {
    m_startRV = false;
    m_requestRV = false;
    auto* analytics = Analytics::Instance();
    if (analytics) analytics->LogDesignEvent("RewardAds:Click:Revive");
    if (!watched || !m_enableRevive) {
        SetCountdownSpeed(1);
        return;
    }
    if (analytics) {
        const std::string digit = VisibleDigit();
        int value = 0;
        // The whole text must parse as an integer: "7" is logged with the value 7, while "7s"
        // stops one character early and is logged without a value, as an empty text is.
        const auto [end, error] = std::from_chars(digit.data(), digit.data() + digit.size(), value);
        if (!digit.empty() && error == std::errc() && end == digit.data() + digit.size())
            analytics->LogDesignEvent("Revive", static_cast<float>(value));
        else
            analytics->LogDesignEvent("Revive");
    }
    if (auto* drop = StageController_Drop::Instance()) drop->RefillFruit();
    SetEndCameraState(StageController_Camera::EndCameraState::Rollback);
    m_enableRevive = false;
    Close();  // destroys this object: nothing after it
}

void UIPopup_ResultRevive::OnClick_NoThanks() {
    // An advert asked for but not started yet does not hold the offer open: the countdown still ends it.
    if (!m_enableRevive || m_startRV) return;
    // Lowered before GameEnd and Close, so a decline that arrives again from inside them returns
    // at the guard.
    m_enableRevive = false;
    SetEndCameraState(StageController_Camera::EndCameraState::ZoomOut);
    if (Stage* stage = Stage::Instance(); stage && stage->IsPlay) stage->GameEnd();
    Close();  // destroys this object: nothing after it
}

static const bool kRegistered = RegisterPopup<UIPopup_ResultRevive>([](auto& t) {
    t.Field("m_animation", &UIPopup_ResultRevive::m_animation)
        .Field("m_texts", &UIPopup_ResultRevive::m_texts)
        .Field("m_target", &UIPopup_ResultRevive::m_target)
        .Field("m_receiver", &UIPopup_ResultRevive::m_receiver)
        .Field("m_reviveButton", &UIPopup_ResultRevive::m_reviveButton)
        .Field("m_noThanksButton", &UIPopup_ResultRevive::m_noThanksButton);
});
