/*
 * Keeps a token count and a refill time per key under one mutex; Allow looks up or creates the
 * key's bucket, tops it up for the time passed and takes one token.
 */
#include "RateLimiter.hpp"

#include <algorithm>

namespace vexa {

RateLimiter::RateLimiter(BucketSettings settings, size_t maxKeys)
    : m_settings(settings), m_maxKeys(std::max<size_t>(maxKeys, 1)) {}

void RateLimiter::Refill(Bucket& bucket, Clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - bucket.Last).count();
    if (seconds > 0) {
        // With Burst 10 and PerSecond 2, a bucket at 3 reaches 5 after one second and stops at 10
        // after 3.5.
        bucket.Tokens = std::min(m_settings.Burst, bucket.Tokens + seconds * m_settings.PerSecond);
        bucket.Last = now;
    }
}

bool RateLimiter::Allow(const std::string& key, Clock::time_point now) {
    std::lock_guard lock(m_mutex);
    auto it = m_buckets.find(key);
    if (it == m_buckets.end()) {
        if (m_buckets.size() >= m_maxKeys) {
            for (auto at = m_buckets.begin(); at != m_buckets.end();) {
                // Counts are as old as the key's last request, so without this step idle buckets
                // would look in use.
                Refill(at->second, now);
                at = at->second.Tokens >= m_settings.Burst ? m_buckets.erase(at) : std::next(at);
            }
            if (m_buckets.size() >= m_maxKeys) m_buckets.clear();
        }
        it = m_buckets.emplace(key, Bucket{m_settings.Burst, now}).first;
    } else {
        Refill(it->second, now);
    }
    if (it->second.Tokens < 1) return false;
    it->second.Tokens -= 1;
    return true;
}

size_t RateLimiter::TrackedKeys() const {
    std::lock_guard lock(m_mutex);
    return m_buckets.size();
}

}  // namespace vexa
