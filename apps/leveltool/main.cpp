// qlx-leveltool: generates, prints and bakes ".qlx" level files for designers and the build.

#include "apps/leveltool/LevelBaker.h"
#include "apps/leveltool/LevelJsonPrinter.h"
#include "platform/io/File.h"
#include "platform/io/FileStream.h"
#include "platform/io/Path.h"

#include <cstdio>
#include <exception>
#include <map>
#include <string>
#include <vector>

namespace
{

using QLX::LevelTool::LevelBaker;

constexpr const char* kUsage =
    "usage:\n"
    "  qlx-leveltool generate --profile <Resources path or .json file> --seed N --out file.qlx\n"
    "  qlx-leveltool print file.qlx\n"
    "  qlx-leveltool bake --list <list file> --out <folder>\n";

int Fail(const std::string& message)
{
    std::fprintf(stderr, "qlx-leveltool: %s\n", message.c_str());
    return 1;
}

// "--name value" pairs after the command; false on a stray argument or a missing value.
bool ParseOptions(int argc, char** argv, std::map<std::string, std::string>& options)
{
    for (int i = 2; i < argc; i += 2)
    {
        const std::string name = argv[i];
        if (name.rfind("--", 0) != 0 || i + 1 >= argc)
            return false;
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
    const int32_t levelNumber = LevelBaker::LevelNumberOf(Engine::IO::Path::GetFileName(out), 0);
    const QLX::Runtime::LevelBlobStatic blob = LevelBaker::Generate(options.at("profile"), seed, levelNumber);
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

int Bake(const std::map<std::string, std::string>& options)
{
    if (!options.count("list") || !options.count("out"))
        return Fail(std::string("bake needs --list and --out\n") + kUsage);
    const std::string list = options.at("list");
    const auto entries = LevelBaker::ParseList(Engine::IO::File::ReadAllText(list), list);
    LevelBaker::Bake(entries, options.at("out"));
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
        LevelBaker::RegisterLibraryCatalog();
        if (command == "print")
            return Print(argc, argv);
        std::map<std::string, std::string> options;
        if (!ParseOptions(argc, argv, options))
            return Fail(kUsage);
        if (command == "generate")
            return Generate(options);
        if (command == "bake")
            return Bake(options);
        return Fail("unknown command '" + command + "'\n" + kUsage);
    }
    catch (const std::exception& e)
    {
        return Fail(e.what());
    }
}
