/*
 * Names, lists, saves and loads level files, leaving the byte format to LevelBlobStatic. A save
 * resolves the folder and file name, encodes the blob in memory and then writes the bytes in one
 * atomic file operation. A load reads the bytes, decodes a record and converts it into a runtime
 * config. TryLoadAsync adds a download for URIs and hands other paths to TryLoad. The save and
 * load entry points turn standard exceptions into messages, while BuildTargetPath and
 * DownloadAsync let them through to their callers.
 */
#include "game/levels/LevelBakeUtility.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelBlobStatic.h"
#include "platform/core/Errors.h"
#include "platform/core/Format.h"
#include "platform/core/Strings.h"
#include "platform/engine/Tasks.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/MemoryStream.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/WebRequest.h"

#include <algorithm>
#include <exception>

namespace QLX::Runtime
{

namespace
{

namespace Strings = Engine::Core::Strings;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;

constexpr const char* kExtension = ".qlx";

std::string MessageOf(const std::exception& error)
{
    return error.what();
}

std::string ResolveFolder(const std::string& directory)
{
    return directory.empty() ? LevelBakeUtility::DefaultDirectory() : directory;
}

std::string ResolveSaveFileName(const LevelBlobStatic& blob, const std::string& fileName)
{
    std::string name;
    if (!Strings::IsNullOrWhiteSpace(fileName))
        name = LevelBakeUtility::SanitizeFileName(fileName);
    // Sanitizing can leave nothing, for example from "/", so the name is tested again here rather
    // than in an else branch. Without a usable name, level 7 is saved as SCENA_001_LEVEL_007.qlx.
    if (name.empty())
        name = LevelBakeUtility::ComposeFileName(1, blob.LevelNumber);
    // The test ignores case, so "test" becomes "test.qlx" while "TEST.QLX" stays as it is.
    if (!Strings::EndsWith(name, kExtension, Engine::Core::StringComparison::OrdinalIgnoreCase))
        name += kExtension;
    return name;
}

} // namespace

std::string LevelBakeUtility::DefaultDirectory()
{
    return Path::Combine(Engine::IO::Paths::PersistentData(), "Levels");
}

std::string LevelBakeUtility::StreamingDirectory()
{
    return Path::Combine(Engine::IO::Paths::ShippedFiles(), "Levels");
}

std::string LevelBakeUtility::ComposeFileName(int32_t sceneId, int32_t levelId)
{
    // Three digits are a minimum, not a limit: ids 0 and 12 give SCENA_001_LEVEL_012.qlx, and
    // level 1234 keeps its four digits.
    return Engine::Core::Format("{0}{1:000}{2}{3:000}{4}", "SCENA_", std::max(1, sceneId), "_LEVEL_",
                                std::max(1, levelId), kExtension);
}

std::string LevelBakeUtility::ComposeFileName(int32_t levelNumber)
{
    return ComposeFileName(1, levelNumber);
}

std::string LevelBakeUtility::ResolveRuntimeLevelPath(const std::string& fileName)
{
    if (Strings::IsNullOrWhiteSpace(fileName))
        return {};
    return Path::Combine(StreamingDirectory(), fileName);
}

LevelBlobStatic LevelBakeUtility::CreateBlob(const LevelRuntimeConfig* config, int32_t levelNumber)
{
    return LevelBlobStatic::FromRuntimeConfig(config, levelNumber, 1);
}

std::string LevelBakeUtility::BuildTargetPath(const std::string& directory, const LevelBlobStatic& blob,
                                              const std::string& fileName)
{
    const std::string folder = ResolveFolder(directory);
    Directory::Create(folder);
    return Path::Combine(folder, ResolveSaveFileName(blob, fileName));
}

bool LevelBakeUtility::TrySave(const LevelBlobStatic* blob, const std::string& directory, bool overwrite,
                               std::string& fullPath, std::string& error, const std::string& /*mirrorDirectory*/,
                               bool /*mirrorEnabled*/, const std::string& fileName)
{
    fullPath.clear();
    error.clear();
    if (blob == nullptr)
    {
        error = "Blob nullo.";
        return false;
    }
    try
    {
        // The path is filled in before the existence check, so a caller refused because of an
        // existing file still learns which file it is.
        fullPath = BuildTargetPath(directory, *blob, fileName);
        if (File::Exists(fullPath) && !overwrite)
        {
            error = "Esiste già un file '" + fullPath + "'.";
            return false;
        }
        // The whole record is encoded in memory first, so an error while encoding comes before the
        // target file is touched.
        Engine::IO::MemoryStream buffer;
        LevelBlobStatic::WriteToStream(blob, &buffer);
        File::WriteAllBytesAtomic(fullPath, buffer.ToArray());
        return true;
    }
    catch (const std::exception& e)
    {
        error = MessageOf(e);
        return false;
    }
}

bool LevelBakeUtility::TryLoad(const std::string& path, std::optional<LevelBlobStatic>& blob,
                               std::shared_ptr<const LevelRuntimeConfig>& config, std::string& error)
{
    // Clearing the outputs first keeps an early return from leaving a previous level in the
    // caller's variables.
    blob.reset();
    config.reset();
    error.clear();
    if (path.empty())
    {
        error = "Percorso vuoto.";
        return false;
    }
    if (!File::Exists(path))
    {
        error = "File non trovato: " + path;
        return false;
    }
    try
    {
        // One read of the whole file, then the record from memory: level files are a few kilobytes.
        LevelBlobStatic record = LevelBlobStatic::ReadFile(File::ReadAllBytes(path));
        // The conversion reads the record, so it has to come before the move on the next line.
        config = record.ToRuntimeConfig();
        blob = std::move(record);
        return true;
    }
    catch (const std::exception& e)
    {
        blob.reset();
        config.reset();
        error = MessageOf(e);
        return false;
    }
}

Engine::World::Task<LevelBakeUtility::LoadResult> LevelBakeUtility::TryLoadAsync(std::string path)
{
    LoadResult result;
    if (path.empty())
    {
        result.error = "Percorso vuoto.";
        co_return result;
    }
    if (!IsUri(path))
    {
        result.ok = TryLoad(path, result.blob, result.config, result.error);
        co_return result;
    }
    try
    {
        const std::vector<uint8_t> bytes = co_await DownloadAsync(path);
        // An empty download is reported with its own message here, before ReadFile could refuse it
        // with a different one.
        if (bytes.empty())
        {
            result.error = "File vuoto.";
            co_return result;
        }
        LevelBlobStatic record = LevelBlobStatic::ReadFile(bytes);
        result.config = record.ToRuntimeConfig();
        result.blob = std::move(record);
        result.ok = true;
    }
    catch (const std::exception& e)
    {
        // A fresh result drops whatever was assigned before the throw, so a failure carries its
        // message and no blob or config.
        result = LoadResult{};
        result.error = MessageOf(e);
    }
    co_return result;
}

Engine::World::Task<std::vector<uint8_t>> LevelBakeUtility::DownloadAsync(std::string uri)
{
    Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(uri);
    request.Send();
    while (!request.IsDone())
        co_await Engine::World::NextFrame();
    // The throw ends up in TryLoadAsync's catch block, which passes the text on as the result's
    // error.
    if (request.Result() != Engine::IO::WebRequestResult::Success)
        throw Engine::Core::IOError("Streaming download failed: " + request.Error());
    // The bytes go into a vector of their own before Dispose, so the returned data does not depend
    // on the request.
    std::vector<uint8_t> bytes = request.Bytes();
    request.Dispose();
    co_return bytes;
}

std::vector<std::string> LevelBakeUtility::ListSavedLevels(const std::string& directory, int32_t maxCount)
{
    try
    {
        // A negative maxCount has to stop here: cast to size_t further down it would become a huge
        // limit, and the full list would be returned.
        if (directory.empty() || maxCount < 0 || !Directory::Exists(directory))
            return {};
        std::vector<std::string> files = Directory::GetFiles(directory, "*.qlx");
        std::stable_sort(files.begin(), files.end(),
                         [](const std::string& a, const std::string& b)
                         { return Strings::Compare(a, b, Engine::Core::StringComparison::OrdinalIgnoreCase) < 0; });
        // The list is ascending, so trimming the front keeps the highest names: a, b, c with
        // maxCount 2 becomes b, c. A maxCount of 0 empties it.
        if (files.size() > static_cast<size_t>(maxCount))
            files.erase(files.begin(), files.end() - maxCount);
        return files;
    }
    catch (const std::exception&)
    {
        // A folder that cannot be read looks the same to the caller as one without levels.
        return {};
    }
}

std::string LevelBakeUtility::SanitizeFileName(const std::string& fileName)
{
    if (Strings::IsNullOrWhiteSpace(fileName))
        return {};
    const std::vector<char>& invalid = Path::InvalidFileNameChars();
    std::string result;
    result.reserve(fileName.size());
    for (char c : fileName)
    {
        // Separators are dropped, not replaced, and are tested first because they may also be in
        // the invalid set. Where ':' is invalid, "a/b:c" becomes "ab_c".
        if (c == Path::DirectorySeparator || c == Path::AltDirectorySeparator)
            continue;
        if (std::find(invalid.begin(), invalid.end(), c) != invalid.end())
        {
            result.push_back('_');
            continue;
        }
        result.push_back(c);
    }
    return Strings::Trim(result);
}

bool LevelBakeUtility::IsUri(const std::string& path)
{
    // The marker may stand anywhere in the text; the scheme before it is not looked at.
    return path.find("://") != std::string::npos;
}

} // namespace QLX::Runtime
