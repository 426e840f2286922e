#pragma once

#include "game/board/BookOverlayRequest.h"
#include "game/board/SpineOverlaySlot.h"
#include "game/board/detail/CatalogLookup.h"

#include "platform/assets/Asset.h"
#include "platform/assets/AssetRef.h"
#include "platform/core/Fields.h"
#include "platform/math/Color.h"
#include "platform/render/Texture.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace QLX::Runtime
{

// The spine overlays (textures or texts projected onto a book) and the decal slots each may take.
class BookOverlayCatalog : public Engine::Assets::Asset
{
  public:
    struct Entry
    {
        std::string Id;
        // Image projected for a texture overlay; none for text overlays.
        Engine::Assets::AssetRef<Engine::Render::Texture> BaseTexture;
        Engine::Math::Color TintColor = Engine::Math::Color::Clear();
        // Use TintColor rather than the palette's contrast colour.
        bool OverrideTint = false;
        // Use the book colour's overlay contrast colour when it has one.
        bool UsePaletteContrast = false;
        bool IsText = false;
        std::string StaticText;
        SpineOverlaySlot PrimarySlot = SpineOverlaySlot::None;
        SpineOverlaySlot SecondarySlot = SpineOverlaySlot::None;
        SpineOverlaySlot SecondaryFallbackSlot = SpineOverlaySlot::None;
        SpineOverlaySlot TargetOrderSlot = SpineOverlaySlot::None;
        SpineOverlaySlot TargetOrderFallbackSlot = SpineOverlaySlot::None;
        SpineOverlaySlot DecoySlot = SpineOverlaySlot::None;
        SpineOverlaySlot DecoyFallbackSlot = SpineOverlaySlot::None;

        // Writes the slots for the usage into the buffer (up to its size) in the order to try them and returns how
        // many were written; with no matching slot, PrimarySlot then SecondarySlot.
        int32_t GetSlotsForUsage(SpineOverlayUsage usage, std::span<SpineOverlaySlot> buffer) const;

        static const Engine::Core::FieldList& Fields();
    };

    std::vector<Entry> entries;

    const std::vector<Entry>& Entries() const { return entries; }
    void SetEntries(std::vector<Entry> newEntries);
    // False with an all-default entry for an empty or unknown id.
    bool TryGet(std::string_view id, Entry& entry) const;

    static const Engine::Core::FieldList& Fields();

  private:
    mutable detail::CatalogLookup<Entry> _lookup;
};

} // namespace QLX::Runtime
