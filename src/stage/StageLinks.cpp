#include "stage/StageLinks.hpp"

#include "player/UserDataManager.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ObjectStep.hpp"

StageLinks& StageLinks::Get() {
    static StageLinks links;
    return links;
}

void StageLinks::Reset() {
    Get() = StageLinks{};
}

// The drop and save controllers arrive later; until they do, the fruits keep no list and the
// stage is not saved.
void StageLinks::CallAddDropList(ObjectStep& fruit) {
    if (auto& hook = Get().AddDropList) hook(fruit);
}

void StageLinks::CallRemoveDropList(ObjectStep& fruit) {
    if (auto& hook = Get().RemoveDropList) hook(fruit);
}

void StageLinks::CallSave(bool immediately) {
    if (auto& hook = Get().Save) hook(immediately);
}

void StageLinks::CallPlayEffect(EffectType type, engine::Vector3 position, const Parameters& parameters) {
    if (auto& hook = Get().PlayEffect) return hook(type, position, parameters);
    EffectManager* effects = FindManager<EffectManager>();
    if (!effects) return;
    Effect* effect = effects->Generate(type, parameters);
    if (!effect) return;
    effect->transform().SetPosition(position);
    effect->Play(parameters);
}

void StageLinks::CallVibrate() {
    if (auto& hook = Get().Vibrate) hook();
}

void StageLinks::CallSetScore(int32_t total) {
    if (auto& hook = Get().SetScore) hook(total);
}

void StageLinks::CallGameEnd() {
    if (auto& hook = Get().GameEnd) hook();
}
