// Music and the two sound effects, following the player's options.
//
// The clips are synthesised (content/SoundSynth). The three sources are the scene's when it sets
// them, otherwise the manager makes its own on its object.
#pragma once

#include "app/base/SceneSingleton.hpp"
#include "engine/audio/Audio.hpp"

class SoundManager : public SceneSingleton<SoundManager> {
public:
    void Initialize() override;
    void LoadComplete() override;

    void ActiveBGM();
    void ActiveDropSound();
    void ActiveMergeSound();

    engine::Ref<engine::AudioSource> m_bgm;
    engine::Ref<engine::AudioSource> m_dropSFX;
    engine::Ref<engine::AudioSource> m_merge;

private:
    static bool OptionOn(bool bgm);
};
