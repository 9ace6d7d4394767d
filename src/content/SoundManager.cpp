/*
 * Gives each sound a source and a clip, then sets its loudness and plays it as the player's
 * options allow. Initialize has to run first, since it creates whatever sources the scene did not
 * set; it leaves them at their unscaled mix level, and LoadComplete scales them before it starts
 * the music. Playing an effect checks only the on/off option, because the volume is already held
 * by the source.
 */
#include "content/SoundManager.hpp"

#include "content/SoundSynth.hpp"
#include "player/UserDataManager.hpp"

void SoundManager::Initialize() {
    SceneSingleton::Initialize();
    auto ensure = [this](engine::Ref<engine::AudioSource>& source, const char* name,
                         const std::vector<float>& samples, bool loop, float volume) {
        if (!source) source = gameObject().AddComponent<engine::AudioSource>();
        // A clip set in the scene is kept; the synthesised samples are then computed but not used.
        if (!source->clip) source->clip = engine::AudioClip::FromMono(name, samples);
        source->loop = loop;
        source->volume = volume;
    };
    ensure(m_bgm, "bgm", soundsynth::Music(), true, m_bgmLevel);
    ensure(m_dropSFX, "drop", soundsynth::Drop(), false, m_dropLevel);
    ensure(m_merge, "merge", soundsynth::Merge(), false, m_mergeLevel);
}

float SoundManager::VolumeScale(bool bgm) {
    auto* users = UserDataManager::Instance();
    if (!users) return 1;
    const UserSettingsData& s = users->GetUserSettingsData();
    // Settings are percentages: a MusicVolume of 50 gives 0.5, so the music plays at 0.45 * 0.5 =
    // 0.225.
    return static_cast<float>(bgm ? s.MusicVolume : s.SoundVolume) / 100.0f;
}

void SoundManager::ApplyVolume() {
    if (m_bgm) m_bgm->SetVolume(m_bgmLevel * VolumeScale(true));
    if (m_dropSFX) m_dropSFX->SetVolume(m_dropLevel * VolumeScale(false));
    if (m_merge) m_merge->SetVolume(m_mergeLevel * VolumeScale(false));
}

bool SoundManager::OptionOn(bool bgm) {
    auto* users = UserDataManager::Instance();
    if (!users) return true;
    return bgm ? users->GetBGM() : users->GetSFX();
}

void SoundManager::LoadComplete() {
    ApplyVolume();
    ActiveBGM();
}

void SoundManager::ActiveBGM() {
    if (!m_bgm) return;
    if (OptionOn(true)) {
        // Calling this again while the music plays must not start the track over.
        if (!m_bgm->isPlaying()) m_bgm->Play();
    } else {
        m_bgm->Stop();
    }
}

void SoundManager::ActiveDropSound() {
    if (m_dropSFX && OptionOn(false)) m_dropSFX->Play();
}

void SoundManager::ActiveMergeSound() {
    if (m_merge && OptionOn(false)) m_merge->Play();
}

static const bool kRegistered = engine::RegisterComponent<SoundManager>("SoundManager", [](auto& t) {
    t.Field("m_bgm", &SoundManager::m_bgm)
        .Field("m_dropSFX", &SoundManager::m_dropSFX)
        .Field("m_merge", &SoundManager::m_merge);
});
