/*
 * Turns the program's arguments into a struct of options, going left to right and stopping at the
 * first one it cannot accept. An option's value may follow an equals sign or be the next argument.
 * Bad input is reported through the error field rather than thrown, so callers must check that
 * before using the other fields. Files, folders and scene names are only checked for being
 * non-empty.
 */
#include "platform/app/CommandLine.h"

#include "platform/core/Parse.h"

namespace Engine::App
{
namespace
{
constexpr int kMaxScreenSide = 16384;

// Splits at the first x of either case: "1080x1920" gives "1080" and "1920". The outputs are
// written only once both sides are in range.
bool ParseScreen(const std::string& text, int& width, int& height)
{
    const std::size_t x = text.find_first_of("xX");
    if (x == std::string::npos)
        return false;
    std::int32_t w = 0, h = 0;
    if (!Core::TryParseInt32(text.substr(0, x), w) || !Core::TryParseInt32(text.substr(x + 1), h))
        return false;
    if (w <= 0 || h <= 0 || w > kMaxScreenSide || h > kMaxScreenSide)
        return false;
    width = w;
    height = h;
    return true;
}
// Works on a copy, so the result still carries the options read before the bad one.
CommandLine Fail(CommandLine line, std::string error)
{
    line.error = std::move(error);
    return line;
}
} // namespace

// When an option is repeated, the last one wins.
CommandLine CommandLine::Parse(const std::vector<std::string>& arguments)
{
    CommandLine line;
    for (std::size_t i = 0; i < arguments.size(); ++i)
    {
        std::string name = arguments[i];
        std::optional<std::string> value;
        // Only the first '=' splits, so "--script=a=b.txt" gives the value "a=b.txt".
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos)
        {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        // Moves i past a value taken from the next argument, so the loop does not read it as an
        // option. That argument is taken whatever it looks like: "--data-dir --dev" names a folder
        // "--dev". "--script=" counts as having an empty value and does not reach for the next
        // argument.
        auto takeValue = [&]() -> std::optional<std::string>
        {
            if (value)
                return value;
            if (i + 1 < arguments.size())
                return arguments[++i];
            return std::nullopt;
        };

        // The flags take no value, so "--headless=1" falls through to the unknown argument error.
        if (name == "--headless" && !value)
        {
            line.headless = true;
        }
        else if (name == "--dev" && !value)
        {
            line.dev = true;
        }
        else if (name == "--data-dir")
        {
            auto dir = takeValue();
            if (!dir || dir->empty())
                return Fail(line, "--data-dir needs a folder.");
            line.dataDir = *dir;
        }
        else if (name == "--screen")
        {
            auto size = takeValue();
            int w = 0, h = 0;
            if (!size || !ParseScreen(*size, w, h))
                return Fail(line, "--screen needs WIDTHxHEIGHT in pixels (1 to 16384 each), e.g. 1080x1920.");
            line.screenWidth = w;
            line.screenHeight = h;
        }
        else if (name == "--frames")
        {
            auto count = takeValue();
            std::int64_t n = 0;
            if (!count || !Core::TryParseInt64(*count, n) || n < 0)
                return Fail(line, "--frames needs a whole number of frames (0 or more).");
            line.frames = n;
        }
        else if (name == "--script")
        {
            auto file = takeValue();
            if (!file || file->empty())
                return Fail(line, "--script needs a script file.");
            line.script = *file;
        }
        else if (name == "--level")
        {
            auto file = takeValue();
            if (!file || file->empty())
                return Fail(line, "--level needs a level file.");
            line.level = *file;
        }
        else if (name == "--scene")
        {
            auto scene = takeValue();
            if (!scene || scene->empty())
                return Fail(line, "--scene needs a scene name.");
            line.scene = *scene;
        }
        else if (name == "--audio-capture")
        {
            auto file = takeValue();
            if (!file || file->empty())
                return Fail(line, "--audio-capture needs a WAV file to write.");
            line.audioCapture = *file;
        }
        else
        {
            // Quotes the argument as typed, since name may have lost its "=value" part; i has not
            // moved in this branch.
            return Fail(line, "Unknown argument: " + arguments[i]);
        }
    }
    return line;
}

// Skips argv[0], the program name. A null entry becomes an empty string, because building a
// std::string from null is undefined; Parse then refuses it as unknown unless it serves as a
// value.
CommandLine CommandLine::Parse(int argc, const char* const* argv)
{
    std::vector<std::string> arguments;
    for (int i = 1; i < argc; ++i)
        arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
    return Parse(arguments);
}

std::string CommandLine::Usage(const std::string& program)
{
    return "Usage: " + program +
           " [--headless] [--data-dir DIR] [--screen WxH] [--dev] [--frames N] [--script FILE]"
           " [--level FILE] [--scene NAME] [--audio-capture FILE]";
}

} // namespace Engine::App
