/*
 * Simulates short-lived particles and turns them into quads. Update hands the frame's time to
 * Simulate, which ages and moves the living particles before it emits more, so what it emits first
 * moves on the next step. m_playing and m_emitting are separate because a finished cycle stops
 * emitting while its last particles play out. Local particles are stored in the object's space and
 * posed when drawn; World ones are posed once, in Emit.
 */
#include "engine/render/ParticleSystem.hpp"

#include <algorithm>
#include <cmath>

#include "engine/Runtime.hpp"
#include "engine/render/Geometry.hpp"
#include "engine/render/WorldPose.hpp"

namespace engine {

namespace {
Color Mul(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}
Color LerpColor(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}
Vector3 RotateZ(Vector3 v, float deg) {
    const float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}
// Zero for a zero divisor, so an axis scaled to nothing gets no gravity instead of an infinite
// one.
float SafeDiv(float a, float b) {
    return b == 0 ? 0.0f : a / b;
}
}  // namespace

float ParticleSystem::Random01() {
    // Seeded on the first draw only: Restart continues the sequence, and a later change of
    // randomSeed has no effect. The state must not be 0, since xorshift would then return 0
    // forever.
    if (!m_seeded) {
        m_rng = randomSeed != 0 ? randomSeed : static_cast<uint32_t>(GetInstanceID()) * 2654435761u;
        if (m_rng == 0) m_rng = 0x9e3779b9u;
        m_seeded = true;
    }
    // xorshift32: cheap, and the same sequence on every machine.
    m_rng ^= m_rng << 13;
    m_rng ^= m_rng >> 17;
    m_rng ^= m_rng << 5;
    // The top 24 bits fit a float exactly, so the result can be 0 but never 1.
    return static_cast<float>(m_rng >> 8) / static_cast<float>(1u << 24);
}

void ParticleSystem::OnEnabled() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisabled() {
    Stop(true);
}

void ParticleSystem::Play() {
    // Still true after emission ended, until the last particle is gone, so Play does nothing
    // during that tail either.
    if (m_playing) return;
    m_particles.reserve(static_cast<size_t>(std::max(0, maxParticles)));
    m_playing = true;
    m_emitting = true;
    m_time = 0;
    m_rateCarry = 0;
    Emit(burstCount);
}

void ParticleSystem::Stop(bool clear) {
    m_playing = false;
    m_emitting = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    m_particles.clear();
}

void ParticleSystem::Emit(int count) {
    if (!emissionEnabled || count <= 0) return;
    // Particles beyond the cap are dropped, not queued for later.
    const size_t cap = static_cast<size_t>(std::max(0, maxParticles));
    if (m_particles.capacity() < cap) m_particles.reserve(cap);
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    const render::WorldPose pose = render::WorldPose::Of(transform());
    const float scale = std::max(std::fabs(pose.scale.x), std::fabs(pose.scale.y));
    for (int i = 0; i < count && m_particles.size() < cap; ++i) {
        Particle p;
        // Direction within the arc around up; start point within the radius.
        const float angle = (Random01() - 0.5f) * shapeArc;
        const Vector3 dir = RotateZ({0, 1, 0}, angle);
        // The square root spreads points evenly over the disc's area; without it they would crowd
        // the centre. A draw of 0.25 lands at half the radius.
        const float r = shapeRadius * std::sqrt(Random01());
        const Vector3 offset = RotateZ({0, r, 0}, Random01() * 360.0f);
        const float speed = Range(startSpeed);
        // Kept above zero because BuildGeometry divides by it.
        p.lifetime = std::max(1e-4f, startLifetime);
        p.size = Range(startSize);
        p.rotation = Range(startRotation);
        p.angularVelocity = Range(angularVelocity);
        if (world) {
            p.position = pose.Apply(offset);
            p.velocity = pose.rotation * Vector3::Scale(pose.scale, dir * speed);
            p.size *= scale;
        } else {
            p.position = offset;
            p.velocity = dir * speed;
        }
        m_particles.push_back(p);
    }
}

void ParticleSystem::Update() {
    // Particles left after Stop, or emitted without Play, still need their steps.
    if (!m_playing && m_particles.empty()) return;
    const TimeState& t = Runtime::Current().time();
    Simulate(useUnscaledTime ? t.unscaledDeltaTime : t.deltaTime);
}

void ParticleSystem::Simulate(float dt) {
    if (dt < 0) dt = 0;
    Vector3 g = Runtime::Current().physics().gravity3D * gravityModifier;
    if (simulationSpace == ParticleSystemSimulationSpace::Local && gravityModifier != 0) {
        // Gravity pulls in world space; express it in the object's own axes.
        const render::WorldPose pose = render::WorldPose::Of(transform());
        // Undoes rotation, then scale, the reverse of what Emit does to a World velocity: at scale
        // 2, a pull of 10 becomes 5 locally.
        const Vector3 local = pose.rotation.Inverse() * g;
        g = {SafeDiv(local.x, pose.scale.x), SafeDiv(local.y, pose.scale.y), SafeDiv(local.z, pose.scale.z)};
    }
    // Survivors are moved down over the expired ones in place, keeping their order and the
    // storage.
    size_t out = 0;
    for (size_t i = 0; i < m_particles.size(); ++i) {
        Particle p = m_particles[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += g * dt;
        p.position += p.velocity * dt;
        p.rotation += p.angularVelocity * dt;
        m_particles[out++] = p;
    }
    m_particles.resize(out);

    if (m_playing) {
        m_time += dt;
        if (m_emitting && rateOverTime > 0) {
            // The carry saves fractions of a particle: rate 10 at 0.016 s adds 0.16 a step, so the
            // seventh step reaches 1.12, emits one and keeps 0.12. One step adds at most a full
            // cycle's worth.
            m_rateCarry += rateOverTime * std::min(dt, std::max(0.0f, duration));
            const int n = static_cast<int>(m_rateCarry);
            m_rateCarry -= static_cast<float>(n);
            Emit(n);
        }
        if (duration <= 0 || m_time >= duration) {
            if (loop && duration > 0) {
                // Keeps the overshoot, so 1.05 s into a 1 s cycle restarts at 0.05. A step
                // spanning several cycles still gives a single burst.
                m_time = std::fmod(m_time, duration);
                if (m_emitting) Emit(burstCount);
            } else {
                m_emitting = false;
            }
        }
        // Checked after emission, so particles just emitted keep the system playing.
        if (!m_emitting && m_particles.empty()) m_playing = false;
    }
}

void ParticleSystem::BuildGeometry(render::GeometrySink& sink) {
    if (m_particles.empty()) return;
    const bool world = simulationSpace == ParticleSystemSimulationSpace::World;
    const render::WorldPose pose = render::WorldPose::Of(transform());
    const float aspect =
        sprite && sprite->pixelSize().x > 0 ? sprite->pixelSize().y / sprite->pixelSize().x : 1.0f;
    sink.BeginItem(*this, sprite.get());
    for (const Particle& p : m_particles) {
        // Stays below 1, since Simulate removes particles that reach their lifetime.
        const float k = p.age / p.lifetime;
        const Color c = Mul(startColor, LerpColor(colorOverLifetimeStart, colorOverLifetimeEnd, k));
        if (c.a <= 0) continue;
        const float size = p.size * LerpUnclamped(1.0f, endSizeMultiplier, k);
        // The size is the width; the height follows the sprite's proportions.
        const float hw = size * 0.5f, hh = size * aspect * 0.5f;
        const Vector3 local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
        Vector3 q[4];
        for (int i = 0; i < 4; ++i) {
            const Vector3 v = p.position + RotateZ(local[i], p.rotation);
            // World positions already hold the pose from emission; applying it again would drag
            // them along with the object.
            q[i] = world ? v : pose.Apply(v);
        }
        sink.AddQuad(q, render::ToColor32(c));
    }
    sink.EndItem();
}

}  // namespace engine
