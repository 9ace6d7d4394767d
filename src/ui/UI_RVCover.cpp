/*
 * Ties an advert button and its covers to the ad manager's readiness. RvReady switches both
 * together, so one of them answers a tap at a time. Start wires the covers first, because they
 * must answer even when there is no ad manager, then subscribes under the component's instance ID,
 * which OnDestroy uses to unsubscribe.
 */
#include "ui/UI_RVCover.hpp"

#include "ads/AdManager.hpp"
#include "app/base/PopupGateway.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"
#include "ui/UIPopup_Toast.hpp"

void UI_RVCover::RvReady(bool ready) {
    if (m_adsButton) m_adsButton->SetInteractable(ready);
    for (auto& cover : m_coverObjects)
        if (cover) cover->SetActive(!ready);
}

void UI_RVCover::Start() {
    // The cover answers a tap itself ("no advert available"), since the button under it takes none.
    engine::Ref<UI_RVCover> owner(this);
    for (auto& cover : m_coverObjects) {
        if (!cover) continue;
        if (auto* graphic = cover->GetComponent<engine::ui::Graphic>()) graphic->SetRaycastTarget(true);
        auto* button = cover->GetComponent<engine::ui::Button>();
        if (!button) button = cover->AddComponent<engine::ui::Button>();
        button->SetTransition(engine::ui::ButtonTransition::None);
        // A second Start would otherwise add a second listener, and one tap would give two
        // notices.
        button->onClick.RemoveAllListeners();
        button->onClick.AddListener([owner] {
            if (owner) owner->OnClick_Cover();
        });
    }
    AdManager* ads = AdManager::Instance();
    if (!ads) {
        RvReady(false);
        return;
    }
    engine::Ref<UI_RVCover> self(this);
    ads->ReadyRewardedAd.RemoveListener(GetInstanceID());
    ads->ReadyRewardedAd.AddListener(GetInstanceID(), [self](bool ready) {
        if (self) self->RvReady(ready);
    });
    // The event tells of later changes, so the readiness at this moment is read directly; without
    // it the button would keep its template state until the next change.
    RvReady(ads->ReadyRewardedAdVideo);
}

void UI_RVCover::OnClick_Cover() {
    PopupGateway::Notice(UIPopup_Toast::kNoAdvert);
}

void UI_RVCover::OnDestroy() {
    if (AdManager::IsInstance()) AdManager::Instance()->ReadyRewardedAd.RemoveListener(GetInstanceID());
}

static const bool kRegistered = engine::RegisterComponent<UI_RVCover>("UI_RVCover", [](auto& t) {
    t.Field("m_adsButton", &UI_RVCover::m_adsButton);
    t.Field("m_coverObjects", &UI_RVCover::m_coverObjects);
});
