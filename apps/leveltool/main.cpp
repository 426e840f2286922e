// qlx-leveltool: generates, prints and bakes ".qlx" level files for designers and the build, and writes the drags
// that solve a level as automation script lines.

#include "apps/leveltool/LevelBaker.h"
#include "apps/leveltool/LevelJsonPrinter.h"
#include "game/board/BoardSwapPlan.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelBakeUtility.h"
#include "platform/io/File.h"
#include "platform/io/FileStream.h"
#include "platform/io/Path.h"

#include <cstdio>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace
{

using QLX::LevelTool::LevelBaker;

// Fail prints this after its own message, so the usage goes to stderr and stdout is left to the
// level text and the script lines.
constexpr const char* kUsage =
    "usage:\n"
    "  qlx-leveltool generate --profile <Resources path or .json file> --seed N --out file.qlx\n"
    "  qlx-leveltool print file.qlx\n"
    "  qlx-leveltool bake --list <list file> --out <folder>\n"
    "  qlx-leveltool drags file.qlx [seconds per drag] [--look-mid-drag FILE.png]\n";

// Returns the exit code 1, so a command can report and leave in one statement; main passes that
// code on to the shell.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "qlx-leveltool: %s\n", message.c_str());
    return 1;
}

// "--name value" pairs after the command; false on a stray argument or a missing value.
bool ParseOptions(int argc, char** argv, std::map<std::string, std::string>& options)
{
    // Starts past the program and the command and takes two arguments a step: in "generate --seed
    // 7", i = 2 reads --seed and stores seed = 7.
    for (int i = 2; i < argc; i += 2)
    {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
        // The leading dashes are cut off, so lookups use plain names such as "out"; a name given
        // twice keeps its last value.
        options[name.substr(2)] = argv[i + 1];
    }
    return true;
}

int Generate(const std::map<std::string, std::string>& options)
{
    if (!options.count("profile") || !options.count("seed") || !options.count("out"))
        return Fail(std::string("generate needs --profile, --seed and --out\n") + kUsage);
    int32_t seed = 0;
    if (!LevelBaker::ParseInt32(options.at("seed"), seed))
        return Fail("seed '" + options.at("seed") + "' is not a 32-bit integer");
    const std::string out = options.at("out");
    // The level number is taken from the output file's name, without its folders, and goes into
    // the generation beside the seed.
    const int32_t levelNumber = LevelBaker::LevelNumberOf(Engine::IO::Path::GetFileName(out), 0);
    const QLX::Runtime::LevelBlobStatic blob = LevelBaker::Generate(options.at("profile"), seed, levelNumber);
    // Generating and encoding are both finished before the file is written, so an exception from
    // either leaves an earlier file at this path as it was.
    Engine::IO::File::WriteAllBytesAtomic(out, LevelBaker::Encode(blob));
    return 0;
}

int Print(int argc, char** argv)
{
    if (argc != 3)
        return Fail(std::string("print needs one file\n") + kUsage);
    Engine::IO::FileStream stream(argv[2], Engine::IO::FileMode::Read);
    const QLX::Runtime::LevelBlobStatic blob = QLX::Runtime::LevelBlobStatic::ReadFromStream(&stream);
    std::printf("%s\n", QLX::LevelTool::LevelJsonPrinter::ToJson(blob).c_str());
    return 0;
}

// One "drag at slot:A slot:B" line per swap of the shortest solution, each followed by a wait for the swap to land;
// with --look-mid-drag the first drag stops over its target for a screenshot before the release.
int Drags(int argc, char** argv)
{
    std::vector<std::string> args(argv + 2, argv + argc);
    std::string shot;
    // Takes the option and its value out wherever they stand, so that only positional arguments
    // are left to count: "a.qlx 0.3 --look-mid-drag s.png" shrinks from four entries to a.qlx and
    // 0.3.
    for (size_t i = 0; i + 1 < args.size(); ++i)
    {
        if (args[i] == "--look-mid-drag")
        {
            shot = args[i + 1];
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(i),
                       args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
            break;
        }
    }
    if (args.empty() || args.size() > 2)
        return Fail(std::string("drags needs one file\n") + kUsage);
    // Stays text, since it is only copied into the drag lines.
    const std::string seconds = args.size() == 2 ? args[1] : "0.4";
    const std::string file = args[0];
    std::optional<QLX::Runtime::LevelBlobStatic> blob;
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config;
    std::string error;
    // A load that reports success without a config is refused too; with no error text to show, the
    // message is supplied here.
    if (!QLX::Runtime::LevelBakeUtility::TryLoad(file, blob, config, error) || !config)
        return Fail(file + ": " + (error.empty() ? "the file holds no level" : error));
    std::vector<QLX::Runtime::BoardSwapPlan::Swap> swaps;
    if (!QLX::Runtime::BoardSwapPlan::TryPlan(*config, swaps, error))
        return Fail(file + " cannot be solved by drags alone: " + error);
    std::printf("# %zu drags that solve %s\n", swaps.size(), Engine::IO::Path::GetFileName(file).c_str());
    for (size_t i = 0; i < swaps.size(); ++i)
    {
        const auto [a, b] = swaps[i];
        if (i == 0 && !shot.empty())
        {
            // Stopped a little beside the target, so its highlighted spine shows past the lifted book.
            std::printf("drag at slot:%d slot:%d@22,-30 %s hold\n", a, b, seconds.c_str());
            // The book is held for three frames before the picture is taken. The release then
            // completes the swap, which the following drags build on.
            std::printf("wait frames 3\nscreenshot %s\nrelease\n", shot.c_str());
        }
        else
        {
            std::printf("drag at slot:%d slot:%d %s\n", a, b, seconds.c_str());
        }
        std::printf("wait seconds 0.5\n");
    }
    return 0;
}

int Bake(const std::map<std::string, std::string>& options)
{
    if (!options.count("list") || !options.count("out"))
        return Fail(std::string("bake needs --list and --out\n") + kUsage);
    const std::string list = options.at("list");
    const auto entries = LevelBaker::ParseList(Engine::IO::File::ReadAllText(list), list);
    LevelBaker::Bake(entries, options.at("out"));
    // Printed only once Bake has returned; an exception from it goes to the handler in main
    // instead.
    std::printf("baked %zu levels into %s\n", entries.size(), options.at("out").c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return Fail(kUsage);
    const std::string command = argv[1];
    try
    {
        // Runs before every command, and inside the try, so that a failure here also ends as a
        // message and exit code 1.
        LevelBaker::RegisterLibraryCatalog();
        // print and drags take bare file names, which ParseOptions would refuse, so they are
        // handled before it.
        if (command == "print")
            return Print(argc, argv);
        if (command == "drags")
            return Drags(argc, argv);
        std::map<std::string, std::string> options;
        if (!ParseOptions(argc, argv, options))
            return Fail(kUsage);
        if (command == "generate")
            return Generate(options);
        if (command == "bake")
            return Bake(options);
        // Reached only when the arguments form pairs; an unknown command followed by a bare word
        // has already ended with the usage.
        return Fail("unknown command '" + command + "'\n" + kUsage);
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}
