#pragma once

#include <string>

namespace QLX::Audio
{

// A developer action for test runs and playtests: "Debug/Music/Now Playing" writes what the music player plays at
// that moment (the track, its fade weight and the middleware's playback state, and the track fading in, if any) as
// one "[MusicNowPlaying]" log line, so a script can tell that the music followed the room.
class MusicNowPlaying
{
  public:
    static constexpr const char* Command = "Debug/Music/Now Playing";

    // Registers the action once for the process; harmless to call again.
    static void Register();
    // The line the action writes.
    static std::string Describe();
};

} // namespace QLX::Audio
