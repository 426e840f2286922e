#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace QLX::Server
{

// What the device tells the server about time. The wall clock is the player's to set; the elapsed time since the
// machine started is not, and its readings compare only between calls that report the same non-empty boot id.
struct DeviceTimeSource
{
    std::function<int64_t()> wallUnixMilliseconds;
    std::function<int64_t()> elapsedMilliseconds;
    std::function<std::string()> bootId;
};

// The server's own time. It starts from the device's wall clock once and from then on moves only by real elapsed
// time: setting the device clock forward or back changes nothing while the machine runs, across app restarts
// included. Only across a restart of the machine, when no elapsed reading compares, does the wall clock count
// again, and then only forward from the server's last time. Not thread-safe; the server serialises its calls.
class ServerClock
{
  public:
    // What the server keeps between runs.
    struct Anchor
    {
        int64_t serverMilliseconds = 0;
        int64_t wallMilliseconds = 0;
        std::string bootId;
        int64_t elapsedMilliseconds = 0;
        bool operator==(const Anchor&) const = default;
    };

    ServerClock(DeviceTimeSource source, std::optional<Anchor> stored);

    // Never less than an earlier answer.
    int64_t NowMilliseconds();
    // The anchor to keep; changes with every reading.
    const Anchor& Current() const { return _anchor; }

  private:
    int64_t Advance(int64_t wall, const std::string& bootId, int64_t elapsed) const;

    DeviceTimeSource _source;
    Anchor _anchor;
    bool _anchored = false;
    bool _readThisRun = false;
};

} // namespace QLX::Server
