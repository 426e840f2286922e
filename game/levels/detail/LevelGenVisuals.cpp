/*
 * Turns each catalog book into a template id and at most three spine overlays. For one book the
 * overlays of the primary rule go in first, then those of the secondary rule, the ordinal badge
 * and last a letter. Each of them passes through TryAddOverlay, which settles duplicates and
 * overflow by priority. The volume and mosaic formatters return an empty id for negative input,
 * and TryAddOverlay drops such a request, so callers need no check of their own. Nothing is
 * carried from one book to the next.
 */
#include "game/levels/detail/LevelGenVisuals.h"

#include "game/board/BookFactory.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/core/Format.h"

namespace QLX::Runtime::detail
{

namespace
{

constexpr size_t kMaxOverlays = 3;
// 26 single letters plus 24 with a leading A, so the labels run from A to Z and then from AA to
// AX.
constexpr int32_t kLetterCount = 50;
// Icons are valid from 0 to 49; AddRuleOverlay adds nothing for a language or genre icon outside
// that range.
constexpr int32_t kSymbolCount = 50;
// The order of these values decides who stays when a book has more than three overlays. Take an
// ImageMosaic primary rule with both extras on: mosaic 100, volume 95 and marker 40 fill the list,
// a secondary genre at 80 then replaces the marker, and a badge at 90 replaces the genre.
constexpr int32_t kPriorityPrimary = 100;
constexpr int32_t kPrioritySecondary = 80;
constexpr int32_t kPriorityBadge = 90;
constexpr int32_t kPriorityMarker = 40;
constexpr int32_t kVolumeFallbackDrop = 5;
const char* const kLetterPrefix = "LETTER_";

BookOverlayRequest MakeOverlay(const std::string& id, SpineOverlayUsage usage, int32_t priority)
{
    return BookOverlayRequest(id, usage, priority, 0, 0, TargetDisplayMode::GlyphOnly, TargetNumeralStyle::Arabic,
                              false);
}

bool ContainsOverlay(const std::vector<BookOverlayRequest>& overlays, const std::string& prefix)
{
    for (const BookOverlayRequest& overlay : overlays)
    {
        if (overlay.OverlayId.rfind(prefix, 0) == 0)
            return true;
    }
    return false;
}

void AddRuleOverlay(std::vector<BookOverlayRequest>& overlays, const BookMeta& book, RuleId rule,
                    SpineOverlayUsage role, int32_t priority, const LevelGenProfile& profile)
{
    switch (rule)
    {
    case RuleId::Language:
        if (HasFlag(book.GroupMask, BookGroupMask::Language) && book.LanguageIcon >= 0 &&
            book.LanguageIcon < kSymbolCount)
        {
            LevelGenVisuals::TryAddOverlay(
                overlays, MakeOverlay(LevelGenVisuals::FormatIndexedId("LANGUAGE", book.LanguageIcon), role, priority));
        }
        break;
    case RuleId::Genre:
        if (HasFlag(book.GroupMask, BookGroupMask::Genre) && book.GenreIcon >= 0 && book.GenreIcon < kSymbolCount)
        {
            LevelGenVisuals::TryAddOverlay(
                overlays, MakeOverlay(LevelGenVisuals::FormatIndexedId("GENRE", book.GenreIcon), role, priority));
        }
        break;
    // Volumes needs no group flag: a book with a negative volume index gets an empty id, which is
    // dropped on adding.
    case RuleId::Volumes:
        LevelGenVisuals::TryAddOverlay(overlays,
                                       MakeOverlay(LevelGenVisuals::FormatVolumeId(book.VolumeIndex), role, priority));
        break;
    case RuleId::ImageMosaic:
        if (!HasFlag(book.GroupMask, BookGroupMask::ImageMosaic))
            break;
        LevelGenVisuals::TryAddOverlay(
            overlays,
            MakeOverlay(LevelGenVisuals::FormatImageMosaicOverlayId(book.TargetId, book.TargetIcon), role, priority));
        // The numeral comes from TargetIcon, not VolumeIndex, and ranks five below its mosaic
        // overlay, so of the two it gives way first.
        if (profile.showImageMosaicVolumeFallback)
        {
            LevelGenVisuals::TryAddOverlay(overlays, MakeOverlay(LevelGenVisuals::FormatVolumeId(book.TargetIcon), role,
                                                                 priority - kVolumeFallbackDrop));
        }
        // The marker is Secondary at priority 40 even when the mosaic is the primary rule. Its id
        // starts with the letter prefix, so while it stays in the list CreateDescriptor adds no
        // letter for an alphabetical rule.
        if (profile.showImageMosaicImageMarker)
        {
            LevelGenVisuals::TryAddOverlay(overlays,
                                           MakeOverlay(LevelGenVisuals::FormatImageMosaicImageMarkerId(book.TargetId),
                                                       SpineOverlayUsage::Secondary, kPriorityMarker));
        }
        break;
    default:
        // Colour and height show through the palette and the template; letters and ordinals come later.
        break;
    }
}

std::string TemplateIdFor(const BookMeta& book, const LevelGenProfile& profile)
{
    // Only the secondary rule is looked at here; a size bin outside 0 to 2 also ends at the
    // generic template.
    if (profile.secondaryRule != RuleId::HeightOrder)
        return "BOOK_GENERIC";
    switch (book.HeightBin)
    {
    case 0:
        return "BOOK_SIZE_S";
    case 1:
        return "BOOK_SIZE_M";
    case 2:
        return "BOOK_SIZE_L";
    default:
        return "BOOK_GENERIC";
    }
}

BookVisualDescriptor CreateDescriptor(const BookMeta& book, bool enableTargetOrdinal, const LevelGenProfile& profile)
{
    std::vector<BookOverlayRequest> overlays;
    overlays.reserve(kMaxOverlays);
    AddRuleOverlay(overlays, book, profile.primaryRule, SpineOverlayUsage::Primary, kPriorityPrimary, profile);
    AddRuleOverlay(overlays, book, profile.secondaryRule, SpineOverlayUsage::Secondary, kPrioritySecondary, profile);

    // Ordinals count from 1, so a book with 0 or less gets no badge even when badges are enabled.
    if (enableTargetOrdinal && book.TargetOrdinal >= 1)
    {
        LevelGenVisuals::TryAddOverlay(
            overlays, BookOverlayRequest("RUNE_ORDINAL_BADGE", SpineOverlayUsage::TargetOrder, kPriorityBadge,
                                         book.TargetOrdinal, book.TargetOrdinalCount, profile.runeDisplayMode,
                                         profile.runeNumeralStyle, profile.showNextTargetOrdinal));
    }

    const bool alphabetical =
        profile.primaryRule == RuleId::Alphabetical || profile.secondaryRule == RuleId::Alphabetical;
    if (alphabetical && !ContainsOverlay(overlays, kLetterPrefix))
    {
        const SpineOverlayUsage role =
            profile.primaryRule == RuleId::Alphabetical ? SpineOverlayUsage::Primary : SpineOverlayUsage::Secondary;
        // The role follows the rule, but the priority follows the list: the letter gets 100 when
        // it is the first overlay and 80 otherwise.
        const int32_t priority = overlays.empty() ? kPriorityPrimary : kPrioritySecondary;
        LevelGenVisuals::TryAddOverlay(
            overlays, MakeOverlay(kLetterPrefix + LevelGenVisuals::ConvertLetter(book.LetterIndex), role, priority));
    }

    // A book that gathered no overlay still shows its letter, for example under a primary height
    // rule alone. With ColorPalette as the primary rule the spine may stay without overlays.
    if (profile.primaryRule != RuleId::ColorPalette && overlays.empty())
    {
        LevelGenVisuals::TryAddOverlay(overlays,
                                       MakeOverlay(kLetterPrefix + LevelGenVisuals::ConvertLetter(book.LetterIndex),
                                                   SpineOverlayUsage::Primary, kPriorityPrimary));
    }
    return BookVisualDescriptor(TemplateIdFor(book, profile), overlays);
}

} // namespace

// Descriptors come out in catalog order, so the one at position i belongs to the book at position
// i.
std::vector<BookVisualDescriptor> LevelGenVisuals::CreateVisualDescriptors(const std::vector<BookMeta>& catalog,
                                                                           bool enableTargetOrdinal,
                                                                           const LevelGenProfile& profile)
{
    std::vector<BookVisualDescriptor> visuals;
    visuals.reserve(catalog.size());
    for (const BookMeta& book : catalog)
        visuals.push_back(CreateDescriptor(book, enableTargetOrdinal, profile));
    return visuals;
}

std::string LevelGenVisuals::ConvertLetter(int32_t index)
{
    // The remainder of a negative index is negative in C++, so the count is added before the
    // second remainder. Index 27 gives AB, 50 wraps to A, and -1 becomes 49, which gives AX.
    const int32_t wrapped = (kLetterCount + index % kLetterCount) % kLetterCount;
    if (wrapped < 26)
        return std::string(1, static_cast<char>('A' + wrapped));
    return std::string("A") + static_cast<char>('A' + (wrapped - 26));
}

// Indices are zero-based while ids count from 1 with two digits: GENRE with index 4 gives
// GENRE_05.
std::string LevelGenVisuals::FormatIndexedId(const std::string& prefix, int32_t index)
{
    return Engine::Core::Format("{0}_{1:00}", prefix, index + 1);
}

std::string LevelGenVisuals::FormatVolumeId(int32_t index)
{
    if (index < 0)
        return {};
    // Indices from 9 upward all share the numeral for 10.
    const int32_t k = index + 1 < 10 ? index + 1 : 10;
    return "VOLUME_" + ConvertToRoman(k);
}

std::string LevelGenVisuals::FormatImageMosaicOverlayId(int32_t targetId, int32_t targetIcon)
{
    if (targetId < 0 || targetIcon < 0)
        return {};
    return Engine::Core::Format("MOSAIC_{0:00}_{1:00}", targetId + 1, targetIcon + 1);
}

std::string LevelGenVisuals::FormatImageMosaicImageMarkerId(int32_t targetId)
{
    return kLetterPrefix + ConvertLetter(targetId);
}

std::string LevelGenVisuals::ConvertToRoman(int32_t value)
{
    // The generator writes no numeral for a volume below one.
    return value > 0 ? BookFactory::ToRoman(value) : std::string();
}

void LevelGenVisuals::TryAddOverlay(std::vector<BookOverlayRequest>& overlays, const BookOverlayRequest& overlay)
{
    if (overlay.OverlayId.empty() || overlay.Usage == SpineOverlayUsage::None)
        return;
    // A repeated id never takes a second slot. The request with the higher priority wins as a
    // whole, role included, and on a tie the earlier one stays.
    for (BookOverlayRequest& existing : overlays)
    {
        if (existing.OverlayId == overlay.OverlayId)
        {
            if (overlay.Priority > existing.Priority)
                existing = overlay;
            return;
        }
    }
    if (overlays.size() < kMaxOverlays)
    {
        overlays.push_back(overlay);
        return;
    }
    // With the list full, the newcomer must beat the lowest priority strictly, so a tie keeps what
    // is there. It takes over that slot, which means the list is not sorted by priority.
    size_t lowest = 0;
    for (size_t i = 1; i < overlays.size(); ++i)
    {
        if (overlays[i].Priority < overlays[lowest].Priority)
            lowest = i;
    }
    if (overlay.Priority > overlays[lowest].Priority)
        overlays[lowest] = overlay;
}

} // namespace QLX::Runtime::detail
