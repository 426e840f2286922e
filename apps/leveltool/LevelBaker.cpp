/*
 * Turns a text list of file names, profiles and seeds into a folder of level files. ParseList
 * checks the whole list and numbers its entries; a bad line throws, so the caller gets no partial
 * list. Bake then generates each level, saves those whose bytes changed, deletes level files the
 * list does not name and updates the manifest. RegisterLibraryCatalog has to run before generation
 * if levels are to be measured on the catalog's libraries.
 */
#include "apps/leveltool/LevelBaker.h"

#include "apps/leveltool/ProfileLoader.h"
#include "game/board/BoardModule.h"
#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/board/LibraryPrefabCatalog.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "platform/assets/Resources.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/MemoryStream.h"
#include "platform/io/Path.h"

#include <algorithm>
#include <set>
#include <sstream>

namespace QLX::LevelTool
{

// Parses into 64 bits so that the 32-bit range can be checked: 2147483648 is read but refused.
// Text left over, as in 12x, fails too. stoll throws on empty, non-numeric or overflowing text,
// which becomes false, and out is written only on success.
bool LevelBaker::ParseInt32(const std::string& text, int32_t& out)
{
    try
    {
        size_t used = 0;
        const long long value = std::stoll(text, &used, 10);
        if (used != text.size() || value < INT32_MIN || value > INT32_MAX)
            return false;
        out = static_cast<int32_t>(value);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

namespace
{

bool IsSafeFileName(const std::string& name)
{
    // The name must survive sanitising unchanged. A length above 4 rules out a bare .qlx and keeps
    // size() - 4 from wrapping around in the suffix check.
    return !name.empty() && name == Runtime::LevelBakeUtility::SanitizeFileName(name) && name != "." && name != ".." &&
           name.size() > 4 && name.compare(name.size() - 4, 4, ".qlx") == 0;
}

} // namespace

bool LevelBaker::RegisterLibraryCatalog(const std::string& resourcesPath)
{
    Runtime::BoardModule::RegisterTypes();
    Runtime::LevelGenProfile::RegisterTypes();
    const auto catalog = Engine::Assets::Resources::Load<Runtime::LibraryPrefabCatalog>(resourcesPath);
    if (!catalog)
    {
        Engine::Core::Log::Warning("[LevelTool] No library catalog at '" + resourcesPath + "'.");
        return false;
    }
    Runtime::LibraryCatalogRegistry::Register(catalog);
    return true;
}

std::vector<uint8_t> LevelBaker::Encode(const Runtime::LevelBlobStatic& blob)
{
    // Uses the blob's own stream writer, so that Bake can compare the result with the bytes of an
    // existing file.
    Engine::IO::MemoryStream stream;
    Runtime::LevelBlobStatic::WriteToStream(&blob, &stream);
    return stream.ToArray();
}

std::vector<BakeEntry> LevelBaker::ParseList(const std::string& text, const std::string& origin)
{
    std::vector<BakeEntry> entries;
    std::set<std::string> names;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line))
    {
        ++lineNumber;
        // Cuts from the first # on, so a comment may follow an entry. A line left without words is
        // skipped but still counted, which keeps the line numbers in errors right.
        const size_t hash = line.find('#');
        if (hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        if (parts.empty())
            continue;
        const std::string where = origin + ":" + std::to_string(lineNumber) + ": ";
        BakeEntry entry;
        if (parts.size() != 3)
            throw Engine::Core::FormatError(where + "expected 'file-name profile seed'.");
        entry.fileName = parts[0];
        entry.profile = parts[1];
        if (!IsSafeFileName(entry.fileName))
            throw Engine::Core::FormatError(where + "'" + entry.fileName + "' is not a plain .qlx file name.");
        if (!ParseInt32(parts[2], entry.seed))
            throw Engine::Core::FormatError(where + "seed '" + parts[2] + "' is not a 32-bit integer.");
        // insert reports false for a name already seen; two such entries would write to the same
        // file.
        if (!names.insert(entry.fileName).second)
            throw Engine::Core::FormatError(where + "'" + entry.fileName + "' is listed twice.");
        // The fallback is the entry's one-based place in the list, not its line number: a third
        // entry without a level marker gets 3.
        entry.levelNumber = LevelNumberOf(entry.fileName, static_cast<int32_t>(entries.size()) + 1);
        entries.push_back(entry);
    }
    return entries;
}

// Reads the digits right after the first marker, so SCENA_001_LEVEL_012.qlx gives 12. A missing
// marker, no digits or a number beyond 32 bits gives the fallback.
int32_t LevelBaker::LevelNumberOf(const std::string& fileName, int32_t fallback)
{
    const std::string marker = "_LEVEL_";
    const size_t at = fileName.find(marker);
    if (at == std::string::npos)
        return fallback;
    const size_t begin = at + marker.size();
    size_t end = begin;
    while (end < fileName.size() && fileName[end] >= '0' && fileName[end] <= '9')
        ++end;
    int32_t number = 0;
    if (end == begin || !LevelBaker::ParseInt32(fileName.substr(begin, end - begin), number))
        return fallback;
    return number;
}

Runtime::LevelBlobStatic LevelBaker::Generate(const std::string& profile, int32_t seed, int32_t levelNumber)
{
    // Owns the profile while the generator works on the bare pointer; a profile that cannot be
    // loaded throws here.
    const std::unique_ptr<Runtime::LevelGenProfile> loaded = ProfileLoader::Load(profile);
    const auto config = Runtime::LevelGenerator::Generate(seed, loaded.get());
    return Runtime::LevelBakeUtility::CreateBlob(config.get(), levelNumber);
}

void LevelBaker::Bake(const std::vector<BakeEntry>& entries, const std::string& outDirectory)
{
    Engine::IO::Directory::Create(outDirectory);
    std::string manifest;
    std::set<std::string> written;
    for (const BakeEntry& entry : entries)
    {
        const Runtime::LevelBlobStatic blob = Generate(entry.profile, entry.seed, entry.levelNumber);
        const std::string target = Engine::IO::Path::Combine(outDirectory, entry.fileName);
        // Recorded before the unchanged check, so that a skipped file still enters the manifest
        // and survives the clean-up below.
        written.insert(entry.fileName);
        manifest += entry.fileName + "\n";
        // Unchanged levels keep their file (and its time stamp).
        if (Engine::IO::File::Exists(target) && Engine::IO::File::ReadAllBytes(target) == Encode(blob))
            continue;
        std::string fullPath;
        std::string error;
        // A failed save throws before the clean-up and the manifest, so neither happens unless
        // every level was dealt with.
        if (!Runtime::LevelBakeUtility::TrySave(&blob, outDirectory, true, fullPath, error, {}, false, entry.fileName))
            throw Engine::Core::IOError(entry.fileName + ": " + error);
    }
    // A level dropped from the list must not linger in the shipped folder: the copy takes every level file there.
    for (const std::string& path : Engine::IO::Directory::GetFiles(outDirectory, "*.qlx"))
    {
        if (written.count(Engine::IO::Path::GetFileName(path)) == 0)
            Engine::IO::File::Delete(path);
    }
    // The manifest follows the order of the list, so reordering the list rewrites it even when no
    // level changed.
    const std::string manifestPath = Engine::IO::Path::Combine(outDirectory, ManifestFileName);
    if (!Engine::IO::File::Exists(manifestPath) || Engine::IO::File::ReadAllText(manifestPath) != manifest)
        Engine::IO::File::WriteAllTextAtomic(manifestPath, manifest);
}

} // namespace QLX::LevelTool
