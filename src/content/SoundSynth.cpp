#include "content/SoundSynth.hpp"

#include <cmath>

namespace soundsynth {
namespace {
constexpr float kRate = 44100.0f;
constexpr float kTau = 6.28318530718f;

float Triangle(float phase) {
    const float p = phase - std::floor(phase);
    return 4.0f * std::fabs(p - 0.5f) - 1.0f;
}

// A short pitched blip: frequency glides from f0 to f1, amplitude decays with `decay` per second.
std::vector<float> Blip(float seconds, float f0, float f1, float decay, float gain, float harmonic) {
    const int n = static_cast<int>(seconds * kRate);
    std::vector<float> out(static_cast<size_t>(n));
    float phase = 0;
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float k = t / seconds;
        const float f = f0 + (f1 - f0) * k;
        phase += f / kRate;
        const float attack = std::min(1.0f, t / 0.004f);  // no click at the start
        const float env = attack * std::exp(-decay * t);
        const float s = std::sin(kTau * phase) + harmonic * std::sin(2.0f * kTau * phase);
        out[static_cast<size_t>(i)] = gain * env * s / (1.0f + harmonic);
    }
    return out;
}
}  // namespace

std::vector<float> Drop() {
    return Blip(0.14f, 620.0f, 280.0f, 28.0f, 0.55f, 0.15f);
}

std::vector<float> Merge() {
    auto a = Blip(0.22f, 440.0f, 880.0f, 14.0f, 0.5f, 0.35f);
    auto b = Blip(0.22f, 660.0f, 1320.0f, 18.0f, 0.25f, 0.1f);
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) a[i] += b[i];
    return a;
}

std::vector<float> Music() {
    // Four bars at 96 beats a minute in C major pentatonic; melody on a triangle, a soft bass below.
    const float beat = 60.0f / 96.0f;
    const int beats = 16;
    const int n = static_cast<int>(beat * beats * kRate);
    std::vector<float> out(static_cast<size_t>(n), 0.0f);
    const float melody[beats] = {523.3f, 587.3f, 659.3f, 784.0f, 659.3f, 587.3f, 523.3f, 440.0f,
                                 523.3f, 659.3f, 784.0f, 880.0f, 784.0f, 659.3f, 587.3f, 523.3f};
    const float bass[4] = {130.8f, 110.0f, 174.6f, 196.0f};
    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const int b = static_cast<int>(t / beat) % beats;
        const float inBeat = std::fmod(t, beat);
        const float env = std::min(1.0f, inBeat / 0.01f) * std::exp(-3.0f * inBeat);
        const float lead = 0.18f * env * Triangle(melody[b] * t);
        const int bar = static_cast<int>(t / (beat * 4)) % 4;
        const float inBar = std::fmod(t, beat * 4);
        const float bassEnv = std::min(1.0f, inBar / 0.02f) * std::exp(-0.8f * inBar);
        const float low = 0.14f * bassEnv * std::sin(kTau * bass[bar] * t);
        out[static_cast<size_t>(i)] = lead + low;
    }
    // Fade the last few milliseconds so the loop joins without a click.
    const int fade = static_cast<int>(0.01f * kRate);
    for (int i = 0; i < fade; ++i) out[static_cast<size_t>(n - 1 - i)] *= static_cast<float>(i) / fade;
    return out;
}

}  // namespace soundsynth
