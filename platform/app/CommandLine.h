#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Engine::App
{

// The game's command line: --headless, --data-dir DIR, --screen WxH, --dev, --frames N, --script FILE (also
// --name=value), --level FILE, --scene NAME, --audio-capture FILE.
struct CommandLine
{
    bool headless = false;
    std::string dataDir;
    std::optional<int> screenWidth;
    std::optional<int> screenHeight;
    bool dev = false;
    // Stop after this many frames.
    std::optional<std::int64_t> frames;
    // An automation script to replay (see AutomationScript).
    std::string script;
    // A level file to open in the program's level scene (see AppMainOptions::parkLevel).
    std::string level;
    // A registered scene to open first instead of the program's first scene.
    std::string scene;
    // Where to write everything the mixer rendered during the run, as a WAV file, when the app quits.
    std::string audioCapture;
    // Set when the arguments are bad; the rest is then meaningless.
    std::string error;

    bool IsValid() const { return error.empty(); }

    static CommandLine Parse(const std::vector<std::string>& arguments);
    static CommandLine Parse(int argc, const char* const* argv);
    static std::string Usage(const std::string& program);
};

} // namespace Engine::App
