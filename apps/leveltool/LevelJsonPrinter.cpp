/*
 * Turns a level record into JSON text by building a tree of values and printing it once at the
 * end. ToJson sets the fields one after another and passes lists through ArrayOf, with BookJson
 * and VisualJson as converters for nested records. Values are written as stored: nothing is
 * checked, and enums appear as numbers.
 */
#include "apps/leveltool/LevelJsonPrinter.h"

#include "platform/io/JsonValue.h"

namespace QLX::LevelTool
{

namespace
{

using Engine::IO::JsonValue;
using Runtime::BookMeta;
using Runtime::BookOverlayRequest;
using Runtime::BookVisualDescriptor;

// The explicit cast is needed for scoped enums, which do not convert to an integer by themselves.
template <class E> int32_t AsInt(E value)
{
    return static_cast<int32_t>(value);
}

// Keeps the order of the vector, and an empty vector gives an array without elements. The
// converter may be a function such as BookJson or a lambda.
template <class T, class F> JsonValue ArrayOf(const std::vector<T>& values, F convert)
{
    JsonValue array = JsonValue::MakeArray();
    for (const T& value : values)
        array.Add(convert(value));
    return array;
}

// Each key repeats the name of its member, so a value in the output can be traced straight back to
// its field.
JsonValue BookJson(const BookMeta& b)
{
    JsonValue o = JsonValue::MakeObject();
    o.Set("Id", b.Id);
    o.Set("GroupMask", AsInt(b.GroupMask));
    o.Set("ColorIndex", b.ColorIndex);
    o.Set("LanguageId", b.LanguageId);
    o.Set("LanguageIcon", b.LanguageIcon);
    o.Set("GenreId", b.GenreId);
    o.Set("GenreIcon", b.GenreIcon);
    o.Set("TargetId", b.TargetId);
    o.Set("TargetIcon", b.TargetIcon);
    o.Set("TargetOrdinal", b.TargetOrdinal);
    o.Set("TargetOrdinalCount", b.TargetOrdinalCount);
    o.Set("TargetDisplayMode", AsInt(b.TargetDisplayMode));
    o.Set("TargetNumeralStyle", AsInt(b.TargetNumeralStyle));
    o.Set("VolumeIndex", b.VolumeIndex);
    o.Set("HeightBin", b.HeightBin);
    o.Set("LetterIndex", b.LetterIndex);
    return o;
}

JsonValue OverlayJson(const BookOverlayRequest& r)
{
    JsonValue o = JsonValue::MakeObject();
    o.Set("OverlayId", r.OverlayId);
    o.Set("Usage", AsInt(r.Usage));
    o.Set("Priority", r.Priority);
    o.Set("Ordinal", r.Ordinal);
    o.Set("OrdinalCount", r.OrdinalCount);
    o.Set("DisplayMode", AsInt(r.DisplayMode));
    o.Set("NumeralStyle", AsInt(r.NumeralStyle));
    o.Set("ShowNextOrdinal", r.ShowNextOrdinal);
    return o;
}

JsonValue VisualJson(const BookVisualDescriptor& v)
{
    JsonValue o = JsonValue::MakeObject();
    o.Set("BookPrefabId", v.BookPrefabId());
    JsonValue overlays = JsonValue::MakeArray();
    for (const BookOverlayRequest& r : v.Overlays())
        overlays.Add(OverlayJson(r));
    // The array is moved into its parent, so it must be complete by now; ToJson fills its nested
    // objects and flag arrays before moving them for the same reason.
    o.Set("Overlays", std::move(overlays));
    return o;
}

} // namespace

std::string LevelJsonPrinter::ToJson(const Runtime::LevelBlobStatic& b)
{
    // A generic lambda, so one converter serves the column counts and both layouts whatever
    // element type each vector holds.
    const auto same = [](auto v) { return JsonValue(v); };
    const auto flag = [](bool v) { return JsonValue(v); };
    JsonValue o = JsonValue::MakeObject();
    o.Set("Version", b.Version);
    o.Set("LevelNumber", b.LevelNumber);
    o.Set("Seed", b.Seed);
    o.Set("LibraryId", b.LibraryId);
    o.Set("Shelves", b.Shelves);
    o.Set("RowsPerShelf", b.RowsPerShelf);
    o.Set("Columns", b.Columns);
    o.Set("ColumnsPerShelf", ArrayOf(b.ColumnsPerShelf, same));
    o.Set("LogicalBandsPerShelf", b.LogicalBandsPerShelf);
    o.Set("PrimaryRule", AsInt(b.PrimaryRule));
    o.Set("SecondaryRule", AsInt(b.SecondaryRule));
    o.Set("TimeSeconds", b.TimeSeconds);
    JsonValue disorder = JsonValue::MakeObject();
    disorder.Set("Misplacements", b.Disorder.Misplacements);
    disorder.Set("Cycles", b.Disorder.Cycles);
    disorder.Set("Decoys", b.Disorder.Decoys);
    disorder.Set("LockedBooksPercentage", b.Disorder.LockedBooksPercentage);
    disorder.Set("LockedSlotsPercentage", b.Disorder.LockedSlotsPercentage);
    o.Set("Disorder", std::move(disorder));
    JsonValue qol = JsonValue::MakeObject();
    qol.Set("SmartSwapEnabled", b.QoL.SmartSwapEnabled);
    qol.Set("HintLimit", b.QoL.HintLimit);
    qol.Set("UndoLimit", b.QoL.UndoLimit);
    o.Set("QoL", std::move(qol));
    o.Set("EstimatedMinSwaps", b.EstimatedMinSwaps);
    o.Set("Catalog", ArrayOf(b.Catalog, BookJson));
    o.Set("Visuals", ArrayOf(b.Visuals, VisualJson));
    o.Set("StartLayout", ArrayOf(b.StartLayout, same));
    o.Set("GoalLayout", ArrayOf(b.GoalLayout, same));
    JsonValue locked = JsonValue::MakeArray();
    // Taking v as a plain bool also works for the packed elements of a std::vector<bool>, which
    // are proxy objects and not real references, and makes the output true or false.
    for (bool v : b.LockedBooks)
        locked.Add(flag(v));
    o.Set("LockedBooks", std::move(locked));
    JsonValue blocked = JsonValue::MakeArray();
    for (bool v : b.BlockedSlots)
        blocked.Add(flag(v));
    o.Set("BlockedSlots", std::move(blocked));
    return o.ToString();
}

} // namespace QLX::LevelTool
