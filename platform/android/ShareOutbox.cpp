/*
 * Copies a file into one shared folder under the persistent data, logs the share and returns the
 * copy's path. The path is checked first, so a bad one throws before the folder is created.
 */
#include "platform/android/ShareOutbox.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

namespace Engine::Android
{

std::string ShareOutbox::Folder()
{
    return IO::Path::Combine(IO::Paths::PersistentData(), "Shared");
}

std::string ShareOutbox::Share(const std::string& path, const std::string& mimeType, const std::string& title)
{
    if (path.empty() || !IO::File::Exists(path))
        throw Core::FileNotFoundError("Could not find file '" + path + "'.");
    const std::string name = IO::Path::GetFileName(path);
    // With "." or ".." the destination would be the folder itself or its parent.
    if (name.empty() || name == "." || name == "..")
        throw Core::ArgumentError("path", "The path names no file.");
    const std::string folder = Folder();
    IO::Directory::Create(folder);
    // Only the file name is kept, so a/x.png and b/x.png have the same destination.
    const std::string destination = IO::Path::Combine(folder, name);
    IO::File::Copy(path, destination, true);
    Core::Log::Info("[SHARE] Shared '" + name + "' (" + mimeType + ") \"" + title + "\" -> " + destination);
    return destination;
}

} // namespace Engine::Android
