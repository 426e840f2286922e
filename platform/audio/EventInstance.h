#pragma once

#include "platform/audio/AudioResult.h"
#include "platform/math/Vector3.h"

#include <cstdint>
#include <string>

namespace Engine::Audio
{

enum class StopMode
{
    // The event plays its authored fade-out before it stops (at once when it has none).
    AllowFadeOut,
    Immediate
};

enum class PlaybackState
{
    Starting,
    Playing,
    Stopping,
    Stopped
};

const char* PlaybackStateName(PlaybackState state);

// A handle to one playing (or ready) event or snapshot of the middleware. Calls answer result codes as the
// middleware does: ErrInvalidHandle once the instance has been freed (released and stopped, or its bank unloaded).
class EventInstance
{
  public:
    EventInstance() = default;

    bool isValid() const;
    // Starts from the beginning (again, when it was playing).
    Result start();
    Result stop(StopMode mode);
    // Frees the instance now when stopped, else as soon as it stops (a non-looping one stops at its end).
    Result release();
    Result setVolume(float volume);
    Result getVolume(float& volume) const;
    Result setPitch(float pitch);
    Result getPitch(float& pitch) const;
    // World position (and orientation) for events authored as 3D: distance roll-off and panning.
    Result set3DAttributes(const Math::Vector3& position, const Math::Vector3& velocity = {},
                           const Math::Vector3& forward = Math::Vector3(0.0f, 0.0f, 1.0f),
                           const Math::Vector3& up = Math::Vector3(0.0f, 1.0f, 0.0f));
    Result getPlaybackState(PlaybackState& state) const;
    Result getPath(std::string& path) const;

    uint64_t Handle() const { return _handle; }
    friend bool operator==(const EventInstance&, const EventInstance&) = default;

    // Made by Middleware::CreateInstance.
    explicit EventInstance(uint64_t handle) : _handle(handle) {}

  private:
    uint64_t _handle = 0;
};

} // namespace Engine::Audio
