#pragma once

#include <functional>
#include <string>

namespace QLX::Runtime
{

// The countdown's way to the audio runtime. The audio service registers a player once it is up; with no player
// registered (no audio runtime available) the tick is silent, as the countdown expects.
class CountdownTickSound
{
  public:
    // How a one-shot is played; the defaults are the audio layer's default playback options.
    struct Options
    {
        float volume = 1.0f;
        float pitch = 1.0f;
        float spatialBlend = 0.0f;
        bool loop = false;
        float fadeInSeconds = 0.0f;
        float fadeOutSeconds = 0.1f;
    };

    // Plays the event at the path once, without a position in space.
    using Player = std::function<void(const std::string& eventPath, const Options& options)>;

    static void SetPlayer(Player player);
    static bool HasPlayer();
    // False when no player is registered; the result of the play itself is ignored.
    static bool TryPlayOneShot2D(const std::string& eventPath, const Options& options);
};

} // namespace QLX::Runtime
