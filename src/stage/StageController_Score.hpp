// StageController_Score: the game's score and the number of watermelons made in it.
//
// Neither number is kept as a plain integer in memory, so a memory scanner cannot find and change
// it: each is held XORed with a key drawn at random for every game, beside a check word derived from
// the true value under a second key. A value whose check does not match has been changed from
// outside; it is logged and read as 0. Additions saturate at the 32-bit limits.
#pragma once

#include <cstdint>

#include "stage/StageController.hpp"

class StageController_Score : public StageController<StageController_Score> {
public:
    void Initialize(const Parameters& parameters = {}) override;

    void AddScore(int32_t addScore);
    void AddWatermelonCount(int32_t addCount);
    int32_t GetScore() const;
    int32_t GetWatermelonCount() const;

private:
    struct Guarded {
        uint32_t value = 0;
        uint32_t check = 0;
    };
    int32_t Read(const Guarded& g) const;
    void Write(Guarded& g, int32_t value);
    uint32_t Check(uint32_t plain) const;

    uint32_t m_key = 0;
    uint32_t m_checkKey = 0;
    Guarded m_score;
    Guarded m_watermelonCount;
};
