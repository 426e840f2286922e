/*
 * Pins the binary layout of the level record and the errors raised for damaged input. A level goes
 * from runtime config to record to bytes and back, through small helpers that wrap a memory
 * stream, and tests then alter single bytes or counts at known offsets. Two ways of reading are
 * covered: the stream reader, which tolerates trailing bytes, and the whole-file reader, which
 * refuses them and names the field that failed. Reading is separate from building a playable
 * level, so a record can be read without error and still be refused by the conversion to a runtime
 * config. Offsets are literal, so a change of field order or width breaks many tests at once.
 */
#include "game/levels/LevelBlobStatic.h"

#include "game/board/LevelRuntimeConfig.h"
#include "game/levels/LevelGenProfile.h"
#include "game/levels/LevelGenerator.h"
#include "platform/core/Errors.h"
#include "platform/io/BinaryWriter.h"
#include "platform/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

using namespace QLX::Runtime;
using Engine::IO::MemoryStream;

namespace
{

std::vector<uint8_t> Encode(const LevelBlobStatic& blob)
{
    MemoryStream stream;
    LevelBlobStatic::WriteToStream(&blob, &stream);
    return stream.ToArray();
}

// Goes through the stream reader, so bytes after the last array go unnoticed here; tests that care
// about them call ReadFile instead.
LevelBlobStatic Decode(const std::vector<uint8_t>& bytes)
{
    MemoryStream stream(bytes);
    return LevelBlobStatic::ReadFromStream(&stream);
}

// Overwrites four bytes in place, lowest byte first, without changing the length or checking the
// offset. The caller must leave room for offset + 3.
void PutInt32(std::vector<uint8_t>& bytes, size_t offset, int32_t value)
{
    // Shifting the unsigned copy gives defined bytes for negative values too: -5 is stored as FB
    // FF FF FF.
    const auto u = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[offset + static_cast<size_t>(i)] = static_cast<uint8_t>(u >> (8 * i));
}

// Inverse of PutInt32. Tests use it to prove that an offset points at the expected field before
// they overwrite it.
int32_t GetInt32(const std::vector<uint8_t>& bytes, size_t offset)
{
    uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32_t>(bytes[offset + static_cast<size_t>(i)]) << (8 * i);
    return static_cast<int32_t>(u);
}

// Compares through the public getters, with exact equality for floats, because a round trip must
// not change a single bit of them. A new config field needs its own line here, or a loss of it
// shows up only where bytes are compared.
void ExpectSameConfig(const LevelRuntimeConfig& a, const LevelRuntimeConfig& b)
{
    EXPECT_EQ(a.Seed(), b.Seed());
    EXPECT_EQ(a.Dimensions(), b.Dimensions());
    EXPECT_EQ(a.Dimensions().HasVariableColumns(), b.Dimensions().HasVariableColumns());
    EXPECT_EQ(a.PrimaryRule(), b.PrimaryRule());
    EXPECT_EQ(a.SecondaryRule(), b.SecondaryRule());
    EXPECT_EQ(a.TimeSeconds(), b.TimeSeconds());
    EXPECT_EQ(a.LibraryId(), b.LibraryId());
    EXPECT_EQ(a.Disorder(), b.Disorder());
    EXPECT_EQ(a.QoL(), b.QoL());
    EXPECT_EQ(a.EstimatedMinSwaps(), b.EstimatedMinSwaps());
    EXPECT_EQ(a.Catalog(), b.Catalog());
    EXPECT_EQ(a.Visuals(), b.Visuals());
    EXPECT_EQ(a.StartLayout(), b.StartLayout());
    EXPECT_EQ(a.GoalLayout(), b.GoalLayout());
    EXPECT_EQ(a.LockedBooks(), b.LockedBooks());
    EXPECT_EQ(a.BlockedSlots(), b.BlockedSlots());
    EXPECT_EQ(a.LogicalBandsPerShelf(), b.LogicalBandsPerShelf());
}

// A hand-made level with per-shelf columns, locks, overlays of every kind and non-default scalars.
std::shared_ptr<const LevelRuntimeConfig> VariableColumnsConfig()
{
    // The per-shelf columns give 2 + 3 + 4 = 9 slots, which is why the catalog, both layouts and
    // both lock arrays have nine entries. A changed shape means resizing them all.
    const BoardDimensions shape(3, 1, 6, std::vector<int32_t>{2, 3, 4});
    std::vector<BookMeta> catalog(9);
    std::vector<BookVisualDescriptor> visuals;
    std::vector<int32_t> goal(9);
    for (int32_t i = 0; i < 9; ++i)
    {
        BookMeta& book = catalog[static_cast<size_t>(i)];
        book.Id = i;
        book.GroupMask = BookGroupMask::ColorPalette | BookGroupMask::Genre;
        book.ColorIndex = i / 3;
        book.GenreIcon = 40 + i;
        book.TargetOrdinal = i + 1;
        book.TargetDisplayMode = TargetDisplayMode::OrdinalOnly;
        book.TargetNumeralStyle = TargetNumeralStyle::RomanLower;
        // Runs from 0 down to -8, so signed values pass through the record as well.
        book.VolumeIndex = -i;
        goal[static_cast<size_t>(i)] = i;
        // Books at odd positions get an empty string here, so a zero-length text sits between
        // longer ones and a misread length would shift everything after it.
        visuals.emplace_back(i % 2 == 0 ? "BOOK_SIZE_M" : "",
                             std::vector<BookOverlayRequest>{
                                 {"GENRE_41", SpineOverlayUsage::Primary, 100, 0, 0, TargetDisplayMode::GlyphOnly,
                                  TargetNumeralStyle::Arabic, false},
                                 {"RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, 90, i + 1, 9,
                                  TargetDisplayMode::GlyphPlusOrdinal, TargetNumeralStyle::RomanUpper, true}});
    }
    // Differs from the goal by three swaps: 0 with 1, 3 with 4, and 6 with 8. Book 2, locked
    // below, and slot 5, blocked below, already match the goal, so neither has to move.
    std::vector<int32_t> start{1, 0, 2, 4, 3, 5, 8, 7, 6};
    std::vector<bool> locked(9, false);
    locked[2] = true;
    std::vector<bool> blocked(9, false);
    blocked[5] = true;
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = -42,
        .dimensions = shape,
        .primaryRule = RuleId::Genre,
        .secondaryRule = RuleId::TargetOrder,
        .timeSeconds = 90,
        .libraryId = "LIBRARY_TIER03",
        .catalog = catalog,
        .startLayout = start,
        .goalLayout = goal,
        .visuals = visuals,
        .disorder = LevelDisorderSnapshot(6, 3, 1, 0.25f, 0.125f),
        .qolSettings = LevelQolSettings(true, 3, -1),
        .estimatedMinSwaps = 4.5f,
        .lockedBooks = locked,
        .blockedSlots = blocked,
        .logicalBandsPerShelf = 2,
    });
}

} // namespace

TEST(LevelBlobStatic, EmptyRecordIs109GoldenBytes)
{
    const std::vector<uint8_t> bytes = Encode(LevelBlobStatic{});
    // The 109 bytes are 16 for the magic and three ints, 4 for the library id count, 12 for the
    // shape, 4 for the columns count, 4 for the bands, 45 for the remaining scalars, and 24 for
    // six empty array counts.
    std::vector<uint8_t> expected(109, 0);
    const uint8_t magic[] = {0x42, 0x58, 0x4C, 0x51};
    std::memcpy(expected.data(), magic, 4);
    expected[4] = 1;  // Version
    expected[36] = 1; // LogicalBandsPerShelf, after the three shape ints and the empty columns array
    EXPECT_EQ(bytes, expected);

    const LevelBlobStatic back = Decode(bytes);
    EXPECT_EQ(back.Version, 1);
    EXPECT_EQ(back.LogicalBandsPerShelf, 1);
    try
    {
        // Decoding accepted zero shelves; the refusal comes from the conversion, and the parameter
        // name shows which check fired.
        back.ToRuntimeConfig();
        FAIL() << "a record of 0 shelves must not make a level";
    }
    catch (const Engine::Core::ArgumentOutOfRangeError& e)
    {
        EXPECT_EQ(e.ParamName(), "shelves");
    }
}

TEST(LevelBlobStatic, PrefixIsGoldenBytes)
{
    LevelBlobStatic blob;
    blob.LevelNumber = 3;
    blob.Seed = 1000;
    blob.LibraryId = "LIB";
    const std::vector<uint8_t> bytes = Encode(blob);
    // Golden bytes for the magic, version 1, level 3, seed 1000 (0x3E8, so E8 03 00 00), then the
    // id as a count of 3 followed by its three characters: 16 + 4 + 3 = 23 bytes.
    const std::vector<uint8_t> prefix{0x42, 0x58, 0x4C, 0x51, 0x01, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,
                                      0xE8, 0x03, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x4C, 0x49, 0x42};
    ASSERT_GE(bytes.size(), prefix.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 23), prefix);
}

TEST(LevelBlobStatic, FullConfigsRoundTrip)
{
    LevelGenProfile profile;
    profile.shelves = 4;
    profile.rowsPerShelf = 2;
    profile.secondaryRule = RuleId::TargetOrder;
    profile.lockedBooksPercent = 0.2f;
    profile.blockedSlotsPercent = 0.15f;
    profile.smartSwapEnabled = true;
    profile.hintLimit = 2;
    profile.undoLimit = 5;
    // The generated level covers what the generator produces with locks and blocked slots switched
    // on; the hand-made one adds columns that differ by shelf. The order matters, since configs[1]
    // is used by index after the loop.
    const std::vector<std::shared_ptr<const LevelRuntimeConfig>> configs{LevelGenerator::Generate(31, &profile),
                                                                         VariableColumnsConfig()};
    for (const auto& config : configs)
    {
        const LevelBlobStatic blob = LevelBlobStatic::FromRuntimeConfig(config.get(), 12, 1);
        const std::vector<uint8_t> bytes = Encode(blob);
        // Offsets 4 and 8 hold version and level number. The factory takes them the other way
        // round, level 12 first and then version 1, so these two checks catch swapped arguments.
        EXPECT_EQ(GetInt32(bytes, 4), 1);
        EXPECT_EQ(GetInt32(bytes, 8), 12);
        const LevelBlobStatic back = Decode(bytes);
        EXPECT_EQ(back.LevelNumber, 12);
        EXPECT_EQ(back.ColumnsPerShelf, blob.ColumnsPerShelf);
        ExpectSameConfig(*back.ToRuntimeConfig(), *config);
        // Writing the read record again gives the same bytes.
        EXPECT_EQ(Encode(back), bytes);
    }
    EXPECT_TRUE(LevelBlobStatic::FromRuntimeConfig(configs[1].get(), 1, 1).ColumnsPerShelf ==
                (std::vector<int32_t>{2, 3, 4}));
}

TEST(LevelBlobStatic, VersionIsCarriedButNotInterpreted)
{
    // The temporary config lives until the end of this statement, long enough for the call that
    // takes its raw pointer.
    LevelBlobStatic blob = LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 7);
    const LevelBlobStatic back = Decode(Encode(blob));
    EXPECT_EQ(back.Version, 7);
    ExpectSameConfig(*back.ToRuntimeConfig(), *VariableColumnsConfig());
}

TEST(LevelBlobStatic, LibraryIdIsUtf8WithByteCount)
{
    LevelBlobStatic blob;
    blob.LibraryId = "\xC3\x9C"; // U+00DC
    const std::vector<uint8_t> bytes = Encode(blob);
    // One character but two bytes, so a count of characters would give 1 here and leave the second
    // byte to be read as part of the shape.
    EXPECT_EQ(GetInt32(bytes, 16), 2);
    EXPECT_EQ(Decode(bytes).LibraryId, "\xC3\x9C");

    // Bytes that are not UTF-8 read as the replacement character.
    LevelBlobStatic broken;
    broken.LibraryId = std::string("A\xFF", 2);
    EXPECT_EQ(Decode(Encode(broken)).LibraryId, "A\xEF\xBF\xBD");
}

TEST(LevelBlobStatic, BadMagicIsRefusedBeforeAnythingElse)
{
    std::vector<uint8_t> bytes = Encode(LevelBlobStatic{});
    // Alters the last of the four magic bytes, so a check that compared fewer than four would let
    // this record through.
    bytes[3] = 0x52;
    try
    {
        Decode(bytes);
        FAIL() << "expected an error";
    }
    catch (const Engine::Core::InvalidDataError& e)
    {
        EXPECT_STREQ(e.what(), "Invalid QLX blob header.");
    }
    // Eleven bytes are fewer than the 16 of the magic and first three ints. Reading those ints
    // before checking the magic would raise EndOfStreamError instead of this error.
    EXPECT_THROW(Decode(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}),
                 Engine::Core::InvalidDataError);
}

TEST(LevelBlobStatic, ShortDataFailsWithEndOfData)
{
    const std::vector<uint8_t> full = Encode(LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 1));
    // The cuts fall inside the magic (0 and 3), the level number (10), the library id text (22)
    // and the last per-shelf column (60, as those three ints fill bytes 50 to 61), then further on
    // and one byte short of the end.
    for (size_t length : {size_t{0}, size_t{3}, size_t{10}, size_t{22}, size_t{60}, full.size() / 2, full.size() - 1})
    {
        const std::vector<uint8_t> cut(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(length));
        EXPECT_THROW(Decode(cut), Engine::Core::EndOfStreamError) << "length " << length;
    }
    // Trailing bytes after the last array are ignored.
    std::vector<uint8_t> longer = full;
    longer.push_back(0x99);
    EXPECT_NO_THROW(Decode(longer));
}

TEST(LevelBlobStatic, NegativeCountsReadAsEmpty)
{
    LevelBlobStatic blob = LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 1);
    std::vector<uint8_t> bytes = Encode(blob);
    // ColumnsPerShelf count sits after magic, 3 ints, "LIBRARY_TIER03" (4 + 14) and 3 shape ints.
    const size_t columnsOffset = 16 + 4 + 14 + 12;
    // Guards the computed offset of 46: if the layout shifts, the test stops here instead of
    // overwriting some other field.
    ASSERT_EQ(GetInt32(bytes, columnsOffset), 3);
    PutInt32(bytes, columnsOffset, -5);
    // A negative count has no entries behind it, so the 12 bytes of the three old columns must go.
    // Left in place, they would be read as the fields that follow.
    bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(columnsOffset + 4),
                bytes.begin() + static_cast<std::ptrdiff_t>(columnsOffset + 16));
    const LevelBlobStatic back = Decode(bytes);
    EXPECT_TRUE(back.ColumnsPerShelf.empty());
    EXPECT_EQ(back.Shelves, 3);

    // A negative library id count reads as the empty string and consumes nothing.
    LevelBlobStatic plain;
    std::vector<uint8_t> plainBytes = Encode(plain);
    // The plain record has no text after this count, so nothing needs erasing.
    PutInt32(plainBytes, 16, -1);
    EXPECT_EQ(Decode(plainBytes).LibraryId, "");
}

TEST(LevelBlobStatic, HugeCountsFailWithoutAllocating)
{
    struct Case
    {
        const char* name;
        // Takes the bytes so that an offset can also be counted back from the end of the record.
        std::function<size_t(const std::vector<uint8_t>&)> offset;
    };
    // Offsets in the empty record: library id 16, columns 32, catalog 89, visuals 93, layouts and locks after.
    const Case cases[] = {
        {"library id", [](const auto&) { return size_t{16}; }},
        {"columns per shelf", [](const auto&) { return size_t{32}; }},
        {"catalog", [](const auto&) { return size_t{89}; }},
        {"visuals", [](const auto&) { return size_t{93}; }},
        {"start layout", [](const auto&) { return size_t{97}; }},
        {"goal layout", [](const auto&) { return size_t{101}; }},
        {"locked books", [](const auto&) { return size_t{105}; }},
        {"blocked slots", [](const auto& b) { return b.size() - 4; }},
    };
    const std::vector<uint8_t> empty = Encode(LevelBlobStatic{});
    for (const Case& c : cases)
    {
        // INT32_MAX and 2^28 would need huge buffers if the count were believed. 1000 could be
        // allocated with ease but still exceeds the 89 bytes left after the earliest count, at
        // offset 16, so it must fail as well.
        for (int32_t count : {INT32_MAX, 1 << 28, 1000})
        {
            std::vector<uint8_t> bytes = empty;
            PutInt32(bytes, c.offset(bytes), count);
            EXPECT_THROW(Decode(bytes), Engine::Core::EndOfStreamError) << c.name << " " << count;
        }
    }
}

TEST(LevelBlobStatic, OneByteEnumsKeepTheirLowByte)
{
    LevelBlobStatic blob = LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 1);
    // Cuts the record down to one book and one overlay. The layouts keep nine entries, so this
    // record is only read back here and not turned into a level.
    blob.Catalog.resize(1);
    blob.Visuals.assign(1,
                        BookVisualDescriptor("", {{"X", SpineOverlayUsage::Primary, 1, 0, 0,
                                                   TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false}}));
    std::vector<uint8_t> bytes = Encode(blob);
    // Locate the overlay's usage by writing the same record with another usage.
    LevelBlobStatic other = blob;
    other.Visuals.assign(1,
                         BookVisualDescriptor("", {{"X", SpineOverlayUsage::Decoy, 1, 0, 0,
                                                    TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic, false}}));
    const std::vector<uint8_t> otherBytes = Encode(other);
    // Equal lengths mean that the two records differ in value and not in position, so the first
    // differing byte belongs to the usage. The search below relies on there being such a
    // difference.
    ASSERT_EQ(bytes.size(), otherBytes.size());
    size_t usageOffset = 0;
    while (bytes[usageOffset] == otherBytes[usageOffset])
        ++usageOffset;
    ASSERT_EQ(GetInt32(bytes, usageOffset), 1);
    // 260 is 0x104, so its low byte is 4, the value of TargetOrder. The higher byte must be
    // dropped when the enum is read.
    PutInt32(bytes, usageOffset, 260);
    // The usage and the five 4-byte fields after it take 24 bytes, which puts the flag at this
    // distance.
    bytes[usageOffset + 24] = 7; // ShowNextOrdinal: any non-zero byte is true
    const LevelBlobStatic back = Decode(bytes);
    ASSERT_EQ(back.Visuals.size(), 1u);
    ASSERT_EQ(back.Visuals[0].Overlays().size(), 1u);
    EXPECT_EQ(back.Visuals[0].Overlays()[0].Usage, SpineOverlayUsage::TargetOrder);
    EXPECT_TRUE(back.Visuals[0].Overlays()[0].ShowNextOrdinal);
}

TEST(LevelBlobStatic, MissingArgumentsAreNullArgumentErrors)
{
    MemoryStream stream;
    LevelBlobStatic blob;
    // Returns the name of the parameter that was reported as null, or "no error" when the call
    // went through. Other exception types are not caught and fail the test.
    const auto param = [](const std::function<void()>& call)
    {
        try
        {
            call();
        }
        catch (const Engine::Core::ArgumentNullError& e)
        {
            return e.ParamName();
        }
        // Both returns must have the same type for the lambda's return type to be deduced, hence
        // the explicit std::string.
        return std::string("no error");
    };
    EXPECT_EQ(param([&] { LevelBlobStatic::WriteToStream(nullptr, &stream); }), "blob");
    EXPECT_EQ(param([&] { LevelBlobStatic::WriteToStream(&blob, nullptr); }), "stream");
    EXPECT_EQ(param([&] { LevelBlobStatic::ReadFromStream(nullptr); }), "stream");
    EXPECT_EQ(param([&] { LevelBlobStatic::FromRuntimeConfig(nullptr, 1, 1); }), "config");
    // The first call was given a valid stream, so this shows that the null blob is noticed before
    // even the magic is written.
    EXPECT_TRUE(stream.ToArray().empty());
}

TEST(LevelBlobStatic, UnplayableRecordsAreRefusedNamingTheField)
{
    struct Case
    {
        const char* field;
        std::function<void(LevelBlobStatic&)> damage;
    };
    // Each case damages one field of a good record. The text is the start of the expected message,
    // so where a value follows the field name it is part of the check too.
    const Case cases[] = {
        {"Catalog entry 4", [](LevelBlobStatic& b) { b.Catalog[4].Id = 7; }},
        {"PrimaryRule 99", [](LevelBlobStatic& b) { b.PrimaryRule = static_cast<RuleId>(99); }},
        {"PrimaryRule -1", [](LevelBlobStatic& b) { b.PrimaryRule = static_cast<RuleId>(-1); }},
        {"PrimaryRule Volumes", [](LevelBlobStatic& b) { b.PrimaryRule = RuleId::Volumes; }},
        {"SecondaryRule ColorPalette", [](LevelBlobStatic& b) { b.SecondaryRule = RuleId::ColorPalette; }},
        {"SecondaryRule 9", [](LevelBlobStatic& b) { b.SecondaryRule = static_cast<RuleId>(9); }},
        {"TimeSeconds -5", [](LevelBlobStatic& b) { b.TimeSeconds = -5; }},
        {"EstimatedMinSwaps", [](LevelBlobStatic& b) { b.EstimatedMinSwaps = std::nanf(""); }},
        {"EstimatedMinSwaps", [](LevelBlobStatic& b) { b.EstimatedMinSwaps = -1.0f; }},
        {"Disorder.LockedBooksPercentage",
         [](LevelBlobStatic& b) { b.Disorder.LockedBooksPercentage = std::numeric_limits<float>::infinity(); }},
        {"Disorder.LockedSlotsPercentage",
         [](LevelBlobStatic& b) { b.Disorder.LockedSlotsPercentage = std::nanf(""); }},
        {"LockedBooks", [](LevelBlobStatic& b) { b.LockedBooks.assign(b.LockedBooks.size(), true); }},
        {"BlockedSlots", [](LevelBlobStatic& b) { b.BlockedSlots.assign(b.BlockedSlots.size(), true); }},
    };
    const LevelBlobStatic good = LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 1);
    // The undamaged record must convert, or the refusals below would prove nothing about the
    // single field each case changes.
    ASSERT_NO_THROW(good.ToRuntimeConfig());
    for (const Case& c : cases)
    {
        LevelBlobStatic bad = good;
        c.damage(bad);
        // Through the file, as a shared level arrives.
        const LevelBlobStatic read = LevelBlobStatic::ReadFile(Encode(bad));
        try
        {
            read.ToRuntimeConfig();
            ADD_FAILURE() << c.field << ": accepted";
        }
        catch (const Engine::Core::InvalidDataError& e)
        {
            // Searching backwards from position 0 matches only at the start, so the message must
            // begin with the field name and not merely contain it.
            EXPECT_EQ(e.Message().rfind(c.field, 0), 0u) << e.Message();
        }
    }
    // None in either place is a level without that rule, and a time of 0 one without a countdown.
    LevelBlobStatic plain = good;
    plain.PrimaryRule = RuleId::None;
    plain.SecondaryRule = RuleId::None;
    plain.TimeSeconds = 0;
    EXPECT_NO_THROW(plain.ToRuntimeConfig());
}

TEST(LevelBlobStatic, WholeFileReadsSayWhatIsWrong)
{
    const std::vector<uint8_t> full = Encode(LevelBlobStatic::FromRuntimeConfig(VariableColumnsConfig().get(), 1, 1));
    EXPECT_NO_THROW(LevelBlobStatic::ReadFile(full).ToRuntimeConfig());

    // Gives the message of the error, or a marker when the bytes are accepted, so one string
    // comparison covers both outcomes.
    auto messageOf = [](const std::vector<uint8_t>& bytes)
    {
        try
        {
            LevelBlobStatic::ReadFile(bytes);
        }
        catch (const Engine::Core::Error& e)
        {
            return e.Message();
        }
        return std::string("<accepted>");
    };
    EXPECT_EQ(messageOf({}), "The level file is empty.");
    EXPECT_EQ(messageOf({0x42, 0x58}),
              "Unable to read beyond the end of the stream: the level file ends inside the header.");
    // The id text starts at byte 20, so a cut at 22 leaves 2 of its 14 bytes. The count itself is
    // complete, which makes this a claim that is too large.
    EXPECT_EQ(messageOf(std::vector<uint8_t>(full.begin(), full.begin() + 22)),
              "Unable to read beyond the end of the stream: LibraryId claims 14 items but only 2 bytes are left.");
    // Here the cut falls within the 4-byte count at 16 to 19, so there is no claim to report and
    // the message names just the field.
    EXPECT_EQ(messageOf(std::vector<uint8_t>(full.begin(), full.begin() + 18)),
              "Unable to read beyond the end of the stream: the level file ends inside LibraryId.");
    // The id ends at byte 34 and the shelf count at 38, so byte 40 is in the middle of the next
    // int.
    EXPECT_EQ(messageOf(std::vector<uint8_t>(full.begin(), full.begin() + 40)),
              "Unable to read beyond the end of the stream: the level file ends inside RowsPerShelf.");
    EXPECT_EQ(messageOf(std::vector<uint8_t>(full.begin(), full.end() - 1)),
              "Unable to read beyond the end of the stream: BlockedSlots claims 9 items but only 8 bytes are left.");

    std::vector<uint8_t> longer = full;
    longer.insert(longer.end(), {0x99, 0x98});
    EXPECT_EQ(messageOf(longer), "The level file has 2 bytes after its last field (BlockedSlots).");

    std::vector<uint8_t> inflated = Encode(LevelBlobStatic{});
    // The catalog count is the first of six 4-byte counts that end the empty record: 109 - 24 =
    // 85. Once it is read, 109 - 89 = 20 bytes remain.
    PutInt32(inflated, 85, 1000);
    EXPECT_EQ(messageOf(inflated), "Unable to read beyond the end of the stream: Catalog claims 1000 items but only "
                                   "20 bytes are left.");
}

TEST(LevelBlobStatic, SlotCountsBeyondAnyIndexAreRefusedBeforeTheLevelIsBuilt)
{
    // A 189-byte file whose shape multiplies to 2^64: the product once wrapped to a board of a few slots.
    LevelBlobStatic blob;
    // The three sizes are 2^22, 2^21 and 2^21. Each fits an int32, but the exponents add up to 64,
    // so the product is 0 in 64-bit arithmetic. A bounds check has to come before the
    // multiplication or be made part of it.
    blob.Shelves = 4194304;
    blob.RowsPerShelf = 2097152;
    blob.Columns = 2097152;
    blob.Catalog.resize(1);
    blob.Visuals.resize(1);
    blob.StartLayout = {0};
    blob.GoalLayout = {0};
    blob.LockedBooks = {false};
    blob.BlockedSlots = {false};
    const std::vector<uint8_t> bytes = Encode(blob);
    EXPECT_EQ(bytes.size(), 189u);
    EXPECT_THROW(LevelBlobStatic::ReadFile(bytes).ToRuntimeConfig(), Engine::Core::ArgumentOutOfRangeError);
}
