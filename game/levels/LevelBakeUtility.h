#pragma once

#include "game/levels/LevelBlobStatic.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace QLX::Runtime
{

class LevelRuntimeConfig;

// Where level files live, what they are called, and how a level is saved to and loaded from one. Expected
// failures never throw: they return false (or an empty result) with a message for the caller to show.
class LevelBakeUtility
{
  public:
    // "Levels" in the persistent data folder: the writable copy of the shipped set and the default save target.
    static std::string DefaultDirectory();
    // "Levels" in the shipped files (a URI inside the package on Android).
    static std::string StreamingDirectory();

    // "SCENA_" + scene id (3 digits at least) + "_LEVEL_" + level id (3 digits at least) + ".qlx", ids raised to 1.
    static std::string ComposeFileName(int32_t sceneId, int32_t levelId);
    static std::string ComposeFileName(int32_t levelNumber);
    static std::string ResolveRuntimeLevelPath(const std::string& fileName);
    static LevelBlobStatic CreateBlob(const LevelRuntimeConfig* config, int32_t levelNumber);
    // The full path a save would write; creates the folder.
    static std::string BuildTargetPath(const std::string& directory, const LevelBlobStatic& blob,
                                       const std::string& fileName = {});
    // Writes a temporary file beside the target and renames it over, so a failed write keeps the old file whole.
    // mirrorDirectory and mirrorEnabled are accepted for the level-save popup and not used.
    static bool TrySave(const LevelBlobStatic* blob, const std::string& directory, bool overwrite,
                        std::string& fullPath, std::string& error, const std::string& mirrorDirectory = {},
                        bool mirrorEnabled = false, const std::string& fileName = {});
    // Reads and converts a level file; a bad header, a truncated file or a record that makes no valid level
    // (layout ids outside the catalog included) fails with that error's message.
    static bool TryLoad(const std::string& path, std::optional<LevelBlobStatic>& blob,
                        std::shared_ptr<const LevelRuntimeConfig>& config, std::string& error);
    struct LoadResult
    {
        bool ok = false;
        std::optional<LevelBlobStatic> blob;
        std::shared_ptr<const LevelRuntimeConfig> config;
        std::string error;
    };
    // A path with "://" (a shipped file inside the package) is downloaded, checking once a frame; any other path is
    // read at once with TryLoad.
    static Engine::World::Task<LoadResult> TryLoadAsync(std::string path);
    // Full paths of the "*.qlx" files directly in the folder, ordinal ignore-case order, the last maxCount kept.
    static std::vector<std::string> ListSavedLevels(const std::string& directory, int32_t maxCount);

    // A given file name reduced to one safe path component ("" when nothing is left).
    static std::string SanitizeFileName(const std::string& fileName);
    static bool IsUri(const std::string& path);

  private:
    // The bytes of a shipped file reached by URI; an unsuccessful request fails with "Streaming download failed: ".
    static Engine::World::Task<std::vector<uint8_t>> DownloadAsync(std::string uri);
};

} // namespace QLX::Runtime
