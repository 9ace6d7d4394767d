// Sound: clips of 16-bit stereo samples and the sources that play them.
//
// The mixer opens on first use. If the machine has no audio device (or SDL_AUDIODRIVER=dummy), it
// still opens on the dummy device; if it cannot open at all, the game goes on silently with one log
// line, and sources report what they would be doing.
//
// Clips are made from samples (the game synthesises its own) or read from WAV assets. A source plays
// one clip, once or looping, at a volume 0..1; Stop and isPlaying behave the same with or without a
// device. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.hpp"

namespace engine {

class AudioClip {
public:
    static constexpr int kRate = 44100;
    // Interleaved stereo samples at kRate.
    static std::shared_ptr<AudioClip> FromSamples(std::string name, std::vector<int16_t> stereo);
    // A mono float signal (-1..1) at kRate, duplicated to both channels and clipped.
    static std::shared_ptr<AudioClip> FromMono(std::string name, const std::vector<float>& mono);
    // A WAV file under the asset folder; none (and a log line) when unreadable.
    static std::shared_ptr<AudioClip> LoadWav(const std::string& assetPath);
    ~AudioClip();

    const std::string& name() const { return m_name; }
    double length() const;
    const std::vector<int16_t>& samples() const { return m_samples; }
    void* chunk() const { return m_chunk; }  // the mixer's chunk, or none when silent

private:
    AudioClip() = default;
    std::string m_name;
    std::vector<int16_t> m_samples;
    void* m_chunk = nullptr;
};

class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;

    void Play();
    // Sets volume (clamped to 0..1); a clip playing now follows at once.
    void SetVolume(float volume);
    void Stop();
    bool isPlaying() const;

    void OnDisable() override { Stop(); }
    void OnDestroy() override { Stop(); }

private:
    int m_channel = -1;
    double m_endsAt = 0;  // real time the clip ends when silent and not looping
    bool m_silentPlaying = false;
};

struct Audio {
    // Opens the mixer if needed; false when the game runs silent.
    static bool Open();
    static void Close();
    static bool IsOpen();
};

}  // namespace engine
