#pragma once

#include <string>

namespace Engine::Audio::detail
{

// The SDL audio device: its callback renders the mixer under the mixer lock.
class SdlOutput
{
  public:
    // Opens a stereo float device; on success sets rate to the device's sample rate.
    static bool Open(int& rate, std::string& error);
    static void Close();
    static bool IsOpen();
    static void SetPaused(bool paused);
};

} // namespace Engine::Audio::detail
