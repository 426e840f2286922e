#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Task.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace QLX::Runtime
{

// Copies the shipped level files into the persistent "Levels" folder once, when its scene starts, but only while
// enableCopy is on and the shipped set changed since the last complete copy (a 128-bit signature kept in the
// preferences) or the copy on the device is missing or short. Where the shipped files are reachable only by URL
// (inside the app package) the manifest lists the files and each is downloaded.
class LevelFilesBootstrap : public Engine::World::Component
{
  public:
    static constexpr const char* ManifestFileName = "levels_manifest.txt";
    static constexpr const char* SignaturePrefKey = "LevelFilesBootstrap.LevelsSignature";

    std::string streamingSubfolder = "Levels";
    bool enableCopy = false;
    bool forceCopy = false;

    static const Engine::Core::FieldList& Fields();

    // The whole decision and copy.
    Engine::World::Task<> CopyIfNeededAsync();
    bool ShouldRefresh(const std::string& signature, int32_t expectedCount, const std::string& targetDir) const;
    void RefreshTargetDirectory(const std::string& targetDir) const;

    static void CopyFromFileSystem(const std::string& sourceDir, const std::string& targetDir);
    // Hex text of the content hash of the trimmed non-blank lines, each followed by LF; "" when there are none.
    static std::string ComputeSignatureFromManifest(const std::string& manifestText);
    // Name, length and UTC write ticks of every top-level "*.qlx" file; the hash of the empty text when none.
    static std::string ComputeSignatureFromFileSystem(const std::string& sourceDir, int32_t& expectedCount);
    // Every trimmed non-blank line joined to directoryUrl; count is the number of such lines.
    static std::vector<std::string> ParseManifestEntries(const std::string& manifestText,
                                                         const std::string& directoryUrl, int32_t& count);

  protected:
    void OnStart() override;

  private:
    Engine::World::Task<> RunAsync();
    Engine::World::Task<> CopyFromAndroidStreamingAssetsAsync(std::vector<std::string> entries, std::string targetDir);
    static Engine::World::Task<std::vector<uint8_t>> DownloadStreamingAssetAsync(std::string url);
    // The manifest's text, or none when the request does not succeed.
    static Engine::World::Task<std::optional<std::string>> TryLoadAndroidManifestAsync(std::string directoryUrl);
};

} // namespace QLX::Runtime
