#pragma once

#include "game/levels/LevelBlobStatic.h"

#include <cstdint>
#include <string>
#include <vector>

namespace QLX::LevelTool
{

// One shipped level: the file it is baked into, the profile it is generated from and its seed.
struct BakeEntry
{
    std::string fileName;
    std::string profile;
    int32_t seed = 0;
    int32_t levelNumber = 0;
};

// Generates level files from profiles and seeds, and bakes a whole shipped set with its manifest.
class LevelBaker
{
  public:
    static constexpr const char* ManifestFileName = "levels_manifest.txt";
    // The board's library catalog, under assets/Resources: shipped levels are measured on the same libraries the
    // game shows them in.
    static constexpr const char* LibraryCatalogPath = "Catalogs/LibraryCatalog";

    // Registers the board's types and templates and the library catalog for the generator; false (with a warning)
    // when the catalog cannot be loaded, and the generator then uses its fallback layout.
    static bool RegisterLibraryCatalog(const std::string& resourcesPath = LibraryCatalogPath);

    // Lines "file-name profile seed"; '#' starts a comment, blank lines are skipped. Throws with the line number.
    static std::vector<BakeEntry> ParseList(const std::string& text, const std::string& origin);
    // The level number of "SCENA_sss_LEVEL_nnn.qlx", else the fallback.
    static int32_t LevelNumberOf(const std::string& fileName, int32_t fallback);
    static bool ParseInt32(const std::string& text, int32_t& out);
    static std::vector<uint8_t> Encode(const Runtime::LevelBlobStatic& blob);
    static Runtime::LevelBlobStatic Generate(const std::string& profile, int32_t seed, int32_t levelNumber);
    // Writes every listed file (atomically), drops level files the list no longer names, then the manifest.
    static void Bake(const std::vector<BakeEntry>& entries, const std::string& outDirectory);
};

} // namespace QLX::LevelTool
