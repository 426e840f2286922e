/*
 * Brings the shipped level files into the "Levels" folder of the persistent data when the game
 * starts. A signature of the shipped set, taken from its manifest or from the folder listing, is
 * compared with the one kept in the preferences; a difference, a missing folder or too few files
 * leads to a full replacement. The work runs as a coroutine, downloading each file when the
 * shipped files have a URL and copying from disk otherwise. The order is fixed: decide, clear the
 * target, copy, and store the signature last, so that a copy that throws is not recorded as done.
 */
#include "game/levels/LevelFilesBootstrap.h"

#include "game/levels/LevelBakeUtility.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Tasks.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Hash128.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/WebRequest.h"
#include "platform/prefs/Preferences.h"

#include <algorithm>
#include <exception>

namespace QLX::Runtime
{

namespace
{

namespace Strings = Engine::Core::Strings;
using Engine::Core::StringComparison;
using Engine::IO::Directory;
using Engine::IO::File;
using Engine::IO::Path;

constexpr const char* kTargetFolder = "Levels";
constexpr const char* kLevelPattern = "*.qlx";

// Trimmed non-blank lines; lines end at CR, LF or both.
std::vector<std::string> ManifestLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string current;
    const auto flush = [&]
    {
        std::string trimmed = Strings::Trim(current);
        if (!trimmed.empty())
            lines.push_back(std::move(trimmed));
        current.clear();
    };
    for (char c : text)
    {
        // CR followed by LF flushes twice, but the second flush finds nothing and adds no line:
        // "a.qlx\r\n\r\nb.qlx" gives two lines.
        if (c == '\r' || c == '\n')
            flush();
        else
            current.push_back(c);
    }
    // Picks up a last line that has no line end.
    flush();
    return lines;
}

bool IsLevelFile(const std::string& name)
{
    return Strings::EndsWith(name, ".qlx", StringComparison::OrdinalIgnoreCase);
}

// A folder that cannot be listed counts as 0, which makes ShouldRefresh ask for a new copy
// whenever files are expected.
int32_t CountLevelFiles(const std::string& folder)
{
    try
    {
        return static_cast<int32_t>(Directory::GetFiles(folder, kLevelPattern).size());
    }
    catch (const std::exception&)
    {
        return 0;
    }
}

} // namespace

const Engine::Core::FieldList& LevelFilesBootstrap::Fields()
{
    using B = LevelFilesBootstrap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("streamingSubfolder", &B::streamingSubfolder)
                                                    .Add("enableCopy", &B::enableCopy)
                                                    .Add("forceCopy", &B::forceCopy);
    return list;
}

// The task is not awaited, so a return from here does not mean that the levels are in place.
void LevelFilesBootstrap::OnStart()
{
    RunAsync().Forget();
}

// Nobody awaits this task, so exceptions end here as a warning. One thrown during the copy has
// already skipped the storing of the signature.
Engine::World::Task<> LevelFilesBootstrap::RunAsync()
{
    try
    {
        co_await CopyIfNeededAsync();
    }
    catch (const std::exception& e)
    {
        Engine::Core::Log::Warning(std::string("[LevelFilesBootstrap] Copy failed: ") + e.what());
    }
}

Engine::World::Task<> LevelFilesBootstrap::CopyIfNeededAsync()
{
    if (!enableCopy)
        co_return;
    const std::string sourceDir = Path::Combine(Engine::IO::Paths::ShippedFiles(), streamingSubfolder);
    const std::string targetDir = Path::Combine(Engine::IO::Paths::PersistentData(), kTargetFolder);
    std::string signature;
    int32_t expectedCount = 0;
    std::vector<std::string> entries;
    // Shipped files inside the app package have a URL, not a folder: only the manifest can describe them.
    const bool packaged = LevelBakeUtility::IsUri(sourceDir);

    if (packaged)
    {
        const std::optional<std::string> text = co_await TryLoadAndroidManifestAsync(sourceDir);
        if (!text || Strings::IsNullOrWhiteSpace(*text))
        {
            Engine::Core::Log::Warning("[LevelFilesBootstrap] levels_manifest.txt missing; Android copy skipped.");
            co_return;
        }
        signature = ComputeSignatureFromManifest(*text);
        entries = ParseManifestEntries(*text, sourceDir, expectedCount);
    }
    else
    {
        if (!Directory::Exists(sourceDir))
        {
            Engine::Core::Log::Warning("[LevelFilesBootstrap] Source folder not found: " + sourceDir);
            co_return;
        }
        const std::string manifestPath = Path::Combine(sourceDir, ManifestFileName);
        if (File::Exists(manifestPath))
        {
            const std::string text = File::ReadAllText(manifestPath);
            signature = ComputeSignatureFromManifest(text);
            // Called for expectedCount alone. The copy from disk lists the folder itself, so here
            // the manifest decides when to copy, not what.
            ParseManifestEntries(text, sourceDir, expectedCount);
        }
        else
        {
            signature = ComputeSignatureFromFileSystem(sourceDir, expectedCount);
        }
    }

    if (!ShouldRefresh(signature, expectedCount, targetDir))
        co_return;
    // Clearing comes first so that levels no longer shipped do not linger beside the new ones.
    RefreshTargetDirectory(targetDir);
    if (packaged)
        co_await CopyFromAndroidStreamingAssetsAsync(std::move(entries), targetDir);
    else
        CopyFromFileSystem(sourceDir, targetDir);

    // An empty signature is not stored: it stands for a manifest without lines, and ShouldRefresh
    // answers it with a copy on each run.
    if (!signature.empty())
    {
        Engine::Prefs::Preferences::SetString(SignaturePrefKey, signature);
        Engine::Prefs::Preferences::Save();
    }
}

bool LevelFilesBootstrap::ShouldRefresh(const std::string& signature, int32_t expectedCount,
                                        const std::string& targetDir) const
{
    if (forceCopy || signature.empty())
        return true;
    if (Engine::Prefs::Preferences::GetString(SignaturePrefKey, "") != signature)
        return true;
    if (!Directory::Exists(targetDir))
        return true;
    // Catches files lost since the last copy under an unchanged signature: with 12 expected, 11
    // present means a refresh, while 12 or 13 does not. A count of 0 skips the test.
    return expectedCount > 0 && CountLevelFiles(targetDir) < expectedCount;
}

// The delete is recursive, so anything else kept in this folder is lost at a refresh. If it fails,
// the copy still goes ahead over what remains; a failing Create is not caught here and stops the
// run.
void LevelFilesBootstrap::RefreshTargetDirectory(const std::string& targetDir) const
{
    if (!enableCopy)
        return;
    try
    {
        if (Directory::Exists(targetDir))
            Directory::Delete(targetDir, true);
    }
    catch (const std::exception& e)
    {
        Engine::Core::Log::Warning(std::string("[LevelFilesBootstrap] Failed to clear target directory: ") + e.what());
    }
    Directory::Create(targetDir);
}

void LevelFilesBootstrap::CopyFromFileSystem(const std::string& sourceDir, const std::string& targetDir)
{
    if (!Directory::Exists(sourceDir))
    {
        Engine::Core::Log::Warning("[LevelFilesBootstrap] Source folder not found: " + sourceDir);
        return;
    }
    Directory::Create(targetDir);
    // Overwriting is on because old files are still there when the clearing failed.
    for (const std::string& file : Directory::GetFiles(sourceDir, kLevelPattern))
        File::Copy(file, Path::Combine(targetDir, Path::GetFileName(file)), true);
}

// The parameters are taken by value so that they live in the coroutine's own frame across the
// awaits. Files are fetched one after another, and the first failed download throws out of the
// loop, leaving the later ones uncopied.
Engine::World::Task<> LevelFilesBootstrap::CopyFromAndroidStreamingAssetsAsync(std::vector<std::string> entries,
                                                                               std::string targetDir)
{
    Directory::Create(targetDir);
    for (const std::string& entry : entries)
    {
        if (!IsLevelFile(entry))
            continue;
        const std::vector<uint8_t> bytes = co_await DownloadStreamingAssetAsync(entry);
        // Only the file name is kept, so a manifest line cannot reach outside the target folder.
        File::WriteAllBytes(Path::Combine(targetDir, Path::GetFileName(entry)), bytes);
    }
}

Engine::World::Task<std::vector<uint8_t>> LevelFilesBootstrap::DownloadStreamingAssetAsync(std::string url)
{
    Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(url);
    request.Send();
    // Checks once per frame, handing control back to the game between checks instead of blocking
    // it.
    while (!request.IsDone())
        co_await Engine::World::NextFrame();
    if (request.Result() != Engine::IO::WebRequestResult::Success)
        throw Engine::Core::IOError("Streaming download failed: " + request.Error());
    std::vector<uint8_t> bytes = request.Bytes();
    co_return bytes;
}

// Unlike a level download, a failed request gives nullopt instead of throwing. The caller then
// stops before clearing anything, so levels copied earlier stay usable.
Engine::World::Task<std::optional<std::string>>
LevelFilesBootstrap::TryLoadAndroidManifestAsync(std::string directoryUrl)
{
    Engine::IO::WebRequest request = Engine::IO::WebRequest::Get(Path::Combine(directoryUrl, ManifestFileName));
    request.Send();
    while (!request.IsDone())
        co_await Engine::World::NextFrame();
    if (request.Result() != Engine::IO::WebRequestResult::Success)
        co_return std::nullopt;
    co_return request.Text();
}

// Hashes the trimmed lines joined with LF, so a change of line ends or blank lines keeps the
// signature, while a changed, added or reordered line alters it. The levels' own bytes are not
// read.
std::string LevelFilesBootstrap::ComputeSignatureFromManifest(const std::string& manifestText)
{
    const std::vector<std::string> lines = ManifestLines(manifestText);
    if (lines.empty())
        return {};
    std::string canonical;
    for (const std::string& line : lines)
        canonical += line + "\n";
    return Engine::IO::Hash128Text(Strings::ToUtf8Bytes(canonical));
}

std::string LevelFilesBootstrap::ComputeSignatureFromFileSystem(const std::string& sourceDir, int32_t& expectedCount)
{
    std::vector<std::string> files = Directory::GetFiles(sourceDir, kLevelPattern);
    // Sorted so that the order in which the folder is listed does not alter the hash.
    std::stable_sort(files.begin(), files.end(),
                     [](const std::string& a, const std::string& b)
                     { return Strings::Compare(a, b, StringComparison::OrdinalIgnoreCase) < 0; });
    std::string canonical;
    for (const std::string& file : files)
    {
        // One line per file, as in "a.qlx|120|" followed by its write time; a new name, size or
        // time is enough to change the signature, without reading the contents.
        canonical += Path::GetFileName(file) + "|" + std::to_string(File::Length(file)) + "|" +
                     std::to_string(File::LastWriteTimeUtc(file)) + "\n";
    }
    expectedCount = static_cast<int32_t>(files.size());
    return Engine::IO::Hash128Text(Strings::ToUtf8Bytes(canonical));
}

// Joins with a plain slash since the directory may be a URL: "base/Levels" and "a.qlx" give
// "base/Levels/a.qlx". With an empty directory the lines stay as they are.
std::vector<std::string> LevelFilesBootstrap::ParseManifestEntries(const std::string& manifestText,
                                                                   const std::string& directoryUrl, int32_t& count)
{
    const std::vector<std::string> lines = ManifestLines(manifestText);
    std::vector<std::string> entries;
    entries.reserve(lines.size());
    for (const std::string& line : lines)
        entries.push_back(directoryUrl.empty() ? line : directoryUrl + "/" + line);
    count = static_cast<int32_t>(lines.size());
    return entries;
}

} // namespace QLX::Runtime
