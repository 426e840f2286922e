/*
 * Builds a book object in a fixed sequence: instantiate the template or a cube, initialise its
 * view, reset its local pose, then colour the body and place the overlays. The palette entry is
 * resolved once and serves both the body and the overlay colours. Overlays are sorted by priority,
 * looked up in the catalog and offered to their allowed slots in turn, through a registry built
 * afresh for each book. What lasts between books is the catalogs, the palette, the force-default
 * switch and the reused property block.
 */
#include "game/board/BookFactory.h"

#include "game/board/BookDecalMarker.h"
#include "game/board/BookPrefabCatalog.h"
#include "game/board/BookView.h"

#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Transform.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Shader.h"
#include "platform/ui/RichTextLabel.h"

#include <array>
#include <vector>

namespace QLX::Runtime
{

using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{

// Each property id is looked up on the first call and kept in a function-local static, so later
// books skip the lookup by name.
int BaseColorPropertyId()
{
    static const int id = Engine::Render::Shader::IdOf("_BaseColor");
    return id;
}
int BaseMapPropertyId()
{
    static const int id = Engine::Render::Shader::IdOf("_BaseMap");
    return id;
}
int DecalBaseMapPropertyId()
{
    static const int id = Engine::Render::Shader::IdOf("Base_Map");
    return id;
}
int MainTexPropertyId()
{
    static const int id = Engine::Render::Shader::IdOf("_MainTex");
    return id;
}

// The walk starts at the marker's own object and continues past the book to the top of the
// hierarchy, so a matching name on any ancestor counts.
bool IsMosaicMarker(const BookDecalMarker& marker)
{
    for (const Engine::World::Transform* t = &marker.Transform(); t != nullptr; t = t->Parent())
    {
        if (Engine::Core::Strings::Contains(t->Object().Name(), "Mosaic",
                                            Engine::Core::StringComparison::OrdinalIgnoreCase))
        {
            return true;
        }
    }
    return false;
}

std::string ResolveText(const BookOverlayCatalog::Entry& entry, const BookOverlayRequest& request)
{
    // The target-order flag wins over the entry's static text, even when the ordinal text comes
    // out empty.
    if (HasFlag(request.Usage, SpineOverlayUsage::TargetOrder))
    {
        return BookFactory::BuildTargetOrdinalText(request);
    }
    return entry.StaticText;
}

} // namespace

// The factory stores plain pointers and does not own them, so the catalogs and the palette must
// outlive it. The palette goes unchecked because ResolvePaletteEntry handles null.
BookFactory::BookFactory(const BookPrefabCatalog* prefabs, const BookOverlayCatalog* overlays,
                         const BookColorPalette* palette)
    : _prefabs(prefabs), _overlays(overlays), _palette(palette)
{
    if (prefabs == nullptr)
    {
        throw Engine::Core::ArgumentNullError("prefabs");
    }
    if (overlays == nullptr)
    {
        throw Engine::Core::ArgumentNullError("overlays");
    }
}

BookView* BookFactory::CreateBookInstance(const BookMeta& meta, const BookVisualDescriptor& visual,
                                          Engine::World::Transform* parent)
{
    SceneObject& instance = InstantiatePrefab(visual.BookPrefabId(), parent);
    auto* view = instance.GetComponent<BookView>();
    // Templates may lack a BookView, and the fallback cube has none, so one is added before it is
    // initialised.
    if (view == nullptr)
    {
        view = instance.AddComponent<BookView>();
    }
    view->Initialize(meta.Id);
    BookPrefabCatalog::Entry entry;
    if (_prefabs->TryGet(visual.BookPrefabId(), entry))
    {
        view->ConfigureAnchorAdjustments(entry.LocalPositionOffset, entry.LocalEulerOffset);
    }
    // Replaces any local position and rotation set while instantiating, including by the entry's
    // ApplyTo. The entry's offsets take effect through the view configured above.
    instance.Transform().SetLocalPosition(Engine::Math::Vector3::Zero());
    instance.Transform().SetLocalRotation(Engine::Math::Quaternion::Identity());
    const BookColorPalette::Entry paletteEntry = ResolvePaletteEntry(meta.ColorIndex);
    ApplyBookBaseColor(instance, paletteEntry);
    ApplyDecals(instance.Transform(), visual.Overlays(), paletteEntry);
    return view;
}

SceneObject& BookFactory::InstantiatePrefab(const std::string& prefabId, Engine::World::Transform* parent)
{
    BookPrefabCatalog::Entry entry;
    if (_prefabs->TryGet(prefabId, entry))
    {
        if (Engine::World::Template* prefab = entry.Prefab.Get())
        {
            SceneObject& instance = Engine::World::Instantiate(*prefab, parent, false);
            entry.ApplyTo(instance.Transform());
            return instance;
        }
        Engine::Core::Log::Warning("[BookFactory] Prefab entry '" + prefabId + "' is null. Using cube.");
    }
    else
    {
        Engine::Core::Log::Warning("[BookFactory] Prefab id '" + prefabId + "' not found. Using default cube.");
    }
    // The cube stands in both for an unknown id and for an entry whose template is null. It has no
    // decal markers, so the overlays of such a book find no slot and are dropped.
    SceneObject& cube = parent != nullptr ? SceneObject::Create("Cube", *parent) : SceneObject::Create("Cube");
    auto* renderer = cube.AddComponent<Engine::Render::MeshRenderer>();
    renderer->SetMesh(Engine::Render::Mesh::Cube());
    renderer->SetMaterial(Engine::Render::Material::DefaultLit());
    cube.AddComponent<Engine::Physics::BoxCollider>();
    return cube;
}

BookColorPalette::Entry BookFactory::ResolvePaletteEntry(int32_t colorIndex) const
{
    if (_palette == nullptr)
    {
        return {};
    }
    BookColorPalette::Entry entry;
    // A negative index means the default colour here and is not wrapped, although the palette
    // itself could wrap it. With 5 entries, index 7 gives entry 2 while -1 gives the default. If
    // the default name has no match, the empty entry has alpha 0, so the body colour is left as it
    // is.
    if (colorIndex < 0 || _forceDefaultColor || !_palette->TryGetEntry(colorIndex, entry))
    {
        BookColorPalette::Entry fallback;
        return _palette->TryGetDefault(fallback) ? fallback : BookColorPalette::Entry{};
    }
    return entry;
}

void BookFactory::ApplyBookBaseColor(SceneObject& instance, const BookColorPalette::Entry& paletteEntry)
{
    if (!paletteEntry.HasBaseColor())
    {
        return;
    }
    const auto renderers = instance.GetAllInChildren<Engine::Render::Renderer>();
    if (renderers.empty())
    {
        return;
    }
    // The block is shared by all books this factory makes, so the previous book's values are
    // cleared first.
    _bookPropertyBlock.Clear();
    _bookPropertyBlock.SetColor(BaseColorPropertyId(), paletteEntry.BaseColor());
    for (auto* renderer : renderers)
    {
        renderer->ApplyPropertyBlock(_bookPropertyBlock);
    }
}

void BookFactory::ApplyDecals(Engine::World::Transform& book, std::span<const BookOverlayRequest> overlays,
                              const BookColorPalette::Entry& paletteEntry) const
{
    DecalMarkerRegistry registry;
    registry.Build(book);
    // Resetting comes before the empty check so that a book without overlays also has its template
    // markers hidden and their texts cleared.
    registry.ResetAll();
    if (overlays.empty())
    {
        return;
    }
    // Up to 8 overlays are ordered in a stack array; only longer lists need the vector. Sorting
    // indices leaves the caller's requests untouched.
    std::array<int32_t, 8> small{};
    std::vector<int32_t> large;
    std::span<int32_t> order;
    if (overlays.size() <= small.size())
    {
        order = std::span<int32_t>(small.data(), overlays.size());
    }
    else
    {
        large.resize(overlays.size());
        order = large;
    }
    for (size_t i = 0; i < order.size(); ++i)
    {
        order[i] = static_cast<int32_t>(i);
    }
    SortOverlayOrder(overlays, order);
    for (const int32_t index : order)
    {
        const BookOverlayRequest& request = overlays[static_cast<size_t>(index)];
        if (!request.IsValid())
        {
            continue;
        }
        BookOverlayCatalog::Entry entry;
        if (!_overlays->TryGet(request.OverlayId, entry))
        {
            // Ids starting with MOSAIC_ may be absent from the catalog without a warning; the
            // overlay is skipped either way.
            if (!Engine::Core::Strings::StartsWith(request.OverlayId, "MOSAIC_"))
            {
                Engine::Core::Log::Warning("[BookFactory] Overlay id '" + request.OverlayId + "' not found.");
            }
            continue;
        }
        std::array<SpineOverlaySlot, 4> slots{};
        const int32_t count = entry.GetSlotsForUsage(request.Usage, slots);
        // Slots are tried in the order the entry lists them, and the first one granted ends the
        // search. An overlay refused by all of them is not drawn.
        for (int32_t s = 0; s < count; ++s)
        {
            BookDecalMarker* marker = nullptr;
            if (registry.TryAcquire(slots[static_cast<size_t>(s)], request.Priority, marker))
            {
                ApplyOverlayToMarker(*marker, entry, request, paletteEntry);
                break;
            }
        }
    }
}

// Equal priorities can change their relative order: priorities 1, 1, 2 start as indices 0, 1, 2
// and end as 2, 1, 0. This matters because TryAcquire lets an equal priority take over a slot, so
// the overlay handled last is the one that stays. A stable sort would change which one that is.
void BookFactory::SortOverlayOrder(std::span<const BookOverlayRequest> overlays, std::span<int32_t> order)
{
    // Writing i + 1 < size keeps an empty span out of the loop; size - 1 would wrap around, as the
    // type is unsigned.
    for (size_t i = 0; i + 1 < order.size(); ++i)
    {
        for (size_t k = i + 1; k < order.size(); ++k)
        {
            if (overlays[static_cast<size_t>(order[i])].Priority < overlays[static_cast<size_t>(order[k])].Priority)
            {
                std::swap(order[i], order[k]);
            }
        }
    }
}

void BookFactory::ApplyOverlayToMarker(BookDecalMarker& marker, const BookOverlayCatalog::Entry& entry,
                                       const BookOverlayRequest& request, const BookColorPalette::Entry& paletteEntry)
{
    if (entry.IsText)
    {
        if (auto* label = marker.Text())
        {
            // The projector is switched off so that a texture does not show behind the text.
            marker.SetProjectorEnabled(false);
            label->SetText(ResolveText(entry, request));
            label->SetColor(ResolveOverlayColor(entry, paletteEntry));
        }
    }
    else
    {
        Engine::Render::Material* material = marker.GetOrCreateMaterialInstance();
        if (material != nullptr && marker.Projector() != nullptr)
        {
            marker.SetProjectorEnabled(true);
            if (Engine::Render::Texture* texture = entry.BaseTexture.Get())
            {
                // Shaders name their main texture differently, so each of the three names the
                // material really has is set.
                for (const int id : {BaseMapPropertyId(), DecalBaseMapPropertyId(), MainTexPropertyId()})
                {
                    if (material->HasProperty(id))
                    {
                        material->SetTexture(id, texture);
                    }
                }
            }
            if (material->HasProperty(BaseColorPropertyId()))
            {
                material->SetColor(BaseColorPropertyId(), ResolveOverlayColor(entry, paletteEntry));
            }
        }
    }
    // ResetAll has hidden the markers, so one that receives an overlay must be shown again.
    marker.SetVisible(true);
}

// An explicit tint comes first, then the palette's contrast colour if the entry asks for it and
// its alpha is above 0, and otherwise white.
Engine::Math::Color BookFactory::ResolveOverlayColor(const BookOverlayCatalog::Entry& entry,
                                                     const BookColorPalette::Entry& paletteEntry)
{
    if (entry.OverrideTint)
    {
        return entry.TintColor;
    }
    if (entry.UsePaletteContrast && paletteEntry.HasOverlayContrast())
    {
        return paletteEntry.OverlayContrastColor();
    }
    return Engine::Math::Color::White();
}

std::string BookFactory::BuildTargetOrdinalText(const BookOverlayRequest& request)
{
    if (request.Ordinal <= 0 || request.DisplayMode == TargetDisplayMode::GlyphOnly)
    {
        return {};
    }
    std::string text = FormatOrdinalValue(request.Ordinal, request.NumeralStyle);
    // A count of 0 or less sets no upper limit. In upper-case Roman numerals, ordinal 3 of 5 gives
    // "III → IV", while ordinal 5 of 5 gives just "V" because 6 exceeds the count.
    if (request.ShowNextOrdinal && (request.OrdinalCount <= 0 || request.Ordinal + 1 <= request.OrdinalCount))
    {
        text += " \u2192 " + FormatOrdinalValue(request.Ordinal + 1, request.NumeralStyle);
    }
    return text;
}

std::string BookFactory::FormatOrdinalValue(int32_t value, TargetNumeralStyle style)
{
    switch (style)
    {
    case TargetNumeralStyle::RomanUpper:
        return Engine::Core::Strings::ToUpperInvariant(ToRoman(value));
    case TargetNumeralStyle::RomanLower:
        return Engine::Core::Strings::ToLowerInvariant(ToRoman(value));
    // Arabic and any unknown style print plain decimal digits.
    default:
        return std::to_string(value);
    }
}

std::string BookFactory::ToRoman(int32_t number)
{
    if (number <= 0)
    {
        return std::to_string(number);
    }
    // The values must stay in descending order, because the loop takes the largest one that fits.
    // The subtractive pairs are entries of their own: 1994 takes M, CM, XC and IV, leaving 994,
    // 94, 4 and 0, which gives MCMXCIV. From 4000 on, M simply repeats.
    static constexpr std::array<std::pair<int32_t, const char*>, 13> kTable{{{1000, "M"},
                                                                             {900, "CM"},
                                                                             {500, "D"},
                                                                             {400, "CD"},
                                                                             {100, "C"},
                                                                             {90, "XC"},
                                                                             {50, "L"},
                                                                             {40, "XL"},
                                                                             {10, "X"},
                                                                             {9, "IX"},
                                                                             {5, "V"},
                                                                             {4, "IV"},
                                                                             {1, "I"}}};
    std::string text;
    for (const auto& [value, letters] : kTable)
    {
        while (number >= value)
        {
            text += letters;
            number -= value;
        }
        if (number == 0)
        {
            break;
        }
    }
    return text;
}

// Inactive objects are included in the searches, since a marker may be hidden when the registry is
// built.
void BookFactory::DecalMarkerRegistry::Build(Engine::World::Transform& root)
{
    _markers.fill(nullptr);
    _priorities.fill(kFree);
    BookDecalMarker* primary = nullptr;
    BookDecalMarker* mosaic = nullptr;
    BookDecalMarker* firstPrimary = nullptr;
    for (auto* marker : root.Object().GetAllInChildren<PrimaryDecalMarker>(Inactive::Include))
    {
        if (firstPrimary == nullptr)
        {
            firstPrimary = marker;
        }
        const bool isMosaic = IsMosaicMarker(*marker);
        if (isMosaic && mosaic == nullptr)
        {
            mosaic = marker;
        }
        if (!isMosaic && primary == nullptr)
        {
            primary = marker;
        }
    }
    // Primary and Mosaic stand in for each other: a template with a single PrimaryDecalMarker uses
    // it for both slots, and one without any leaves both null.
    if (primary == nullptr)
    {
        primary = mosaic != nullptr ? mosaic : firstPrimary;
    }
    if (mosaic == nullptr)
    {
        mosaic = primary;
    }
    _markers[static_cast<size_t>(SpineOverlaySlot::Primary)] = primary;
    _markers[static_cast<size_t>(SpineOverlaySlot::Mosaic)] = mosaic;
    _markers[static_cast<size_t>(SpineOverlaySlot::TopBadge)] =
        root.Object().GetInChildren<TopDecalMarker>(Inactive::Include);
    _markers[static_cast<size_t>(SpineOverlaySlot::BottomBadge)] =
        root.Object().GetInChildren<BottomDecalMarker>(Inactive::Include);
    _markers[static_cast<size_t>(SpineOverlaySlot::SideBand)] =
        root.Object().GetInChildren<SideDecalMarker>(Inactive::Include);
}

void BookFactory::DecalMarkerRegistry::ResetAll()
{
    for (size_t i = 0; i < _markers.size(); ++i)
    {
        _priorities[i] = kFree;
        if (BookDecalMarker* marker = _markers[i])
        {
            marker->SetVisible(false);
            if (auto* label = marker->Text())
            {
                // Clearing the text keeps the template's sample text from appearing when the
                // marker is later shown for a texture.
                label->SetText("");
            }
        }
    }
}

BookDecalMarker* BookFactory::DecalMarkerRegistry::MarkerAt(SpineOverlaySlot slot) const
{
    const auto index = static_cast<size_t>(slot);
    return index < _markers.size() ? _markers[index] : nullptr;
}

bool BookFactory::DecalMarkerRegistry::TryAcquire(SpineOverlaySlot slot, int32_t priority, BookDecalMarker*& marker)
{
    marker = nullptr;
    if (slot == SpineOverlaySlot::None || static_cast<size_t>(slot) >= _markers.size())
    {
        return false;
    }
    if (slot == SpineOverlaySlot::Mosaic && MarkerAt(SpineOverlaySlot::Mosaic) == nullptr)
    {
        slot = SpineOverlaySlot::Primary;
    }
    // A template without a bottom marker sends the overlay to the top badge, where it competes
    // against that slot's priority.
    if (slot == SpineOverlaySlot::BottomBadge && MarkerAt(SpineOverlaySlot::BottomBadge) == nullptr)
    {
        slot = SpineOverlaySlot::TopBadge;
    }
    const auto index = static_cast<size_t>(slot);
    // A free slot holds the lowest int32_t value, so any priority can claim it. Once held at 5, it
    // refuses 4 but lets another 5 take over.
    if (_markers[index] == nullptr || priority < _priorities[index])
    {
        return false;
    }
    _priorities[index] = priority;
    marker = _markers[index];
    return true;
}

} // namespace QLX::Runtime
