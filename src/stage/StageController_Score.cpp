/*
 * Keeps two counters in masked form and gives them out as plain numbers. All access goes through
 * Write, which masks a value and renews its check word, and Read, which unmasks and compares. New
 * keys make stored pairs unreadable, so Initialize draws both keys first and then writes both
 * counters.
 */
#include "stage/StageController_Score.hpp"

#include <spdlog/spdlog.h>

#include <limits>
#include <random>

#include "stage/StageLinks.hpp"

namespace {

int32_t SaturatingAdd(int32_t a, int32_t b) {
    // Added in 64 bits because signed 32-bit overflow is undefined; 2147483647 + 1 stays
    // 2147483647.
    const int64_t sum = static_cast<int64_t>(a) + b;
    if (sum > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (sum < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(sum);
}

}  // namespace

void StageController_Score::Initialize(const Parameters& parameters) {
    StageController::Initialize(parameters);
    std::random_device device;
    m_key = device();
    // The forced low bit keeps this key from ever being 0.
    m_checkKey = device() | 1u;
    Write(m_score, 0);
    Write(m_watermelonCount, 0);
}

uint32_t StageController_Score::Check(uint32_t plain) const {
    // A bijective mix, so a changed value always changes the check.
    uint32_t h = (plain ^ m_checkKey) * 0x9E3779B1u;
    // This step can be undone and both multipliers are odd, so no two inputs end in the same
    // result.
    h ^= h >> 15;
    return h * 0x85EBCA77u;
}

void StageController_Score::Write(Guarded& g, int32_t value) {
    const auto plain = static_cast<uint32_t>(value);
    g.value = plain ^ m_key;
    g.check = Check(plain);
}

int32_t StageController_Score::Read(const Guarded& g) const {
    const uint32_t plain = g.value ^ m_key;
    if (Check(plain) != g.check) {
        spdlog::error("score: a stored value was changed from outside the game; it counts as 0");
        // The stored pair is left as it is, so each read logs again until an addition writes a
        // fresh one; AddScore(10) then gives a total of 10.
        return 0;
    }
    return static_cast<int32_t>(plain);
}

void StageController_Score::AddScore(int32_t addScore) {
    const int32_t total = SaturatingAdd(Read(m_score), addScore);
    Write(m_score, total);
    StageLinks::CallSetScore(total);
}

void StageController_Score::AddWatermelonCount(int32_t addCount) {
    Write(m_watermelonCount, SaturatingAdd(Read(m_watermelonCount), addCount));
}

int32_t StageController_Score::GetScore() const {
    return Read(m_score);
}

int32_t StageController_Score::GetWatermelonCount() const {
    return Read(m_watermelonCount);
}

static const bool kRegistered = engine::RegisterComponent<StageController_Score>("StageController_Score");
