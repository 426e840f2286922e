#include "apps/leveltool/LevelBaker.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/board/LibraryCatalogRegistry.h"
#include "game/levels/LevelBakeUtility.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

#include <algorithm>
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
    EXPECT_EQ(loaded, 28);
}

TEST(LevelFileAcceptance, GeneratedLevelsOfEveryShippedProfileLoadForManySeeds)
{
    QLX::Runtime::LevelGenProfile::RegisterTypes();
    ASSERT_TRUE(LevelBaker::RegisterLibraryCatalog());
    const std::string list = Path::Combine(QLX_ASSETS_DIR, "Resources/LevelGen/shipped_levels.txt");
    const auto entries = LevelBaker::ParseList(File::ReadAllText(list), list);
    ASSERT_EQ(entries.size(), 28u);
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

namespace
{

std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> LoadShipped(int32_t level)
{
    const int32_t room = (level - 1) / 7 + 1;
    const std::string path = (std::filesystem::path(QLX_STREAMING_ASSETS_DIR) / "Levels" /
                              QLX::Runtime::LevelBakeUtility::ComposeFileName(room, level))
                                 .string();
    std::optional<QLX::Runtime::LevelBlobStatic> blob;
    std::shared_ptr<const QLX::Runtime::LevelRuntimeConfig> config;
    std::string error;
    if (!QLX::Runtime::LevelBakeUtility::TryLoad(path, blob, config, error))
        ADD_FAILURE() << path << ": " << error;
    return config;
}

bool AnyOf(const std::vector<bool>& flags)
{
    return std::find(flags.begin(), flags.end(), true) != flags.end();
}

} // namespace

// What each room may ask of a player, so the set keeps rising gently as rooms are added or levels regenerated: room
// 1 colours alone on two shelves, room 2 an ordering rule and the first locked books, room 3 the symbol rules, a
// third shelf and blocked slots with undo and hints to lean on, room 4 every rule under tighter times.
TEST(LevelFileAcceptance, ShippedRoomsRiseOneStepAtATime)
{
    using QLX::Runtime::RuleId;
    struct Room
    {
        int32_t first;
        int32_t last;
        bool secondaryAllowed;
        bool symbolRulesAllowed;
        int32_t maxShelves;
        bool locksAllowed;
        bool blockedAllowed;
        bool assistsRequired;
    };
    const Room rooms[] = {{1, 7, false, false, 2, false, false, false},
                          {8, 14, true, false, 2, true, false, false},
                          {15, 21, true, true, 3, true, true, true},
                          {22, 28, true, true, 3, true, true, true}};
    for (const Room& room : rooms)
    {
        bool sawSecondary = false;
        bool sawLocks = false;
        for (int32_t level = room.first; level <= room.last; ++level)
        {
            const auto config = LoadShipped(level);
            ASSERT_NE(config, nullptr) << "level " << level;
            const bool symbols = config->PrimaryRule() == RuleId::Language || config->PrimaryRule() == RuleId::Genre ||
                                 config->PrimaryRule() == RuleId::ImageMosaic;
            EXPECT_TRUE(room.symbolRulesAllowed || !symbols) << "level " << level;
            EXPECT_TRUE(room.secondaryAllowed || config->SecondaryRule() == RuleId::None) << "level " << level;
            EXPECT_LE(config->Dimensions().Shelves(), room.maxShelves) << "level " << level;
            EXPECT_EQ(config->Dimensions().RowsPerShelf(), 1) << "level " << level;
            EXPECT_TRUE(room.locksAllowed || !AnyOf(config->LockedBooks())) << "level " << level;
            EXPECT_TRUE(room.blockedAllowed || !AnyOf(config->BlockedSlots())) << "level " << level;
            EXPECT_GE(config->TimeSeconds(), 30) << "level " << level;
            if (room.assistsRequired)
                EXPECT_GT(config->QoL().UndoLimit, 0) << "level " << level;
            else
                EXPECT_EQ(config->QoL(), QLX::Runtime::LevelQolSettings{}) << "level " << level;
            // A locked book or a blocked slot the player cannot plan around asks for a hint to fall back on.
            if (room.assistsRequired && (AnyOf(config->LockedBooks()) || AnyOf(config->BlockedSlots())))
                EXPECT_GT(config->QoL().HintLimit, 0) << "level " << level;
            // The smart-swap guard protects a row one book from done; it only helps where a shelf holds bands.
            if (config->QoL().SmartSwapEnabled)
                EXPECT_GE(config->LogicalBandsPerShelf(), 2) << "level " << level;
            sawSecondary = sawSecondary || config->SecondaryRule() != RuleId::None;
            sawLocks = sawLocks || AnyOf(config->LockedBooks());
        }
        // Room 2 is where the ordering rules and the locked books are first met.
        if (room.first == 8)
        {
            EXPECT_TRUE(sawSecondary);
            EXPECT_TRUE(sawLocks);
        }
    }
}

// The boosters unlock at levels 8, 16 and 22; those levels ship, and a player can finish them on the clock alone.
TEST(LevelFileAcceptance, BoosterUnlockLevelsShipAndLeaveTimeForEverySwap)
{
    for (int32_t level : {8, 16, 22})
    {
        const auto config = LoadShipped(level);
        ASSERT_NE(config, nullptr) << "level " << level;
        EXPECT_GE(static_cast<float>(config->TimeSeconds()), 3.0f * config->EstimatedMinSwaps()) << "level " << level;
    }
}
