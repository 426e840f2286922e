#pragma once

#include "platform/audio/AudioResult.h"
#include "platform/audio/EventInstance.h"

#include <string>

namespace Engine::Audio
{

// A mixing bus of the middleware ("bus:/" is the master). The effective gain of an event is the product of the
// volumes along its bus path; a muted bus gives 0; a paused bus holds its events where they are.
class Bus
{
  public:
    Bus() = default;
    explicit Bus(std::string path) : _path(std::move(path)) {}

    const std::string& Path() const { return _path; }
    bool isValid() const { return !_path.empty(); }

    // Linear; negative or non-finite values count as 0.
    Result setVolume(float volume);
    Result getVolume(float& volume) const;
    Result setMute(bool mute);
    Result getMute(bool& mute) const;
    Result setPaused(bool paused);
    Result getPaused(bool& paused) const;
    // Stops every event instance routed through this bus or one below it.
    Result stopAllEvents(StopMode mode);

  private:
    std::string _path;
};

} // namespace Engine::Audio
