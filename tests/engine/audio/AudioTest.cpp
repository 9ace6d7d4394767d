/*
 * Scans synthesised clips sample by sample for length, loudness and quiet ends, then plays one
 * through an AudioSource and follows its playing state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "content/SoundSynth.hpp"
#include "engine/Runtime.hpp"
#include "engine/audio/Audio.hpp"

namespace {

TEST(SoundSynth, ClipsAreAudibleBoundedAndShort) {
    struct Case {
        const char* name;
        std::vector<float> samples;
        float minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"drop", soundsynth::Drop(), 0.05f, 0.3f},
        {"merge", soundsynth::Merge(), 0.1f, 0.5f},
        {"music", soundsynth::Music(), 5.0f, 30.0f},
    };
    for (const auto& c : cases) {
        // The clips hold one channel, so samples divided by the rate are seconds.
        const float seconds = static_cast<float>(c.samples.size()) / engine::AudioClip::kRate;
        EXPECT_GE(seconds, c.minSeconds) << c.name;
        EXPECT_LE(seconds, c.maxSeconds) << c.name;
        float peak = 0;
        for (float s : c.samples) {
            // This must stop the test here: std::max keeps the old peak when given NaN, so a
            // broken sample would not show in the checks below.
            ASSERT_TRUE(std::isfinite(s)) << c.name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.1f) << c.name;  // audible
        EXPECT_LE(peak, 1.0f) << c.name;  // never clips
        // No click at either end: the first and last samples are near silence.
        EXPECT_LT(std::fabs(c.samples.front()), 0.05f) << c.name;
        EXPECT_LT(std::fabs(c.samples.back()), 0.05f) << c.name;
    }
}

TEST(AudioSource, PlaysOnceOrLoopsAndStops) {
    engine::Runtime rt;
    auto* source = engine::GameObject::Create("speaker")->AddComponent<engine::AudioSource>();
    source->clip = engine::AudioClip::FromMono("blip", soundsynth::Drop());
    ASSERT_TRUE(source->clip);
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());

    source->loop = true;
    source->Play();
    // 30 ticks of 0.02 s make 0.6 s, twice the longest length the first test allows for this clip,
    // so without loop it would have ended.
    for (int i = 0; i < 30; ++i) rt.Tick(0.02);  // longer than the clip
    EXPECT_TRUE(source->isPlaying());
    // Looping does not keep it going: deactivating the object ends playback.
    source->gameObject().SetActive(false);  // a hidden speaker is silent
    EXPECT_FALSE(source->isPlaying());
}

}  // namespace
