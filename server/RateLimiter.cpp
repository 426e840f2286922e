#include "server/RateLimiter.h"

#include <algorithm>

namespace QLX::Server
{
namespace
{

constexpr size_t kPruneAbove = 10000;

} // namespace

RateLimiter::RateLimiter(int burst, double perSecond)
    : _burst(std::max(1, burst)), _perSecond(std::max(0.001, perSecond))
{
}

bool RateLimiter::TryAcquire(const std::string& key, int64_t nowMilliseconds)
{
    std::lock_guard lock(_mutex);
    auto [it, inserted] = _buckets.try_emplace(key, Bucket{_burst, nowMilliseconds});
    Bucket& bucket = it->second;
    if (!inserted)
    {
        // A clock that went back refills nothing, and the refill goes on from the new reading: waiting for the old
        // one would freeze the bucket for as long as the clock had been ahead.
        const int64_t elapsed = std::max<int64_t>(0, nowMilliseconds - bucket.lastMilliseconds);
        bucket.tokens = std::min(_burst, bucket.tokens + static_cast<double>(elapsed) * _perSecond / 1000.0);
        bucket.lastMilliseconds = nowMilliseconds;
    }
    if (bucket.tokens < 1.0)
        return false;
    bucket.tokens -= 1.0;
    if (_buckets.size() > kPruneAbove)
        Prune(nowMilliseconds);
    return true;
}

void RateLimiter::Prune(int64_t nowMilliseconds)
{
    // A bucket that would be full again holds nothing worth keeping.
    const auto refillMilliseconds = static_cast<int64_t>(_burst / _perSecond * 1000.0);
    for (auto it = _buckets.begin(); it != _buckets.end();)
        it = nowMilliseconds - it->second.lastMilliseconds > refillMilliseconds ? _buckets.erase(it) : std::next(it);
}

} // namespace QLX::Server
