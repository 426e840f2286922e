#include "server/ServerClock.h"

#include <algorithm>
#include <utility>

namespace QLX::Server
{

ServerClock::ServerClock(DeviceTimeSource source, std::optional<Anchor> stored) : _source(std::move(source))
{
    if (stored)
    {
        _anchor = *stored;
        _anchored = true;
    }
}

int64_t ServerClock::NowMilliseconds()
{
    const int64_t wall = _source.wallUnixMilliseconds ? _source.wallUnixMilliseconds() : 0;
    const int64_t elapsed = _source.elapsedMilliseconds ? _source.elapsedMilliseconds() : 0;
    std::string bootId = _source.bootId ? _source.bootId() : std::string();
    const int64_t server = _anchored ? Advance(wall, bootId, elapsed) : wall;
    _anchor = Anchor{server, wall, std::move(bootId), elapsed};
    _anchored = true;
    _readThisRun = true;
    return server;
}

int64_t ServerClock::Advance(int64_t wall, const std::string& bootId, int64_t elapsed) const
{
    // Within one run the elapsed readings come from one source; across runs only when the boot id says so.
    const bool comparable = _readThisRun || (!bootId.empty() && bootId == _anchor.bootId);
    if (comparable && elapsed >= _anchor.elapsedMilliseconds)
        return _anchor.serverMilliseconds + (elapsed - _anchor.elapsedMilliseconds);
    // The machine started again: the wall clock is the only witness of the time it was off. A clock set back
    // adds nothing and never takes the server back.
    return _anchor.serverMilliseconds + std::max<int64_t>(0, wall - _anchor.wallMilliseconds);
}

} // namespace QLX::Server
