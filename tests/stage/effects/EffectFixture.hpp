// A scene with the effect pool built from the shipped effect templates, stepped at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Runtime.hpp"
#include "engine/Time.hpp"
#include "stage/EffectManager.hpp"
#include "stage/ShakeManager.hpp"

namespace effecttest {

inline const std::vector<std::string> kShippedTemplates = {
    "templates/effect/Pop.json",
    "templates/effect/Resource_Spread.json",
    "templates/effect/Resource_SpreadFly.json",
    "templates/effect/Resource_ItemFly.json",
    "templates/effect/WatermelonPop.json",
    "templates/effect/WatermelonCreate.json",
    "templates/effect/ItemBurst.json",
};

inline constexpr double kFrame = 1.0 / 60.0;

// Adds the effect managers to the current scene and loads the pool.
inline EffectManager* MakeEffects(std::vector<std::string> templates = kShippedTemplates, uint32_t seed = 7) {
    auto* object = engine::GameObject::Create("Effects");
    auto* effects = object->AddComponent<EffectManager>();
    object->AddComponent<ShakeManager>();
    effects->m_effectTemplates = std::move(templates);
    int completed = 0;
    effects->Load([&] { ++completed; });
    EXPECT_EQ(completed, 1);
    effects->SetRandomSeed(seed);
    return effects;
}

// Ticks until `done` holds or `seconds` of frames have run; answers the seconds it took, or -1.
inline double RunUntil(engine::Runtime& rt, double seconds, const std::function<bool()>& done) {
    double t = 0;
    while (t < seconds) {
        rt.Tick(kFrame);
        t += kFrame;
        if (done()) return t;
    }
    return -1;
}

inline bool InUse(const Effect* e) {
    return e->gameObject().activeSelf();
}

}  // namespace effecttest
