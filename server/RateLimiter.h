#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace QLX::Server
{

// Calls per player: a bucket of `burst` calls, refilled at `perSecond`.
class RateLimiter
{
  public:
    RateLimiter(int burst, double perSecond);

    // Takes one call from the key's bucket; false when it is empty.
    bool TryAcquire(const std::string& key, int64_t nowMilliseconds);

  private:
    struct Bucket
    {
        double tokens = 0;
        int64_t lastMilliseconds = 0;
    };

    void Prune(int64_t nowMilliseconds);

    double _burst;
    double _perSecond;
    std::mutex _mutex;
    std::unordered_map<std::string, Bucket> _buckets;
};

} // namespace QLX::Server
