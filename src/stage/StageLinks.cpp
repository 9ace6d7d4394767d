/*
 * Each call looks in the shared table first. Where a built-in receiver exists, a set hook ends the
 * call, so it replaces that receiver and never runs beside it. The calls from CallSetScore down
 * have no fallback and only forward.
 */
#include "stage/StageLinks.hpp"

#include "content/Haptics.hpp"
#include "player/UserDataManager.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ObjectStep.hpp"
#include "stage/StageController_Drop.hpp"
#include "stage/StageController_Save.hpp"

void StageLinks::CallAddDropList(ObjectStep& fruit) {
    if (auto& hook = Get().AddDropList) return hook(fruit);
    if (auto* drop = StageController_Drop::Instance()) drop->AddDropList(fruit);
}

// This only unlists the fruit; destroying it is a separate step, as in CallRemoveFruit.
void StageLinks::CallRemoveDropList(ObjectStep& fruit) {
    if (auto& hook = Get().RemoveDropList) return hook(fruit);
    if (auto* drop = StageController_Drop::Instance()) drop->RemoveDropList(fruit);
}

void StageLinks::CallSave(bool immediately) {
    if (auto& hook = Get().Save) return hook(immediately);
    if (auto* save = StageController_Save::Instance()) save->Save(immediately);
}

void StageLinks::CallPlayEffect(EffectType type, engine::Vector3 position, const Parameters& parameters) {
    if (auto& hook = Get().PlayEffect) return hook(type, position, parameters);
    EffectManager* effects = FindManager<EffectManager>();
    if (!effects) return;
    Effect* effect = effects->Generate(type, parameters);
    if (!effect) return;
    // Placed before it plays, so the effect does not start at the spot of its last use.
    effect->transform().SetPosition(position);
    effect->Play(parameters);
}

void StageLinks::CallVibrate() {
    if (auto& hook = Get().Vibrate) return hook();
    haptics::Play(platform::HapticPattern::Short);
}

void StageLinks::CallVibrateHeavy() {
    if (auto& hook = Get().VibrateHeavy) {
        auto* users = FindManager<UserDataManager>();
        if (!users || users->GetHaptic()) hook();
        // Returns even when the option is off, so a silenced hook does not fall through to the
        // plug-in's pulse.
        return;
    }
    haptics::Play(platform::HapticPattern::Heavy);
}

// An object without an ObjectStep of its own skips the list and is just destroyed.
void StageLinks::CallRemoveFruit(engine::GameObject& fruitObject) {
    if (auto& hook = Get().RemoveFruit) return hook(fruitObject);
    // Through the drop list, so the list never keeps a smashed fruit.
    if (auto* fruit = fruitObject.GetComponent<ObjectStep>()) CallRemoveDropList(*fruit);
    engine::Destroy(&fruitObject);
}

void StageLinks::CallSetScore(int32_t total) {
    // The total is kept by StageController_Score, so nothing is lost when no display listens.
    if (auto& hook = Get().SetScore) hook(total);
}

void StageLinks::CallGameEnd() {
    if (auto& hook = Get().GameEnd) hook();
}

void StageLinks::CallSetGauge(float ratio) {
    if (auto& hook = Get().SetGauge) hook(ratio);
}

void StageLinks::CallSetNext(SkinType skinType, StepType stepType) {
    if (auto& hook = Get().SetNext) hook(skinType, stepType);
}

void StageLinks::CallActiveReview() {
    if (auto& hook = Get().ActiveReview) hook();
}
