#pragma once

#include <string>

namespace Engine::IO
{

// The game's data folders. Persistent data defaults to $XDG_DATA_HOME/quillmere (~/.local/share/quillmere);
// the app's --data-dir and the test host override it. Writable folders are created on first use.
class Paths
{
  public:
    static std::string PersistentData();
    // The build's read-only shipped files (absolute), or whatever was set as an override (a jar: URI too).
    static std::string ShippedFiles();
    // <persistent data>/app-data.
    static std::string AppData();
    // <persistent data>/cache under an override, else $XDG_CACHE_HOME/quillmere (~/.cache/quillmere).
    static std::string TemporaryCache();

    // Empty text removes the override.
    static void SetPersistentDataOverride(std::string dir);
    static void SetShippedFilesOverride(std::string pathOrUri);
    static void ResetOverrides();
};

} // namespace Engine::IO
