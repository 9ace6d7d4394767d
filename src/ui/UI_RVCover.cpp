#include "ui/UI_RVCover.hpp"

#include "ads/AdManager.hpp"
#include "engine/Template.hpp"
#include "engine/ui/Button.hpp"

void UI_RVCover::RvReady(bool ready) {
    if (m_adsButton) m_adsButton->SetInteractable(ready);
    for (auto& cover : m_coverObjects)
        if (cover) cover->SetActive(!ready);
}

void UI_RVCover::Start() {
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
    RvReady(ads->ReadyRewardedAdVideo);
}

void UI_RVCover::OnDestroy() {
    if (AdManager::IsInstance()) AdManager::Instance()->ReadyRewardedAd.RemoveListener(GetInstanceID());
}

static const bool kRegistered = engine::RegisterComponent<UI_RVCover>("UI_RVCover", [](auto& t) {
    t.Field("m_adsButton", &UI_RVCover::m_adsButton);
    t.Field("m_coverObjects", &UI_RVCover::m_coverObjects);
});
