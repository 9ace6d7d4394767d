// Token buckets per key (a client address, a user key): each key may spend `Burst` requests at once and
// earns `PerSecond` back. Memory is bounded: at `maxKeys` the buckets that have refilled are dropped
// (they hold nothing a new bucket would not), and if every bucket is still in use the table is cleared
// rather than grown, so a flood of fresh keys costs at most a moment of leniency, never the memory.
// Safe from any thread.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

#include "Config.hpp"

namespace vexa {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(BucketSettings settings, size_t maxKeys);
    // Takes one token; false when the key has none left.
    bool Allow(const std::string& key, Clock::time_point now = Clock::now());
    size_t TrackedKeys() const;

private:
    struct Bucket {
        double Tokens = 0;
        Clock::time_point Last;
    };
    void Refill(Bucket& bucket, Clock::time_point now) const;

    BucketSettings m_settings;
    size_t m_maxKeys;
    mutable std::mutex m_mutex;
    std::unordered_map<std::string, Bucket> m_buckets;
};

}  // namespace vexa
