#pragma once

#include "game/board/BookColorPalette.h"
#include "game/board/BookMeta.h"
#include "game/board/BookOverlayCatalog.h"
#include "game/board/BookOverlayRequest.h"
#include "game/board/BookVisualDescriptor.h"
#include "game/board/SpineOverlaySlot.h"
#include "platform/render/MaterialPropertyBlock.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Engine::World
{
class SceneObject;
class Transform;
} // namespace Engine::World

namespace QLX::Runtime
{

class BookDecalMarker;
class BookPrefabCatalog;
class BookView;

// Makes the 3D object of one book: the template its visual names (a plain cube when it is missing), its BookView,
// the body colour from the palette (one shared property block, no new materials) and the spine overlays, which
// compete for the template's decal markers by priority.
class BookFactory
{
  public:
    // One book's decal markers by overlay slot, and the priority that holds each slot.
    class DecalMarkerRegistry
    {
      public:
        static constexpr int32_t kFree = INT32_MIN;
        void Build(Engine::World::Transform& root);
        void ResetAll();
        bool TryAcquire(SpineOverlaySlot slot, int32_t priority, BookDecalMarker*& marker);
        BookDecalMarker* MarkerAt(SpineOverlaySlot slot) const;

      private:
        std::array<BookDecalMarker*, 6> _markers{};
        std::array<int32_t, 6> _priorities{kFree, kFree, kFree, kFree, kFree, kFree};
    };

    // ArgumentNullError for a missing book or overlay catalog; the palette may be none.
    BookFactory(const BookPrefabCatalog* prefabs, const BookOverlayCatalog* overlays, const BookColorPalette* palette);

    void SetForceDefaultColor(bool forceDefault) { _forceDefaultColor = forceDefault; }
    bool ForceDefaultColor() const { return _forceDefaultColor; }
    BookView* CreateBookInstance(const BookMeta& meta, const BookVisualDescriptor& visual,
                                 Engine::World::Transform* parent);

    BookColorPalette::Entry ResolvePaletteEntry(int32_t colorIndex) const;

    static std::string BuildTargetOrdinalText(const BookOverlayRequest& request);
    static std::string FormatOrdinalValue(int32_t value, TargetNumeralStyle style);
    static std::string ToRoman(int32_t number);
    // Indices into `overlays`, by descending priority (an exchange sort, as authored levels expect).
    static void SortOverlayOrder(std::span<const BookOverlayRequest> overlays, std::span<int32_t> order);
    static Engine::Math::Color ResolveOverlayColor(const BookOverlayCatalog::Entry& entry,
                                                   const BookColorPalette::Entry& paletteEntry);

  private:
    Engine::World::SceneObject& InstantiatePrefab(const std::string& prefabId, Engine::World::Transform* parent);
    void ApplyBookBaseColor(Engine::World::SceneObject& instance, const BookColorPalette::Entry& paletteEntry);
    void ApplyDecals(Engine::World::Transform& book, std::span<const BookOverlayRequest> overlays,
                     const BookColorPalette::Entry& paletteEntry) const;
    static void ApplyOverlayToMarker(BookDecalMarker& marker, const BookOverlayCatalog::Entry& entry,
                                     const BookOverlayRequest& request, const BookColorPalette::Entry& paletteEntry);

    const BookPrefabCatalog* _prefabs;
    const BookOverlayCatalog* _overlays;
    const BookColorPalette* _palette;
    Engine::Render::MaterialPropertyBlock _bookPropertyBlock;
    bool _forceDefaultColor = false;
};

} // namespace QLX::Runtime
