#pragma once

#include <string>
#include <vector>

namespace Engine::Core
{

// Call stacks as text for logs and error reports. Capture is cheap (return addresses only); symbolising happens
// when the text is asked for.
class StackTrace
{
  public:
    using Frames = std::vector<void*>;

    // The current call stack, one frame per line, symbolised where the binary allows it.
    static std::string Current(int skipFrames = 0);
    // Return addresses of the current stack, the caller's frame first.
    static Frames Capture(int skipFrames = 0);
    static std::string Describe(const Frames& frames);
};

} // namespace Engine::Core
