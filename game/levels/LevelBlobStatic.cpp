/*
 * Encodes a level as a flat binary record and turns such a record back into a runtime config. The
 * fields carry no tags or offsets, so WriteToStream and ReadFromStream must list them in the same
 * order with the same widths. Loading goes from ReadFile through ReadFromStream to
 * ToRuntimeConfig. Reading checks the header, the list counts and the length of the data, while
 * the meaning of the values is judged only on conversion, by CheckPlayable and then by the board
 * types. A per-thread field name, set during reading, lets errors say where the data ran out.
 */
#include "game/levels/LevelBlobStatic.h"

#include "game/board/LevelRuntimeConfig.h"
#include "platform/core/Errors.h"
#include "platform/core/Strings.h"
#include "platform/io/BinaryReader.h"
#include "platform/io/BinaryWriter.h"
#include "platform/io/MemoryStream.h"
#include "platform/io/Stream.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

namespace QLX::Runtime
{

namespace
{

using Engine::IO::BinaryReader;
using Engine::IO::BinaryWriter;

// Smallest encoded sizes, used to bound counts read from a file by the bytes that are left.
constexpr int64_t kBookRecordBytes = 62;
// Four bytes for the length of the prefab id plus four for the overlay count, with both empty.
constexpr int64_t kMinVisualRecordBytes = 8;
// An overlay with an empty id takes seven four-byte values (the id's length, three enumerations
// and three integers) and one bool byte: 7 * 4 + 1 = 29. A field added to WriteOverlay has to be
// added here too, or the bound on the count becomes too loose.
constexpr int64_t kMinOverlayRecordBytes = 29;

// The field being read, so that a short or inflated file is reported by the field where it went wrong.
thread_local const char* tField = "";

// A count of 0 or less reads as empty; a count the remaining bytes cannot hold fails before any allocation.
size_t ReadCount(BinaryReader& reader, int64_t minElementBytes)
{
    const int32_t count = reader.ReadInt32();
    if (count <= 0)
        return 0;
    // With 100 bytes left and 62-byte books, 100 / 62 is 1, so a claim of one book passes and a
    // claim of two fails. For records of varying length this is only a lower bound, and reading
    // the elements can still run out of data.
    if (static_cast<int64_t>(count) > reader.Remaining() / minElementBytes)
        throw Engine::Core::EndOfStreamError("Unable to read beyond the end of the stream: " + std::string(tField) +
                                             " claims " + std::to_string(count) + " items but only " +
                                             std::to_string(reader.Remaining()) + " bytes are left.");
    return static_cast<size_t>(count);
}

void WriteString(BinaryWriter& writer, const std::string& text)
{
    // The prefix counts bytes, not characters: a two-byte UTF-8 letter is written with length 2.
    // ReadString relies on this when it bounds the count with one byte per element.
    writer.WriteInt32(static_cast<int32_t>(text.size()));
    writer.WriteBytes(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

std::string ReadString(BinaryReader& reader)
{
    const size_t count = ReadCount(reader, 1);
    if (count == 0)
        return {};
    return Engine::Core::Strings::FromUtf8Bytes(reader.ReadBytes(static_cast<int64_t>(count)));
}

void WriteIntArray(BinaryWriter& writer, const std::vector<int32_t>& values)
{
    writer.WriteInt32(static_cast<int32_t>(values.size()));
    for (int32_t value : values)
        writer.WriteInt32(value);
}

std::vector<int32_t> ReadIntArray(BinaryReader& reader)
{
    std::vector<int32_t> values(ReadCount(reader, 4));
    for (int32_t& value : values)
        value = reader.ReadInt32();
    return values;
}

void WriteBoolArray(BinaryWriter& writer, const std::vector<bool>& values)
{
    writer.WriteInt32(static_cast<int32_t>(values.size()));
    for (bool value : values)
        writer.WriteBool(value);
}

std::vector<bool> ReadBoolArray(BinaryReader& reader)
{
    std::vector<bool> values(ReadCount(reader, 1));
    // std::vector<bool> hands out proxy objects instead of bool references, so this loop assigns
    // by index, unlike the one in ReadIntArray.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = reader.ReadBool();
    return values;
}

// The one-byte enumerations travel as int32 and come back as their low byte.
template <class E> void WriteByteEnum(BinaryWriter& writer, E value)
{
    // Going through uint8_t first keeps the stored number within 0 to 255, so no sign extension
    // reaches the upper three bytes.
    writer.WriteInt32(static_cast<int32_t>(static_cast<uint8_t>(value)));
}

template <class E> E ReadByteEnum(BinaryReader& reader)
{
    // The upper three bytes are dropped without an error: a stored 258 comes back as 2.
    return static_cast<E>(static_cast<uint8_t>(static_cast<uint32_t>(reader.ReadInt32()) & 0xFFu));
}

// Fifteen four-byte values and the two-byte group mask give a fixed size of 15 * 4 + 2 = 62 bytes,
// the figure in kBookRecordBytes. A change to the fields here needs the same change in ReadBook
// and in that constant.
void WriteBook(BinaryWriter& writer, const BookMeta& book)
{
    writer.WriteInt32(book.Id);
    writer.WriteUInt16(static_cast<uint16_t>(book.GroupMask));
    writer.WriteInt32(book.ColorIndex);
    writer.WriteInt32(book.LanguageId);
    writer.WriteInt32(book.LanguageIcon);
    writer.WriteInt32(book.GenreId);
    writer.WriteInt32(book.GenreIcon);
    writer.WriteInt32(book.TargetId);
    writer.WriteInt32(book.TargetIcon);
    writer.WriteInt32(book.TargetOrdinal);
    writer.WriteInt32(book.TargetOrdinalCount);
    WriteByteEnum(writer, book.TargetDisplayMode);
    WriteByteEnum(writer, book.TargetNumeralStyle);
    writer.WriteInt32(book.VolumeIndex);
    writer.WriteInt32(book.HeightBin);
    writer.WriteInt32(book.LetterIndex);
}

BookMeta ReadBook(BinaryReader& reader)
{
    BookMeta book;
    book.Id = reader.ReadInt32();
    book.GroupMask = static_cast<BookGroupMask>(reader.ReadUInt16());
    book.ColorIndex = reader.ReadInt32();
    book.LanguageId = reader.ReadInt32();
    book.LanguageIcon = reader.ReadInt32();
    book.GenreId = reader.ReadInt32();
    book.GenreIcon = reader.ReadInt32();
    book.TargetId = reader.ReadInt32();
    book.TargetIcon = reader.ReadInt32();
    book.TargetOrdinal = reader.ReadInt32();
    book.TargetOrdinalCount = reader.ReadInt32();
    book.TargetDisplayMode = ReadByteEnum<TargetDisplayMode>(reader);
    book.TargetNumeralStyle = ReadByteEnum<TargetNumeralStyle>(reader);
    book.VolumeIndex = reader.ReadInt32();
    book.HeightBin = reader.ReadInt32();
    book.LetterIndex = reader.ReadInt32();
    return book;
}

void WriteOverlay(BinaryWriter& writer, const BookOverlayRequest& overlay)
{
    WriteString(writer, overlay.OverlayId);
    WriteByteEnum(writer, overlay.Usage);
    writer.WriteInt32(overlay.Priority);
    writer.WriteInt32(overlay.Ordinal);
    writer.WriteInt32(overlay.OrdinalCount);
    WriteByteEnum(writer, overlay.DisplayMode);
    WriteByteEnum(writer, overlay.NumeralStyle);
    writer.WriteBool(overlay.ShowNextOrdinal);
}

// Mirrors WriteOverlay field by field. The id comes first and has a varying length, so the
// position of the fields after it depends on reading it correctly.
BookOverlayRequest ReadOverlay(BinaryReader& reader)
{
    BookOverlayRequest overlay;
    overlay.OverlayId = ReadString(reader);
    overlay.Usage = ReadByteEnum<SpineOverlayUsage>(reader);
    overlay.Priority = reader.ReadInt32();
    overlay.Ordinal = reader.ReadInt32();
    overlay.OrdinalCount = reader.ReadInt32();
    overlay.DisplayMode = ReadByteEnum<TargetDisplayMode>(reader);
    overlay.NumeralStyle = ReadByteEnum<TargetNumeralStyle>(reader);
    overlay.ShowNextOrdinal = reader.ReadBool();
    return overlay;
}

void WriteVisual(BinaryWriter& writer, const BookVisualDescriptor& visual)
{
    WriteString(writer, visual.BookPrefabId());
    const std::span<const BookOverlayRequest> overlays = visual.Overlays();
    writer.WriteInt32(static_cast<int32_t>(overlays.size()));
    for (const BookOverlayRequest& overlay : overlays)
        WriteOverlay(writer, overlay);
}

BookVisualDescriptor ReadVisual(BinaryReader& reader)
{
    std::string prefabId = ReadString(reader);
    // The count is bounded by the smallest overlay, so longer ids can still exhaust the data;
    // ReadString then checks each id against the bytes that are left.
    std::vector<BookOverlayRequest> overlays(ReadCount(reader, kMinOverlayRecordBytes));
    for (BookOverlayRequest& overlay : overlays)
        overlay = ReadOverlay(reader);
    return BookVisualDescriptor(std::move(prefabId), std::move(overlays));
}

// Gives the content checks one exception type, distinct from the end-of-stream errors raised while
// reading.
[[noreturn]] void Refuse(const std::string& message)
{
    throw Engine::Core::InvalidDataError(message);
}

// Treats the values from None to TargetOrder as one unbroken range. A rule numbered after
// TargetOrder is refused until the upper bound is moved.
bool IsKnownRule(RuleId rule)
{
    return static_cast<int32_t>(rule) >= static_cast<int32_t>(RuleId::None) &&
           static_cast<int32_t>(rule) <= static_cast<int32_t>(RuleId::TargetOrder);
}

void CheckRule(RuleId rule, const char* field, uint32_t kindMask, const char* kind)
{
    // The range test comes first, so that the mask test and RuleIdName below see only values
    // within the known range.
    if (!IsKnownRule(rule))
        Refuse(std::string(field) + " " + std::to_string(static_cast<int32_t>(rule)) + " is not a known rule.");
    // None is accepted in either position. Otherwise the rule must belong to the kind its field
    // calls for, so an ordering rule is refused as PrimaryRule unless the grouping mask contains
    // it too.
    if (rule != RuleId::None && !IsRuleInMask(rule, kindMask))
        Refuse(std::string(field) + " " + RuleIdName(rule) + " is not " + kind + " rule.");
}

void CheckFigure(float value, const char* field)
{
    // NaN compares false with 0, so the sign test alone would let it pass; isfinite stops it along
    // with the infinities. Zero is accepted.
    if (!std::isfinite(value) || value < 0.0f)
        Refuse(std::string(field) + " must be a finite number of at least 0.");
}

// What the board model cannot see from sizes alone: the generator never writes any of these.
void CheckPlayable(const LevelBlobStatic& b)
{
    for (size_t i = 0; i < b.Catalog.size(); ++i)
    {
        // Ids must run 0, 1, 2 and so on without gaps or repeats: a catalog with ids 0, 2 is
        // refused at entry 1. An empty catalog passes this loop.
        if (b.Catalog[i].Id != static_cast<int32_t>(i))
            Refuse("Catalog entry " + std::to_string(i) + " has Id " + std::to_string(b.Catalog[i].Id) +
                   "; a book's Id must be its index.");
    }
    CheckRule(b.PrimaryRule, "PrimaryRule", kGroupingRuleMask, "a grouping");
    CheckRule(b.SecondaryRule, "SecondaryRule", kOrderingRuleMask, "an ordering");
    if (b.TimeSeconds < 0)
        Refuse("TimeSeconds " + std::to_string(b.TimeSeconds) + " is negative.");
    CheckFigure(b.EstimatedMinSwaps, "EstimatedMinSwaps");
    CheckFigure(b.Disorder.LockedBooksPercentage, "Disorder.LockedBooksPercentage");
    CheckFigure(b.Disorder.LockedSlotsPercentage, "Disorder.LockedSlotsPercentage");
    // The empty test is needed because a search for false in an empty list also returns end(),
    // which would make a level without any flags look fully locked. A single false entry is enough
    // to pass.
    auto all = [](const std::vector<bool>& flags)
    { return !flags.empty() && std::find(flags.begin(), flags.end(), false) == flags.end(); };
    if (all(b.LockedBooks))
        Refuse("LockedBooks locks every book, so no move is possible.");
    if (all(b.BlockedSlots))
        Refuse("BlockedSlots blocks every slot, so no move is possible.");
}

} // namespace

// Writes the record as it stands, without the checks of CheckPlayable, so a blob that can be saved
// may still be refused on conversion. Both null tests come before the first byte is written.
void LevelBlobStatic::WriteToStream(const LevelBlobStatic* blob, Engine::IO::Stream* stream)
{
    if (blob == nullptr)
        throw Engine::Core::ArgumentNullError("blob");
    if (stream == nullptr)
        throw Engine::Core::ArgumentNullError("stream");
    const LevelBlobStatic& b = *blob;
    BinaryWriter writer(*stream);
    writer.WriteUInt32(Magic);
    writer.WriteInt32(b.Version);
    writer.WriteInt32(b.LevelNumber);
    writer.WriteInt32(b.Seed);
    WriteString(writer, b.LibraryId);
    writer.WriteInt32(b.Shelves);
    writer.WriteInt32(b.RowsPerShelf);
    writer.WriteInt32(b.Columns);
    WriteIntArray(writer, b.ColumnsPerShelf);
    writer.WriteInt32(b.LogicalBandsPerShelf);
    writer.WriteInt32(static_cast<int32_t>(b.PrimaryRule));
    writer.WriteInt32(static_cast<int32_t>(b.SecondaryRule));
    writer.WriteInt32(b.TimeSeconds);
    writer.WriteInt32(b.Disorder.Misplacements);
    writer.WriteInt32(b.Disorder.Cycles);
    writer.WriteInt32(b.Disorder.Decoys);
    writer.WriteFloat(b.Disorder.LockedBooksPercentage);
    writer.WriteFloat(b.Disorder.LockedSlotsPercentage);
    writer.WriteBool(b.QoL.SmartSwapEnabled);
    writer.WriteInt32(b.QoL.HintLimit);
    writer.WriteInt32(b.QoL.UndoLimit);
    writer.WriteFloat(b.EstimatedMinSwaps);
    // Each list carries its own count, so the reader does not derive one list's length from
    // another's or from the board's dimensions.
    writer.WriteInt32(static_cast<int32_t>(b.Catalog.size()));
    for (const BookMeta& book : b.Catalog)
        WriteBook(writer, book);
    writer.WriteInt32(static_cast<int32_t>(b.Visuals.size()));
    for (const BookVisualDescriptor& visual : b.Visuals)
        WriteVisual(writer, visual);
    WriteIntArray(writer, b.StartLayout);
    WriteIntArray(writer, b.GoalLayout);
    WriteBoolArray(writer, b.LockedBooks);
    WriteBoolArray(writer, b.BlockedSlots);
    // Callers take the bytes straight from the stream, as TrySave does with ToArray(), so nothing
    // may remain in the writer at this point.
    writer.Flush();
}

// Decodes one record and stops after BlockedSlots, leaving the stream positioned there; ReadFile
// uses that position to find extra bytes. Dimensions, rules and layouts are taken over as stored.
LevelBlobStatic LevelBlobStatic::ReadFromStream(Engine::IO::Stream* stream)
{
    if (stream == nullptr)
        throw Engine::Core::ArgumentNullError("stream");
    BinaryReader reader(*stream);
    LevelBlobStatic b;
    // Only the pointer is kept, so the names must be string literals. Each call has to come before
    // the read it describes, or an error would blame the previous field. The variable is
    // thread-local, so loads on different threads do not overwrite each other's names.
    auto field = [](const char* name) { tField = name; };
    try
    {
        field("the header");
        // Testing the magic number first turns away a foreign file before any of its bytes are
        // taken for a length or a count.
        if (reader.ReadUInt32() != Magic)
            throw Engine::Core::InvalidDataError("Invalid QLX blob header.");
        field("Version");
        // The version is kept as data and does not select a layout: the fields below are read the
        // same way whatever its value.
        b.Version = reader.ReadInt32();
        field("LevelNumber");
        b.LevelNumber = reader.ReadInt32();
        field("Seed");
        b.Seed = reader.ReadInt32();
        field("LibraryId");
        b.LibraryId = ReadString(reader);
        field("Shelves");
        b.Shelves = reader.ReadInt32();
        field("RowsPerShelf");
        b.RowsPerShelf = reader.ReadInt32();
        field("Columns");
        b.Columns = reader.ReadInt32();
        field("ColumnsPerShelf");
        b.ColumnsPerShelf = ReadIntArray(reader);
        field("LogicalBandsPerShelf");
        b.LogicalBandsPerShelf = reader.ReadInt32();
        field("PrimaryRule");
        // The cast accepts any integer, so an unknown rule number survives reading and is refused
        // later by CheckRule.
        b.PrimaryRule = static_cast<RuleId>(reader.ReadInt32());
        field("SecondaryRule");
        b.SecondaryRule = static_cast<RuleId>(reader.ReadInt32());
        field("TimeSeconds");
        b.TimeSeconds = reader.ReadInt32();
        field("Disorder");
        b.Disorder.Misplacements = reader.ReadInt32();
        b.Disorder.Cycles = reader.ReadInt32();
        b.Disorder.Decoys = reader.ReadInt32();
        b.Disorder.LockedBooksPercentage = reader.ReadFloat();
        b.Disorder.LockedSlotsPercentage = reader.ReadFloat();
        field("QoL");
        b.QoL.SmartSwapEnabled = reader.ReadBool();
        b.QoL.HintLimit = reader.ReadInt32();
        b.QoL.UndoLimit = reader.ReadInt32();
        field("EstimatedMinSwaps");
        b.EstimatedMinSwaps = reader.ReadFloat();
        field("Catalog");
        // Sizing the list is left until ReadCount has compared the claimed count with the bytes
        // that are left.
        b.Catalog.resize(ReadCount(reader, kBookRecordBytes));
        for (BookMeta& book : b.Catalog)
            book = ReadBook(reader);
        field("Visuals");
        b.Visuals.resize(ReadCount(reader, kMinVisualRecordBytes));
        for (BookVisualDescriptor& visual : b.Visuals)
            visual = ReadVisual(reader);
        field("StartLayout");
        b.StartLayout = ReadIntArray(reader);
        field("GoalLayout");
        b.GoalLayout = ReadIntArray(reader);
        field("LockedBooks");
        b.LockedBooks = ReadBoolArray(reader);
        field("BlockedSlots");
        b.BlockedSlots = ReadBoolArray(reader);
    }
    catch (const Engine::Core::EndOfStreamError& e)
    {
        // The reader's own message says nothing about where; ReadCount's already does.
        if (e.Message() != Engine::Core::EndOfStreamError().Message())
            throw;
        // Replaces the general message with one that names the last field begun. A file cut in the
        // middle of a book is reported as ending inside Catalog.
        throw Engine::Core::EndOfStreamError(std::string("Unable to read beyond the end of the stream: the level "
                                                         "file ends inside ") +
                                             tField + ".");
    }
    return b;
}

LevelBlobStatic LevelBlobStatic::ReadFile(std::span<const uint8_t> bytes)
{
    // Without this test an empty file would be reported as ending inside the header.
    if (bytes.empty())
        throw Engine::Core::InvalidDataError("The level file is empty.");
    Engine::IO::MemoryStream stream(bytes);
    LevelBlobStatic blob = ReadFromStream(&stream);
    // A record that decodes without an error can still be shorter than the file. Leftover bytes
    // mean that the file does not match this layout, so even one extra byte makes the load fail.
    const int64_t left = stream.Length() - stream.Position();
    if (left > 0)
        throw Engine::Core::InvalidDataError("The level file has " + std::to_string(left) +
                                             " bytes after its last field (BlockedSlots).");
    return blob;
}

// Takes the values over one by one without judging them; ToRuntimeConfig is the way back. The
// level number and version come from the caller, because they are not read from the config.
LevelBlobStatic LevelBlobStatic::FromRuntimeConfig(const LevelRuntimeConfig* config, int32_t levelNumber,
                                                   int32_t version)
{
    if (config == nullptr)
        throw Engine::Core::ArgumentNullError("config");
    const LevelRuntimeConfig& c = *config;
    LevelBlobStatic b;
    b.Version = version;
    b.LevelNumber = levelNumber;
    b.Seed = c.Seed();
    b.TimeSeconds = c.TimeSeconds();
    b.PrimaryRule = c.PrimaryRule();
    b.SecondaryRule = c.SecondaryRule();
    b.LogicalBandsPerShelf = c.LogicalBandsPerShelf();
    b.Disorder = c.Disorder();
    b.QoL = c.QoL();
    b.EstimatedMinSwaps = c.EstimatedMinSwaps();
    b.LibraryId = c.LibraryId();
    b.Shelves = c.Dimensions().Shelves();
    b.RowsPerShelf = c.Dimensions().RowsPerShelf();
    b.Columns = c.Dimensions().Columns();
    // Widths per shelf are stored only for boards whose shelves differ. For the others the list
    // stays empty, which ToRuntimeConfig takes to mean that Columns holds for the whole board.
    if (c.Dimensions().HasVariableColumns())
    {
        const std::span<const int32_t> perShelf = c.Dimensions().ColumnsPerShelf();
        // Copies the values out of the span, so the blob does not depend on the config staying
        // alive.
        b.ColumnsPerShelf.assign(perShelf.begin(), perShelf.end());
    }
    b.Catalog = c.Catalog();
    b.Visuals = c.Visuals();
    b.StartLayout = c.StartLayout();
    b.GoalLayout = c.GoalLayout();
    b.LockedBooks = c.LockedBooks();
    b.BlockedSlots = c.BlockedSlots();
    return b;
}

std::shared_ptr<const LevelRuntimeConfig> LevelBlobStatic::ToRuntimeConfig() const
{
    // Runs before any board object is built, so a bad rule or a fully blocked board is reported
    // with the messages above.
    CheckPlayable(*this);
    std::optional<std::vector<int32_t>> perShelf;
    // An empty list must go on as "no value", not as a list of zero widths, since it stands for a
    // uniform board.
    if (!ColumnsPerShelf.empty())
        perShelf = ColumnsPerShelf;
    const BoardDimensions dimensions(Shelves, RowsPerShelf, Columns, perShelf);
    // Designated initializers must follow the order in which Params declares its members. The last
    // one raises a band count below 2 to 1, so 0 and -3 both give 1 while 2 and above pass
    // unchanged; the blob itself keeps the stored number.
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = Seed,
        .dimensions = dimensions,
        .primaryRule = PrimaryRule,
        .secondaryRule = SecondaryRule,
        .timeSeconds = TimeSeconds,
        .libraryId = LibraryId,
        .catalog = Catalog,
        .startLayout = StartLayout,
        .goalLayout = GoalLayout,
        .visuals = Visuals,
        .disorder = Disorder,
        .qolSettings = QoL,
        .estimatedMinSwaps = EstimatedMinSwaps,
        .lockedBooks = LockedBooks,
        .blockedSlots = BlockedSlots,
        .logicalBandsPerShelf = LogicalBandsPerShelf < 2 ? 1 : LogicalBandsPerShelf,
    });
}

} // namespace QLX::Runtime
