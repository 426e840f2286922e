#pragma once

#include <string>

namespace QLX::Playground
{

// Packs the level files of a folder into one time-stamped zip archive for sharing.
class LevelExportUtility
{
  public:
    // "Levels_yyyyMMdd_HHmmss.zip" (local time) in exportDirectory, or in the persistent data folder's "Exports"
    // when none is given; the folder is created. A folder that cannot be created raises its error.
    static std::string ComposeExportPath(const std::string& exportDirectory);
    // Every "*.qlx" file directly in sourceDirectory, each entry named by its file name. The archive is written
    // beside its target and renamed into place, so a failure keeps any previous archive whole.
    static bool TryCreateZip(const std::string& sourceDirectory, const std::string& zipPath, std::string& error);

    // Offer an archive ("application/zip") or one level file ("application/octet-stream") to the share sheet. On
    // Android the file goes out as a content URI that the receiving app may only read; on the desktop it lands in
    // the share outbox. True means the sheet was opened, not that anything was sent.
    static bool TryShareZip(const std::string& zipPath, std::string& error);
    static bool TryShareFile(const std::string& filePath, std::string& error);

    static constexpr const char* FileProviderAuthority = "com.TarnwickLabs.QuillmereQuest.fileprovider";
    static constexpr const char* ChooserTitle = "Condividi livelli";

  private:
    static bool TrySharePath(const std::string& filePath, const std::string& mimeType,
                             const std::string& notFoundMessage, std::string& error);
};

} // namespace QLX::Playground
