/*
 * Runs a pooled hammer whose animation clip decides when things happen. Generate takes the target,
 * its width and the atlas, Play starts the clip, and each event name then reaches Receive, which
 * shakes, pops and removes the fruit, returns the effect or swaps the frame. The target may
 * disappear before the blow, so it is looked up again when the blow lands. Clear drops what
 * Generate took, so the copy can be reused.
 */
#include "stage/EffectItemBurst.hpp"

#include <spdlog/spdlog.h>

#include "stage/EffectManager.hpp"
#include "stage/ShakeManager.hpp"
#include "stage/StageLinks.hpp"

void Effect_ItemBurst::Initialize() {
    Effect::Initialize();
    if (auto* receiver = m_receiver.Get()) {
        // AddCallback replaces an earlier subscription of the same owner.
        receiver->RemoveCallback(this);
        receiver->AddCallback(this, [this](const std::string& name) { Receive(name); });
    } else {
        spdlog::error("Effect_ItemBurst '{}': no animator receiver, the hammer cannot smash",
                      gameObject().name);
    }
}

void Effect_ItemBurst::OnDestroy() {
    // The callback captures this object, so it has to be removed before the object goes; a later
    // clip event would otherwise call into a destroyed effect.
    if (auto* receiver = m_receiver.Get()) receiver->RemoveCallback(this);
}

void Effect_ItemBurst::Generate(const Parameters& parameters) {
    Effect::Generate(parameters);
    m_useAtlas = engine::SpriteAtlas::Load(kAtlasName);
    ShowFrame("hm01");
    // A reused copy may be generated without a fruit or a width, so the old values are dropped
    // before the parameters are read.
    m_target.Reset();
    m_targetWidth = 0;
    if (engine::GameObject* const* fruit = ParamAt<engine::GameObject*>(parameters, 0); fruit && *fruit) {
        m_target = *fruit;
        transform().SetPosition((*fruit)->transform().position());
    }
    if (const float* width = ParamAt<float>(parameters, 1)) m_targetWidth = *width;
}

void Effect_ItemBurst::Play(const Parameters& parameters) {
    Effect::Play(parameters);
    if (auto* animator = m_animator.Get()) {
        if (!animator->Play(kClipName)) animator->Play();
    }
}

void Effect_ItemBurst::ShowFrame(const std::string& spriteName) {
    engine::SpritePtr sprite = m_useAtlas ? m_useAtlas->GetSprite(spriteName) : nullptr;
    if (!sprite) return;  // the atlas logged it
    for (auto& renderer : m_burstImages)
        if (renderer) renderer->sprite = sprite;
}

void Effect_ItemBurst::Receive(const std::string& name) {
    if (name == "Shake") {
        if (auto* shakes = ShakeManager::Instance())
            shakes->RegistShake(shakes->MainCamera(), 0.3f, 0.1f, false);
    } else if (name == "Burst") {
        auto* manager = EffectManager::Instance();
        StageLinks::CallVibrateHeavy();
        engine::GameObject* target = m_target.Get();
        const engine::Vector3 at = target ? target->transform().position() : transform().position();
        if (manager) {
            Parameters popParameters;
            if (m_targetWidth > 0) popParameters.push_back(m_targetWidth);
            if (Effect* pop = manager->Generate(::EffectType::Pop, popParameters)) {
                pop->transform().SetPosition(at);
                pop->Play();
            }
        }
        if (target) {
            // Emptied before the fruit is removed, so a second Burst in the same clip pops at the
            // hammer and removes nothing.
            m_target.Reset();
            StageLinks::CallRemoveFruit(*target);
        }
    } else if (name == "End") {
        ReturnEffect();
    } else {
        ShowFrame(name);
    }
}

void Effect_ItemBurst::Clear() {
    Effect::Clear();
    for (auto& renderer : m_burstImages)
        if (renderer) renderer->sprite = nullptr;
    // A held atlas stands for one load still to be undone. The own reference goes first, then the
    // unload by name; a second Clear finds no atlas and skips both.
    if (m_useAtlas) {
        m_useAtlas.reset();
        engine::SpriteAtlas::Unload(kAtlasName);
    }
    m_target.Reset();
    m_targetWidth = 0;
}

static const bool kRegistered = engine::RegisterComponent<Effect_ItemBurst>("Effect_ItemBurst", [](auto& t) {
    EffectFields(t);
    t.Field("m_animator", &Effect_ItemBurst::m_animator)
        .Field("m_receiver", &Effect_ItemBurst::m_receiver)
        .Field("m_burstImages", &Effect_ItemBurst::m_burstImages);
});
