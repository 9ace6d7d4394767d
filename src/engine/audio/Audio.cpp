/*
 * Plays clips through SDL_mixer and, without it, keeps track of when they would have ended. A clip
 * owns its samples and, if the mixer opened, a chunk that points into them; a source puts that
 * chunk on a channel or falls back to a silent end time. Clips and sources share the open flag and
 * the channel owner table, which must be checked before a remembered channel is used, because the
 * mixer hands finished channels to other sounds.
 */
#include "engine/audio/Audio.hpp"

#include <SDL.h>
#include <SDL_mixer.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/Assets.hpp"
#include "engine/Runtime.hpp"

namespace engine {

namespace {
bool g_open = false;
// Remembers a failed attempt, so later calls neither try again nor repeat the warning.
bool g_failed = false;
// Which source owns each mixer channel, so a stale source never stops another's sound.
std::vector<const AudioSource*> g_channelOwners;
}  // namespace

bool Audio::Open() {
    if (g_open) return true;
    if (g_failed) return false;
    if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        spdlog::warn("audio: no sound device ({}); playing silently", SDL_GetError());
        g_failed = true;
        return false;
    }
    // Clips are handed over as raw samples without conversion, so this format must match theirs:
    // 16-bit, stereo, kRate. A buffer of 1024 frames is about 23 ms.
    if (Mix_OpenAudio(AudioClip::kRate, AUDIO_S16SYS, 2, 1024) != 0) {
        spdlog::warn("audio: the mixer did not open ({}); playing silently", Mix_GetError());
        g_failed = true;
        return false;
    }
    Mix_AllocateChannels(16);
    // One entry per mixer channel; the two counts must stay equal.
    g_channelOwners.assign(16, nullptr);
    g_open = true;
    return true;
}

void Audio::Close() {
    if (!g_open) return;
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
    // Clips and sources that outlive the mixer check this flag and then leave it alone.
    g_open = false;
    g_channelOwners.clear();
}

bool Audio::IsOpen() {
    return g_open;
}

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, std::vector<int16_t> stereo) {
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->m_name = std::move(name);
    clip->m_samples = std::move(stereo);
    if (Audio::Open() && !clip->m_samples.empty()) {
        // The mixer does not copy the samples, so m_samples must not be resized while the chunk
        // exists. The length is in bytes: one second is 44100 * 2 * 2 = 176400.
        clip->m_chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(clip->m_samples.data()),
                                          static_cast<Uint32>(clip->m_samples.size() * sizeof(int16_t)));
    }
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromMono(std::string name, const std::vector<float>& mono) {
    std::vector<int16_t> stereo;
    stereo.reserve(mono.size() * 2);
    for (float v : mono) {
        // Clamped first, as 1.5 * 32767 would not fit in 16 bits. 0.5 becomes 16384.
        const auto s = static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        stereo.push_back(s);
        stereo.push_back(s);
    }
    return FromSamples(std::move(name), std::move(stereo));
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& assetPath) {
    SDL_AudioSpec format{};
    Uint8* buffer = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(Assets::Path(assetPath).c_str(), &format, &buffer, &length)) {
        spdlog::warn("audio: cannot read {}: {}", assetPath, SDL_GetError());
        return nullptr;
    }
    SDL_AudioCVT cvt;
    std::vector<int16_t> samples;
    if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, 2, kRate) >= 0) {
        // SDL converts in place, and the data may grow by up to len_mult on the way, so the buffer
        // is sized for that.
        std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
        std::copy(buffer, buffer + length, work.begin());
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
            // len_cvt is only filled in by a conversion; a file already in the right format keeps
            // its length.
            const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
            samples.resize(static_cast<size_t>(bytes) / sizeof(int16_t));
            std::memcpy(samples.data(), work.data(), samples.size() * sizeof(int16_t));
        }
    }
    SDL_FreeWAV(buffer);
    // Covers an unsupported format, a failed conversion and a file without sound data.
    if (samples.empty()) {
        spdlog::warn("audio: cannot convert {}", assetPath);
        return nullptr;
    }
    return FromSamples(assetPath, std::move(samples));
}

AudioClip::~AudioClip() {
    if (m_chunk && g_open) {
        // Halt any channel still reading these samples before they go.
        for (int ch = 0; ch < static_cast<int>(g_channelOwners.size()); ++ch)
            if (Mix_GetChunk(ch) == m_chunk) Mix_HaltChannel(ch);
        // The samples themselves belong to m_samples, which is destroyed after this body, when the
        // mixer no longer refers to them.
        Mix_FreeChunk(static_cast<Mix_Chunk*>(m_chunk));
    }
}

double AudioClip::length() const {
    // 88200 samples are 44100 frames, so one second.
    const size_t frames = m_samples.size() / 2;  // whole stereo frames
    return static_cast<double>(frames) / kRate;
}

void AudioSource::Play() {
    // A source has one sound at a time; playing again starts over.
    Stop();
    if (!clip) return;
    if (clip->chunk() && Audio::IsOpen()) {
        auto* chunk = static_cast<Mix_Chunk*>(clip->chunk());
        Mix_VolumeChunk(chunk, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
        // The first -1 asks for any free channel; a loop count of -1 repeats endlessly and 0 plays
        // once. With all channels busy the result is -1, and isPlaying reports false.
        m_channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
        if (m_channel >= 0 && m_channel < static_cast<int>(g_channelOwners.size()))
            g_channelOwners[m_channel] = this;
        return;
    }
    m_silentPlaying = true;
    // Unscaled time, so slow motion doesn't stretch the clip: 2.5 seconds started at 10 end at
    // 12.5.
    m_endsAt = Runtime::HasCurrent() ? Runtime::Current().time().unscaledTime + clip->length() : 0;
}

void AudioSource::SetVolume(float v) {
    volume = std::clamp(v, 0.0f, 1.0f);
    // A clip already playing changes level at once (the chunk's level is read while mixing).
    if (m_channel >= 0 && Audio::IsOpen() && m_channel < static_cast<int>(g_channelOwners.size()) &&
        g_channelOwners[m_channel] == this && clip && clip->chunk())
        Mix_VolumeChunk(static_cast<Mix_Chunk*>(clip->chunk()), static_cast<int>(volume * MIX_MAX_VOLUME));
}

void AudioSource::Stop() {
    m_silentPlaying = false;
    if (m_channel >= 0 && Audio::IsOpen() && m_channel < static_cast<int>(g_channelOwners.size()) &&
        g_channelOwners[m_channel] == this) {
        Mix_HaltChannel(m_channel);
        g_channelOwners[m_channel] = nullptr;
    }
    // Forgotten even when another source now owns the channel.
    m_channel = -1;
}

bool AudioSource::isPlaying() const {
    // The owner entry stays after a sound ends by itself, so the mixer is asked as well.
    if (m_channel >= 0 && Audio::IsOpen())
        return g_channelOwners[m_channel] == this && Mix_Playing(m_channel) != 0;
    if (!m_silentPlaying) return false;
    // A silent loop lasts until Stop.
    if (loop) return true;
    return Runtime::HasCurrent() && Runtime::Current().time().unscaledTime < m_endsAt;
}

}  // namespace engine
