/*
 * Runs LevelGenerator::Generate from seed and profile to finished level, with no library catalog
 * registered, so boards use the fallback of six columns per shelf. Repeatability is checked by
 * comparing two runs and by a hash of the serialised level; other tests sweep seeds and check
 * properties that must hold whatever is drawn. Further cases cover rejected, borderline and
 * extreme profiles. The final test skips Generate and calls two disorder steps on a context built
 * by hand.
 */
#include "game/levels/LevelGenerator.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelBlobStatic.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/SubtractiveRandom.h"
#include "game/levels/detail/LevelGenContext.h"
#include "game/levels/detail/LevelGenDisorder.h"
#include "game/levels/detail/LevelGenLayout.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/io/Hash128.h"
#include "platform/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>

using namespace QLX::Runtime;
using detail::LevelGenDisorder;
using detail::LevelGenLayout;

namespace
{

// EXPECT is used throughout so that one run reports all the fields that differ, which helps to
// tell a layout change from a mere timing or visual change.
void ExpectSameLevel(const LevelRuntimeConfig& a, const LevelRuntimeConfig& b)
{
    EXPECT_EQ(a.Dimensions(), b.Dimensions());
    EXPECT_EQ(a.Catalog(), b.Catalog());
    EXPECT_EQ(a.Visuals(), b.Visuals());
    EXPECT_EQ(a.StartLayout(), b.StartLayout());
    EXPECT_EQ(a.GoalLayout(), b.GoalLayout());
    EXPECT_EQ(a.LockedBooks(), b.LockedBooks());
    EXPECT_EQ(a.BlockedSlots(), b.BlockedSlots());
    EXPECT_EQ(a.TimeSeconds(), b.TimeSeconds());
    EXPECT_EQ(a.Disorder(), b.Disorder());
    EXPECT_EQ(a.EstimatedMinSwaps(), b.EstimatedMinSwaps());
}

} // namespace

TEST(LevelGenerator, MissingProfileIsANullArgumentError)
{
    try
    {
        LevelGenerator::Generate(1, nullptr);
        FAIL() << "expected an error";
    }
    catch (const Engine::Core::ArgumentNullError& e)
    {
        // The exception must name the parameter, so renaming it in Generate's check breaks this
        // test.
        EXPECT_EQ(e.ParamName(), "profile");
    }
}

TEST(LevelGenerator, SameSeedAndProfileGiveTheSameLevel)
{
    LevelGenProfile profile;
    profile.shelves = 3;
    profile.rowsPerShelf = 2;
    // Locks and blocked slots are switched on so that their draws are part of the comparison too.
    // The seeds include zero and a negative one.
    profile.lockedBooksPercent = 0.2f;
    profile.blockedSlotsPercent = 0.1f;
    for (int32_t seed : {0, 1, 77, -77, 123456789})
    {
        const auto a = LevelGenerator::Generate(seed, &profile);
        const auto b = LevelGenerator::Generate(seed, &profile);
        ExpectSameLevel(*a, *b);
    }
}

TEST(LevelGenerator, WithoutLibraryCatalogUsesSixColumnsAndWarns)
{
    LevelGenProfile profile;
    profile.shelves = 3;
    Engine::Core::Log::ScopedCapture capture;
    const auto level = LevelGenerator::Generate(5, &profile);
    EXPECT_EQ(level->Dimensions().Shelves(), 3);
    EXPECT_EQ(level->Dimensions().Columns(), 6);
    EXPECT_EQ(level->Dimensions().TotalSlots(), 18);
    EXPECT_TRUE(capture.Contains("[LevelGenerator] Library catalog unavailable; using fallback layout."));
}

namespace
{

// Goes through the same blob writer as saved levels, so the bytes depend on the serialised form as
// well as on the generated content.
std::vector<uint8_t> LevelBytes(const LevelRuntimeConfig& config)
{
    Engine::IO::MemoryStream stream;
    const LevelBlobStatic blob = LevelBlobStatic::FromRuntimeConfig(&config, 1, 1);
    LevelBlobStatic::WriteToStream(&blob, &stream);
    return stream.ToArray();
}

// Compares slot by slot and relies on both layouts having the same length.
int32_t CorrectSlots(const LevelRuntimeConfig& config)
{
    int32_t correct = 0;
    for (size_t i = 0; i < config.StartLayout().size(); ++i)
        correct += config.StartLayout()[i] == config.GoalLayout()[i] ? 1 : 0;
    return correct;
}

} // namespace

// A small level pinned byte for byte: any change to the draw order or the arithmetic shows up here.
TEST(LevelGenerator, SmallLevelBytesArePinned)
{
    LevelGenProfile profile;
    profile.lockedBooksPercent = 0.2f;
    const auto level = LevelGenerator::Generate(2024, &profile);
    // Since the hash covers the blob, a change to how levels are written moves it even when
    // generation itself is unchanged.
    EXPECT_EQ(Engine::IO::Hash128Text(LevelBytes(*level)), "0e1ef30be18c87bbe83d1fc3556e3b9e");
}

// Six rule sets with 20 seeds each make 120 levels, through both the advanced and the simple
// disorder path. Each level needs at least one swap, must not start solved, and has a time within
// the default profile's 15 to 180 seconds.
TEST(LevelGenerator, GeneratedLevelsAreRealPuzzles)
{
    struct Case
    {
        RuleId primary;
        RuleId secondary;
        int32_t rows;
        bool advanced;
    };
    const Case cases[] = {{RuleId::Language, RuleId::HeightOrder, 1, true},
                          {RuleId::ColorPalette, RuleId::None, 2, true},
                          {RuleId::Genre, RuleId::Volumes, 3, false},
                          {RuleId::ImageMosaic, RuleId::None, 2, true},
                          {RuleId::None, RuleId::None, 1, true},
                          {RuleId::Alphabetical, RuleId::TargetOrder, 1, false}};
    for (const Case& c : cases)
    {
        LevelGenProfile profile;
        profile.shelves = 3;
        profile.primaryRule = c.primary;
        profile.secondaryRule = c.secondary;
        profile.rowsPerShelf = c.rows;
        profile.useAdvancedDisorder = c.advanced;
        for (int32_t seed = 0; seed < 20; ++seed)
        {
            const auto level = LevelGenerator::Generate(seed, &profile);
            EXPECT_GE(level->EstimatedMinSwaps(), 1.0f);
            EXPECT_GE(level->TimeSeconds(), 15);
            EXPECT_LE(level->TimeSeconds(), 180);
            EXPECT_NE(level->StartLayout(), level->GoalLayout()) << static_cast<int>(c.primary) << " seed " << seed;
            // An image mosaic keeps one band per shelf even with two rows; the other rules get one
            // band per row.
            EXPECT_EQ(level->LogicalBandsPerShelf(), c.primary == RuleId::ImageMosaic ? 1 : c.rows);
        }
    }
}

TEST(LevelGenerator, FewSlotsKeepTheirGoalBook)
{
    LevelGenProfile profile;
    profile.shelves = 4; // 24 slots in the fallback layout
    // 24 x 0.05 is 1.2, so at most one book may start at home. With a share of 0 below, not even
    // one may.
    profile.maxCorrectSlotsPercent = 0.05f;
    for (int32_t seed = 0; seed < 10; ++seed)
        EXPECT_LE(CorrectSlots(*LevelGenerator::Generate(seed, &profile)), 1) << seed;
    profile.maxCorrectSlotsPercent = 0.0f;
    for (int32_t seed = 0; seed < 10; ++seed)
        EXPECT_EQ(CorrectSlots(*LevelGenerator::Generate(seed, &profile)), 0) << seed;
}

// Symbol shuffling must leave the draws behind layout, locks and time untouched; if it consumed
// numbers from their sequence, the two levels would drift apart.
TEST(LevelGenerator, SymbolOptionsChangeOnlyTheSymbols)
{
    LevelGenProfile plain;
    plain.shelves = 3;
    plain.lockedBooksPercent = 0.1f;
    LevelGenProfile shuffled = plain;
    shuffled.randomizeLanguageSymbols = true;
    shuffled.randomizeGenreSymbols = true;
    shuffled.randomizeColorPalette = true;
    const auto a = LevelGenerator::Generate(99, &plain);
    const auto b = LevelGenerator::Generate(99, &shuffled);
    EXPECT_EQ(a->StartLayout(), b->StartLayout());
    EXPECT_EQ(a->LockedBooks(), b->LockedBooks());
    EXPECT_EQ(a->TimeSeconds(), b->TimeSeconds());
    // A shuffle may leave some icons where they were, so one differing book is enough, while the
    // language ids must agree for each book.
    bool iconsDiffer = false;
    for (size_t i = 0; i < a->Catalog().size(); ++i)
    {
        iconsDiffer |= a->Catalog()[i].LanguageIcon != b->Catalog()[i].LanguageIcon;
        EXPECT_EQ(a->Catalog()[i].LanguageId, b->Catalog()[i].LanguageId);
    }
    EXPECT_TRUE(iconsDiffer);
}

// The upper bound of the draw is max + 1, exclusive. With 9 and 7 the minimum exceeds that bound
// of 8 and the draw throws.
TEST(LevelGenerator, RangeMinimumAboveMaximumPlusOneIsAnArgumentError)
{
    LevelGenProfile profile;
    profile.misplacementsMin = 9;
    profile.misplacementsMax = 7;
    EXPECT_THROW(LevelGenerator::Generate(1, &profile), Engine::Core::ArgumentError);
    profile.misplacementsMin = 8; // exactly max + 1: the draw returns the minimum
    EXPECT_NO_THROW(LevelGenerator::Generate(1, &profile));
    // This makes the misplacement range valid again, so the next exception can only come from the
    // cycle length of 0.
    profile.misplacementsMin = 4;
    profile.maxCycleLength = 0;
    EXPECT_THROW(LevelGenerator::Generate(1, &profile), Engine::Core::ArgumentError);
}

// One shelf gives six slots, far fewer than the 500 misplacements and 100 cycles requested, and
// the share of correct slots is NaN. Targets that cannot be met must not keep a loop running: a
// fault here shows up as a hang, not as a failed check.
TEST(LevelGenerator, ExtremeProfilesStillEnd)
{
    LevelGenProfile profile;
    profile.shelves = 1;
    profile.misplacementsMin = 500;
    profile.misplacementsMax = 1000;
    profile.cyclesMin = 100;
    profile.cyclesMax = 200;
    profile.maxCycleLength = 1000;
    profile.decoysMin = -5;
    profile.decoysMax = 50;
    profile.crossShelfCycleChance = 1.0f;
    profile.maxCorrectSlotsPercent = std::numeric_limits<float>::quiet_NaN();
    profile.lockedBooksPercent = 10.0f;
    for (bool advanced : {true, false})
    {
        profile.useAdvancedDisorder = advanced;
        const auto level = LevelGenerator::Generate(3, &profile);
        EXPECT_EQ(level->Dimensions().TotalSlots(), 6);
        // The requested range for decoys starts at -5 and ends at 50, but the reported number
        // stays between 0 and the misplacements actually present.
        EXPECT_GE(level->Disorder().Decoys, 0);
        EXPECT_LE(level->Disorder().Decoys, level->Disorder().Misplacements);
    }
}

// A single slot has no partner to swap with, so both steps must return without searching for one,
// even with 5 swaps requested.
TEST(LevelGenerator, ShuffleOnOneSlotSwapsNothing)
{
    LevelGenProfile profile;
    SubtractiveRandom random(1);
    // Starts from the same seed and is not used until the end, so equal next values mean that
    // random has not advanced.
    SubtractiveRandom reference(1);
    detail::LevelGenContext ctx{profile, BoardDimensions(1, 1, 1), 1, {BookMeta{}}, {0}, {0}, random};
    LevelGenDisorder::Shuffle(ctx, 5);
    LevelGenDisorder::ForceDeshuffle(ctx);
    EXPECT_EQ(ctx.start, std::vector<int32_t>{0});
    EXPECT_EQ(random.NextRaw(), reference.NextRaw());
}
