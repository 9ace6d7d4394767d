// Music and the two sound effects, following the player's options.
//
// The clips are synthesised (content/SoundSynth). The three sources are the scene's when it sets
// them, otherwise the manager makes its own on its object. Each source's own level (its mix) is
// scaled by the player's music or effects volume; ApplyVolume sets them again after a change, so the
// music playing now follows at once.
#pragma once

#include "app/base/SceneSingleton.hpp"
#include "engine/audio/Audio.hpp"

class SoundManager : public SceneSingleton<SoundManager> {
public:
    void Initialize() override;
    void LoadComplete() override;

    void ActiveBGM();
    void ApplyVolume();
    void ActiveDropSound();
    void ActiveMergeSound();

    engine::Ref<engine::AudioSource> m_bgm;
    engine::Ref<engine::AudioSource> m_dropSFX;
    engine::Ref<engine::AudioSource> m_merge;

private:
    static bool OptionOn(bool bgm);
    // The player's volume, 0..1.
    static float VolumeScale(bool bgm);
    float m_bgmLevel = 0.45f, m_dropLevel = 0.8f, m_mergeLevel = 0.8f;
};
