/*
 * Gathers a folder's level files into a zip and hands an archive or a single level file to other
 * apps. A caller composes a target path, builds the archive there and then shares it. The methods
 * are static and keep nothing between calls, so the path is all that links these steps. Building
 * and sharing turn exceptions into a false return with a message in error, while composing the
 * path lets them out.
 */
#include "game/levels/LevelExportUtility.h"

#include "platform/android/Android.h"
#include "platform/android/JavaClass.h"
#include "platform/android/JavaError.h"
#include "platform/android/JavaObject.h"
#include "platform/android/ShareOutbox.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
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
    // The stamp resolves to one second: two calls within 14:07:09 both give a name ending in
    // _140709.zip.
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
        // Listed before the archive is opened, so a folder without levels returns here and no
        // empty zip is made.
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
        // A bare name such as a.zip goes into sourceDirectory, matching the folder chosen above;
        // out/a.zip or a rooted path is used as given.
        const std::string target = Path::IsPathRooted(zipPath) || !Path::GetDirectoryName(zipPath).empty()
                                       ? zipPath
                                       : Path::Combine(sourceDirectory, zipPath);
        Engine::IO::ZipWriter zip(target);
        for (const std::string& file : files)
            zip.AddFile(file, Path::GetFileName(file));
        // Closed inside the try, so an exception while finishing the archive also becomes a false
        // return with its message.
        zip.Close();
        return true;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
}

bool LevelExportUtility::TryShareZip(const std::string& zipPath, std::string& error)
{
    return TrySharePath(zipPath, "application/zip", "File zip non trovato.", error);
}

bool LevelExportUtility::TryShareFile(const std::string& filePath, std::string& error)
{
    return TrySharePath(filePath, "application/octet-stream", "File .qlx non trovato.", error);
}

bool LevelExportUtility::TrySharePath(const std::string& filePath, const std::string& mimeType,
                                      const std::string& notFoundMessage, std::string& error)
{
    using Engine::Android::JavaClass;
    using Engine::Android::JavaObject;
    error.clear();
    try
    {
        // Tested before the platform is chosen, so a missing file gives the caller's own message
        // on desktop and Android alike.
        if (filePath.empty() || !Engine::IO::File::Exists(filePath))
        {
            error = notFoundMessage;
            return false;
        }
        if (!Engine::Android::Android::IsAvailable())
        {
            Engine::Android::ShareOutbox::Share(filePath, mimeType, ChooserTitle);
            return true;
        }
        JavaObject activity =
            JavaClass(Engine::Android::Android::PlayerClassName).GetStatic<JavaObject>("currentActivity");
        JavaClass intentClass("android.content.Intent");
        JavaObject intent =
            JavaObject::New("android.content.Intent", intentClass.GetStatic<std::string>("ACTION_SEND"));
        intent.Call<JavaObject>("setType", mimeType);
        // FileProvider only makes URIs for files under the paths configured for this authority. A
        // file anywhere else makes the call fail, so an export folder must lie within them.
        JavaObject uri = JavaClass("androidx.core.content.FileProvider")
                             .CallStatic<JavaObject>("getUriForFile", activity, std::string(FileProviderAuthority),
                                                     JavaObject::New("java.io.File", filePath));
        if (uri.IsNull())
        {
            error = "URI export non disponibile.";
            return false;
        }
        intent.Call<JavaObject>("putExtra", intentClass.GetStatic<std::string>("EXTRA_STREAM"), uri);
        // The receiving app reads the file; it never gets to change the game's own levels or archives.
        intent.Call<JavaObject>("addFlags", intentClass.GetStatic<int32_t>("FLAG_GRANT_READ_URI_PERMISSION"));
        // Data and type are set in one call because Android's setType on its own clears the data.
        // The read flag covers the intent's data and clip data.
        intent.Call<JavaObject>("setDataAndType", uri, mimeType);
        // The clip is optional: the URI is already in the data and the extra, so a Java error here
        // is logged and sharing goes on.
        try
        {
            JavaObject clip =
                JavaClass("android.content.ClipData").CallStatic<JavaObject>("newRawUri", std::string(), uri);
            intent.Call("setClipData", clip);
        }
        catch (const Engine::Android::JavaError& e)
        {
            Engine::Core::Log::Warning("[LevelExport] setClipData not available (" + e.Message() + ")");
        }
        JavaObject chooser = intentClass.CallStatic<JavaObject>("createChooser", intent, std::string(ChooserTitle));
        activity.Call("startActivity", chooser);
        return true;
    }
    catch (const Engine::Core::Error& e)
    {
        error = e.Message();
        return false;
    }
    catch (const std::exception& e)
    {
        error = e.what();
        return false;
    }
}

} // namespace QLX::Playground
