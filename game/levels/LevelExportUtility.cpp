#include "game/levels/LevelExportUtility.h"

#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/io/Directory.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"
#include "platform/io/ZipWriter.h"

#include <exception>

namespace QLX::Playground
{

using Engine::IO::Directory;
using Engine::IO::Path;

std::string LevelExportUtility::ComposeExportPath(const std::string& exportDirectory)
{
    const std::string folder =
        exportDirectory.empty() ? Path::Combine(Engine::IO::Paths::PersistentData(), "Exports") : exportDirectory;
    Directory::Create(folder);
    return Path::Combine(folder, "Levels_" + Engine::Core::Clock::Now().ToString("yyyyMMdd_HHmmss") + ".zip");
}

bool LevelExportUtility::TryCreateZip(const std::string& sourceDirectory, const std::string& zipPath,
                                      std::string& error)
{
    error.clear();
    try
    {
        if (sourceDirectory.empty() || !Directory::Exists(sourceDirectory))
        {
            error = "Cartella livelli non trovata.";
            return false;
        }
        const std::vector<std::string> files = Directory::GetFiles(sourceDirectory, "*.qlx");
        if (files.empty())
        {
            error = "Nessun file .qlx da esportare.";
            return false;
        }
        std::string folder = Path::GetDirectoryName(zipPath);
        if (folder.empty())
            folder = sourceDirectory;
        Directory::Create(folder);
        const std::string target = Path::IsPathRooted(zipPath) || !Path::GetDirectoryName(zipPath).empty()
                                       ? zipPath
                                       : Path::Combine(sourceDirectory, zipPath);
        Engine::IO::ZipWriter zip(target);
        for (const std::string& file : files)
            zip.AddFile(file, Path::GetFileName(file));
        zip.Close();
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
}

} // namespace QLX::Playground
