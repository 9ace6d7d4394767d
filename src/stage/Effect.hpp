// Effect: a short-lived, pooled visual (pops, watermelon bursts, the hammer, resource fly-ins).
//
// Effects come from EffectManager::Generate and go back with ReturnEffect; they are never destroyed.
// The requester positions the effect, may set EndCallback, and calls Play(parameters).
//
// Rules:
// - Play restarts the first particle system found on the object or below it, and when m_time is above
//   0 returns the effect after m_time seconds of game time (the wait stops if the effect is returned
//   earlier, since hiding the object stops its routines).
// - ReturnEffect calls EndCallback once with EndCallbackParameters (the callback is taken out first,
//   so it can never run twice), then hands the effect back to the pool.
// - Every return drops EndCallback without calling it (Clear): a callback set for one use never fires
//   for the next. So an effect taken back by EffectManager::Clear does not report its end; whoever
//   relies on the callback must keep its own record (the coin fly-ins keep theirs as pending gold).
// - Particle systems without a sprite draw a generated soft dot (tinted by their colours), so a pop
//   needs no art of its own.
// - Subclasses that override Initialize, Generate or Clear call Effect's version.
#pragma once

#include <cstdint>
#include <functional>
#include <random>

#include "engine/Math.hpp"
#include "engine/Object.hpp"
#include "engine/Template.hpp"
#include "stage/PoolItem.hpp"

enum class EffectType : int32_t {
    None = -1,
    Pop = 0,
    Resource_Spread = 1,
    Resource_SpreadFly = 2,
    Resource_ItemFly = 3,
    WatermelonPop = 4,
    WatermelonCreate = 5,
    Item_Burst = 100,
};

VDD_ENUM_NAMES(EffectType, {{"None", EffectType::None},
                            {"Pop", EffectType::Pop},
                            {"Resource_Spread", EffectType::Resource_Spread},
                            {"Resource_SpreadFly", EffectType::Resource_SpreadFly},
                            {"Resource_ItemFly", EffectType::Resource_ItemFly},
                            {"WatermelonPop", EffectType::WatermelonPop},
                            {"WatermelonCreate", EffectType::WatermelonCreate},
                            {"Item_Burst", EffectType::Item_Burst}});

class Effect : public PoolItem {
public:
    ::EffectType m_effectType = ::EffectType::None;  // template setting
    float m_time = 0;                                // template setting, seconds; 0: returns itself otherwise
    std::function<void(const Parameters&)> EndCallback;

    virtual ::EffectType EffectType() const { return m_effectType; }
    virtual Parameters EndCallbackParameters() const { return {}; }
    virtual void Play(const Parameters& parameters = {});
    virtual void ReturnEffect();

    // Switches the emission of every particle system on the object or below it.
    void SetActiveEmit(bool active);

    // Gives every particle system of the copy that has no sprite of its own a soft round dot.
    void Initialize() override;
    void Clear() override;

    // The generator every effect draws from; EffectManager::SetRandomSeed makes runs repeatable.
    static std::mt19937& Random();
    // Uniform in [a, b] (either order).
    static float RandomRange(float a, float b);

private:
    engine::Routine ReturnAfter(float seconds);
    engine::RoutineHandle m_returnRoutine;
};

// Registers Effect's template settings on a subclass's type.
template <class T>
void EffectFields(engine::ComponentTypeBuilder<T>& t) {
    t.template Field<::EffectType>("m_effectType", static_cast<::EffectType T::*>(&Effect::m_effectType));
    t.template Field<float>("m_time", static_cast<float T::*>(&Effect::m_time));
}

// A pop drawn at the size of the fruit that made it.
class Effect_Pop : public Effect {
public:
    float m_defaultWidth = 1;  // template setting: the fruit width drawn at scale 1

    // parameters[0]: the fruit's width (float). Without it, or with a non-positive default width,
    // the pop is drawn at scale 1. parameters[1] (engine::Color, optional): the fruit's colour, given
    // to the first particle system (the juice).
    void Initialize() override;
    void Generate(const Parameters& parameters) override;

private:
    engine::Color m_juiceColor = engine::Color::white();  // the template's, for pops given no colour
};
