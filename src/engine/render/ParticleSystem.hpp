// A small particle system: a burst of particles when it starts playing (and at the start of every
// cycle when it loops), optionally a steady rate while playing, each particle a sprite (or a plain
// square without one) that flies out, falls with gravity × gravityModifier and fades from
// startColor × colorOverLifetimeStart to startColor × colorOverLifetimeEnd over its lifetime.
//
// Rules:
// - Play starts a cycle of `duration` seconds and emits the burst at once; Play while playing does
//   nothing (Restart = Stop(true) + Play). A cycle that ends without loop stops emitting, and the
//   system stops playing once its last particle died. Stop ends playing and emission at once; the
//   particles alive finish their lives unless `clear`. IsAlive: playing, or particles left.
// - emissionEnabled false: no new particles (burst or rate); the ones alive carry on.
// - simulationSpace Local: particles move with the object. World: they are left where they were
//   emitted. Sizes, speeds and emission radius follow the object's scale in both.
// - Particles fly out within shapeArc degrees around the object's up axis (360: all around), from
//   a random point within shapeRadius of its centre.
// - Deactivating the object stops and clears it; playOnAwake plays it whenever it is activated.
// - Randomness is seeded (randomSeed, or the instance id when 0), so runs repeat exactly.
// - At most maxParticles live at once; their storage is set aside when playing starts, so a
//   playing system allocates nothing per frame.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/Template.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/Sprite.hpp"

namespace engine {

enum class ParticleSystemSimulationSpace : int32_t { Local = 0, World = 1 };

class ParticleSystem final : public Renderer {
public:
    // Settings.
    SpritePtr sprite;
    float duration = 1;
    bool loop = false;
    bool playOnAwake = true;
    bool emissionEnabled = true;
    int burstCount = 10;
    float rateOverTime = 0;  // particles per second while playing
    float startLifetime = 1;
    Vector2 startSpeed{1, 2};       // min, max (world units per second)
    Vector2 startSize{0.2f, 0.2f};  // min, max (world units across)
    Vector2 startRotation{0, 0};    // min, max degrees
    Vector2 angularVelocity{0, 0};  // min, max degrees per second
    float endSizeMultiplier = 1;
    Color startColor = Color::white();
    Color colorOverLifetimeStart = Color::white();
    Color colorOverLifetimeEnd{1, 1, 1, 0};
    float gravityModifier = 0;
    float shapeRadius = 0;
    float shapeArc = 360;
    ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
    bool useUnscaledTime = false;
    int maxParticles = 200;
    uint32_t randomSeed = 0;

    void Play();
    void Stop(bool clear = false);
    void Clear();
    void Restart() {
        Stop(true);
        Play();
    }
    // Emits `count` particles now (whether or not playing), emission switch permitting.
    void Emit(int count);

    bool isPlaying() const { return m_playing; }
    bool IsAlive() const { return m_playing || !m_particles.empty(); }
    bool isEmitting() const { return m_emitting; }
    int particleCount() const { return static_cast<int>(m_particles.size()); }
    float time() const { return m_time; }

    void Update() override;
    void BuildGeometry(render::GeometrySink& sink) override;

protected:
    void OnEnabled() override;
    void OnDisabled() override;

private:
    struct Particle {
        Vector3 position, velocity;
        float age = 0, lifetime = 1, size = 1, rotation = 0, angularVelocity = 0;
    };
    float Random01();
    float Range(Vector2 r) { return r.x + (r.y - r.x) * Random01(); }
    void Simulate(float dt);

    std::vector<Particle> m_particles;
    bool m_playing = false;
    bool m_emitting = false;
    float m_time = 0;
    float m_rateCarry = 0;
    uint32_t m_rng = 0;
    bool m_seeded = false;
};

}  // namespace engine

VDD_ENUM_NAMES(engine::ParticleSystemSimulationSpace,
               {{"Local", engine::ParticleSystemSimulationSpace::Local},
                {"World", engine::ParticleSystemSimulationSpace::World}});
