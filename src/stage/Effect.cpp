/*
 * Runs the common life of a pooled effect and the fruit-sized pop built on it. Play restarts the
 * particles and may start a timed wait, which ends in ReturnEffect; that reports the end and gives
 * the object back to EffectManager. Clear wipes what one use left behind, so the next starts
 * without its callback or wait. The random helpers share one generator, so the order of draws
 * decides what a seeded run shows.
 */
#include "stage/Effect.hpp"

#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/render/ParticleSystem.hpp"
#include "stage/EffectManager.hpp"

std::mt19937& Effect::Random() {
    static std::mt19937 random{std::random_device{}()};
    return random;
}

float Effect::RandomRange(float a, float b) {
    // The standard distribution requires its lower bound first. Equal bounds return without
    // drawing and so leave the generator's sequence untouched.
    if (b < a) std::swap(a, b);
    if (a == b) return a;
    return std::uniform_real_distribution<float>(a, b)(Random());
}

namespace {

// A white disc with a soft rim, made once; particles tint it with their colours.
engine::SpritePtr SoftDot() {
    static const engine::SpritePtr dot = [] {
        constexpr int kSize = 64;
        std::vector<uint32_t> pixels(static_cast<size_t>(kSize) * kSize);
        const float c = (kSize - 1) * 0.5f;
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Distance from the centre is measured in half-widths, 32 pixels. Alpha is full up
                // to 0.75 (24 pixels) and falls to zero at 1; at 0.875 it is 0.5, stored as 128.
                const float d =
                    std::hypot(static_cast<float>(x) - c, static_cast<float>(y) - c) / (kSize * 0.5f);
                const float a = std::clamp((1.0f - d) / 0.25f, 0.0f, 1.0f);
                // Alpha sits in the top byte. The colour stays white even where the pixel is
                // transparent, so alpha alone shapes the disc.
                pixels[static_cast<size_t>(y) * kSize + x] =
                    (static_cast<uint32_t>(std::lround(a * 255.0f)) << 24) | 0x00FFFFFFu;
            }
        engine::Sprite::Settings settings;
        // As many pixels per unit as the sprite is wide makes the dot one unit across.
        settings.pixelsPerUnit = kSize;
        return engine::Sprite::Create("EffectSoftDot", kSize, kSize, std::move(pixels), settings);
    }();
    return dot;
}

}  // namespace

void Effect::Initialize() {
    std::vector<engine::ParticleSystem*> systems;
    gameObject().GetComponentsInChildren(systems, true);
    for (auto* ps : systems)
        if (!ps->sprite) ps->sprite = SoftDot();
}

void Effect::Play(const Parameters&) {
    if (auto* particles = gameObject().GetComponentInChildren<engine::ParticleSystem>()) particles->Restart();
    // A wait left from an earlier Play would otherwise return the effect partway through this one.
    m_returnRoutine.Stop();
    if (m_time > 0) m_returnRoutine = StartRoutine(ReturnAfter(m_time));
}

engine::Routine Effect::ReturnAfter(float seconds) {
    co_await engine::WaitForSeconds{seconds};
    ReturnEffect();
}

void Effect::ReturnEffect() {
    if (EndCallback) {
        auto callback = std::move(EndCallback);
        // A moved-from std::function has no guaranteed state, so it is emptied explicitly before
        // the call.
        EndCallback = nullptr;
        callback(EndCallbackParameters());
    }
    // The callback may already have taken every effect back (a Clear); nothing left to do then.
    if (!gameObject().activeSelf()) return;
    if (auto* manager = EffectManager::Instance()) {
        manager->Return(this);
    } else {
        // Without a manager there is no pool to go to, so the effect is hidden and reset here.
        SetActive(false);
        Clear();
    }
}

void Effect::SetActiveEmit(bool active) {
    std::vector<engine::ParticleSystem*> systems;
    gameObject().GetComponentsInChildren(systems, true);
    for (auto* ps : systems) ps->emissionEnabled = active;
}

void Effect::Clear() {
    EndCallback = nullptr;
    m_returnRoutine.Stop();
}

void Effect_Pop::Generate(const Parameters& parameters) {
    Effect::Generate(parameters);
    float width = m_defaultWidth;
    if (const float* w = ParamAt<float>(parameters, 0))
        width = *w;
    else if (const double* d = ParamAt<double>(parameters, 0))
        width = static_cast<float>(*d);
    // A fruit 3 wide with a default width of 2 gives scale 1.5. A zero or negative width falls
    // back to 1, which avoids a vanished or mirrored pop.
    const float scale = (m_defaultWidth > 0 && width > 0) ? width / m_defaultWidth : 1.0f;
    transform().localScale = {scale, scale, scale};
    if (auto* juice = gameObject().GetComponentInChildren<engine::ParticleSystem>()) {
        const engine::Color* tint = ParamAt<engine::Color>(parameters, 1);
        // The colour is written on each use, because a pooled copy still has the tint of its last
        // fruit.
        juice->startColor = tint ? *tint : m_juiceColor;
    }
}

void Effect_Pop::Initialize() {
    Effect::Initialize();
    // This has to run before the first Generate, which overwrites startColor.
    if (auto* juice = gameObject().GetComponentInChildren<engine::ParticleSystem>())
        m_juiceColor = juice->startColor;
}

static const bool kRegisteredEffect =
    engine::RegisterComponent<Effect>("Effect", [](auto& t) { EffectFields(t); });

static const bool kRegisteredPop = engine::RegisterComponent<Effect_Pop>("Effect_Pop", [](auto& t) {
    EffectFields(t);
    t.Field("m_defaultWidth", &Effect_Pop::m_defaultWidth);
});
