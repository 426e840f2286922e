#include "apps/leveltool/LevelBaker.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

using namespace QLX::LevelTool;
using Engine::IO::File;
using Engine::IO::Path;

// The loader refuses records no level can be; none of that may ever catch a file the tools write.
TEST(LevelFileAcceptance, EveryShippedLevelFileLoads)
{
    const std::filesystem::path folder = std::filesystem::path(QLX_STREAMING_ASSETS_DIR) / "Levels";
    int loaded = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
    {
        if (entry.path().extension() != ".qlx")
            continue;
        std::optional<QLX::Runtime::LevelBlobStatic> blob;
        std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config;
        std::string error;
        EXPECT_TRUE(QLX::Runtime::LevelBakeUtility::TryLoad(entry.path().string(), blob, config, error))
            << entry.path() << ": " << error;
        ++loaded;
    }
    EXPECT_EQ(loaded, 21);
}

TEST(LevelFileAcceptance, GeneratedLevelsOfEveryShippedProfileLoadForManySeeds)
{
    QLX::Runtime::LevelGenProfile::RegisterTypes();
    ASSERT_TRUE(LevelBaker::RegisterLibraryCatalog());
    const std::string list = Path::Combine(QLX_ASSETS_DIR, "Resources/LevelGen/shipped_levels.txt");
    const auto entries = LevelBaker::ParseList(File::ReadAllText(list), list);
    ASSERT_EQ(entries.size(), 21u);
    for (const BakeEntry& entry : entries)
    {
        std::vector<int32_t> seeds{entry.seed, -17, 65535, 2147483647, -2147483647 - 1};
        for (int32_t seed = 0; seed < 64; ++seed)
            seeds.push_back(seed);
        for (int32_t seed : seeds)
        {
            const std::vector<uint8_t> bytes = LevelBaker::Encode(LevelBaker::Generate(entry.profile, seed, 1));
            EXPECT_NO_THROW(QLX::Runtime::LevelBlobStatic::ReadFile(bytes).ToRuntimeConfig())
                << entry.profile << " seed " << seed;
        }
    }
    QLX::Runtime::LibraryCatalogRegistry::ResetState();
}
