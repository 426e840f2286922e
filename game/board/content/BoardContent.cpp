/*
 * Builds the spine overlay catalog and the ordinal badge's style in code, and registers a factory
 * for each under its resource path. BuildEntries is the one source of overlay ids: the catalog
 * factory and OverlayIds both call it, so the ids listed match the catalog in content and order.
 * Texture fills in what textured entries share, Symbol adds the slots of a group symbol, and
 * BuildEntries sets what is special to each family. The entry list is rebuilt on each call, while
 * the textures behind it are shared through BoardArt.
 */
#include "game/board/content/BoardContent.h"

#include "game/board/BadgeStyleConfig.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/LibraryTemplates.h"
#include "game/board/content/BoardArt.h"

#include "platform/assets/Resources.h"
#include "platform/core/Format.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"

#include <memory>

namespace QLX::Runtime
{

namespace
{

using Engine::Core::Format;
using Slot = SpineOverlaySlot;

// Takes 1 to 10 and reads element value - 1, so 1 gives "I" and 10 gives "X". The range is not
// checked here, so raising kVolumeCount means extending this table first.
std::string Roman(int value)
{
    static const char* const kNumerals[] = {"I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX", "X"};
    return kNumerals[value - 1];
}

// Indexes 0 to 25 give one letter and later ones put an A in front: 26 is "AA", and 49, the last
// one used, is 'A' + 23, so "AX". The prefix is fixed, so the scheme ends at 51, "AZ".
std::string LetterName(int index)
{
    return index < 26 ? std::string(1, static_cast<char>('A' + index))
                      : std::string("A") + static_cast<char>('A' + (index - 26));
}

// Leaves the slots at their defaults, so the caller has to choose them. Art that brings its own
// colour, or is tinted from elsewhere, must switch UsePaletteContrast off again afterwards.
BookOverlayCatalog::Entry Texture(std::string id, const std::shared_ptr<Engine::Render::Texture>& texture)
{
    BookOverlayCatalog::Entry entry;
    entry.Id = std::move(id);
    entry.BaseTexture = texture.get();
    // Symbols take the book colour's contrast colour, so they read on every spine.
    entry.UsePaletteContrast = true;
    return entry;
}

// Group symbols: the centre of the spine as the primary overlay, a badge as a secondary one.
BookOverlayCatalog::Entry Symbol(std::string id, const std::shared_ptr<Engine::Render::Texture>& texture)
{
    auto entry = Texture(std::move(id), texture);
    entry.PrimarySlot = Slot::Primary;
    // Secondary and decoy mirror each other: each falls back to the slot the other prefers, so
    // both roles can use TopBadge and SideBand but start from different ones.
    entry.SecondarySlot = Slot::TopBadge;
    entry.SecondaryFallbackSlot = Slot::SideBand;
    entry.DecoySlot = Slot::SideBand;
    entry.DecoyFallbackSlot = Slot::TopBadge;
    return entry;
}

// The order is fixed: 50 languages, 50 genres, 10 volumes, 50 letters, 16 x 12 = 192 mosaic
// strips, the ordinal badge and the tag swatch, 354 entries in all. OverlayIds exposes this order.
std::vector<BookOverlayCatalog::Entry> BuildEntries()
{
    std::vector<BookOverlayCatalog::Entry> entries;
    for (int i = 0; i < BoardArt::kSymbolCount; ++i)
    {
        // Ids count from 1 while the art counts from 0, so LanguageSymbol(0) belongs to
        // LANGUAGE_01.
        entries.push_back(Symbol(Format("LANGUAGE_{0:00}", i + 1), BoardArt::LanguageSymbol(i)));
    }
    for (int i = 0; i < BoardArt::kSymbolCount; ++i)
    {
        entries.push_back(Symbol(Format("GENRE_{0:00}", i + 1), BoardArt::GenrePictogram(i)));
    }
    // Volume numerals stand low on the spine, clear of a mosaic picture or a group symbol.
    for (int v = 1; v <= BoardArt::kVolumeCount; ++v)
    {
        auto entry = Texture("VOLUME_" + Roman(v), BoardArt::VolumeNumeral(v));
        entry.PrimarySlot = Slot::BottomBadge;
        entry.SecondarySlot = Slot::BottomBadge;
        entry.SecondaryFallbackSlot = Slot::TopBadge;
        entry.DecoySlot = Slot::BottomBadge;
        entries.push_back(std::move(entry));
    }
    for (int i = 0; i < BoardArt::kLetterCount; ++i)
    {
        auto entry = Texture("LETTER_" + LetterName(i), BoardArt::Letter(i));
        entry.PrimarySlot = Slot::Primary;
        entry.SecondarySlot = Slot::TopBadge;
        entry.SecondaryFallbackSlot = Slot::BottomBadge;
        entry.DecoySlot = Slot::TopBadge;
        entries.push_back(std::move(entry));
    }
    // Mosaic strips are pictures: drawn in their own colours, over the whole spine.
    for (int picture = 0; picture < BoardArt::kMosaicPictures; ++picture)
    {
        for (int column = 0; column < BoardArt::kMosaicColumns; ++column)
        {
            auto entry = Texture(Format("MOSAIC_{0:00}_{1:00}", picture + 1, column + 1),
                                 BoardArt::MosaicStrip(picture, column));
            // Undoes the contrast colour that Texture switched on; multiplying by white changes
            // nothing, so the picture keeps its colours.
            entry.UsePaletteContrast = false;
            entry.OverrideTint = true;
            entry.TintColor = Engine::Math::Color::White();
            entry.PrimarySlot = Slot::Mosaic;
            entries.push_back(std::move(entry));
        }
    }
    // Made without Texture because it is text and has no BaseTexture of its own; its look comes
    // from the badge style registered below.
    BookOverlayCatalog::Entry badge;
    badge.Id = BoardContent::OrdinalBadgeId;
    badge.IsText = true;
    badge.UsePaletteContrast = true;
    badge.TargetOrderSlot = Slot::TopBadge;
    badge.TargetOrderFallbackSlot = Slot::BottomBadge;
    badge.PrimarySlot = Slot::TopBadge;
    entries.push_back(std::move(badge));
    // The shelf tags' swatch under the colour rule; the tag tints it with the row's colour.
    auto swatch = Texture(std::string(LibraryTemplates::kTagColorOverlayId), BoardArt::TagSwatch());
    swatch.UsePaletteContrast = false;
    swatch.PrimarySlot = Slot::Primary;
    entries.push_back(std::move(swatch));
    return entries;
}

} // namespace

void BoardContent::Register()
{
    Engine::Assets::Resources::RegisterBuiltIn(OverlayCatalogPath,
                                               []
                                               {
                                                   auto catalog = std::make_shared<BookOverlayCatalog>();
                                                   catalog->SetName("BookOverlayCatalog");
                                                   catalog->SetEntries(BuildEntries());
                                                   return catalog;
                                               });
    Engine::Assets::Resources::RegisterBuiltIn(BadgeStylePath,
                                               []
                                               {
                                                   auto style = std::make_shared<BadgeStyleConfig>();
                                                   style->SetName("BadgeStyleConfig");
                                                   auto material = Engine::Render::Material::Create(
                                                       Engine::Render::Shader::Decal(), "OrdinalBadge");
                                                   // The decal material's texture is named Base_Map,
                                                   // while the lit surfaces in BoardStage use _BaseMap;
                                                   // keep each name with its shader.
                                                   material->SetTexture("Base_Map", BoardArt::Badge());
                                                   style->SetProjectorMaterial(material);
                                                   return style;
                                               });
}

// Builds the full entry list just to read the ids, so a first call can also make BoardArt draw the
// textures behind them. Keep the result if the ids are needed often.
std::vector<std::string> BoardContent::OverlayIds()
{
    std::vector<std::string> ids;
    for (const auto& entry : BuildEntries())
    {
        ids.push_back(entry.Id);
    }
    return ids;
}

} // namespace QLX::Runtime
