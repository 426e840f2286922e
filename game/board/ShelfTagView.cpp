/*
 * Paints a shelf tag by writing a texture and a colour into a private copy of its decal material.
 * Initialize supplies the catalog, the palette and the components; Apply then looks up the overlay
 * and the palette entry, picks one colour and switches the projector on, while Clear switches it
 * off and keeps the material for the next Apply. Initialize belongs before the first Apply,
 * because the material copy is attached to the projector known at that moment.
 */
#include "game/board/ShelfTagView.h"

#include "game/board/BookColorPalette.h"
#include "game/board/BookOverlayCatalog.h"

#include "platform/engine/SceneObject.h"
#include "platform/render/DecalProjector.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/ui/RichTextLabel.h"

namespace QLX::Runtime
{

using Engine::World::Inactive;

const Engine::Core::FieldList& ShelfTagView::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<ShelfTagView>()
                                                    .Add("projector", &ShelfTagView::projector)
                                                    .Add("capacityLabel", &ShelfTagView::capacityLabel)
                                                    .Add("fallbackColor", &ShelfTagView::fallbackColor);
    return list;
}

void ShelfTagView::Initialize(const BookOverlayCatalog* overlayCatalog, const BookColorPalette* palette,
                              Engine::Render::DecalProjector* projectorOverride,
                              Engine::UI::RichTextLabel* capacityOverride)
{
    // Both pointers are stored without ownership and may be null; Apply then falls back to plain
    // colours.
    _overlayCatalog = overlayCatalog;
    _palette = palette;
    // An override wins over a reference that is already set, and the child search runs only when
    // neither exists. Inactive children count, so a switched-off decal is still found.
    if (projectorOverride != nullptr)
    {
        projector = projectorOverride;
    }
    else if (!projector)
    {
        projector = Object().GetInChildren<Engine::Render::DecalProjector>(Inactive::Include);
    }
    if (capacityOverride != nullptr)
    {
        capacityLabel = capacityOverride;
    }
    else if (!capacityLabel)
    {
        capacityLabel = Object().GetInChildren<Engine::UI::RichTextLabel>(Inactive::Include);
    }
}

Engine::Render::Material* ShelfTagView::EnsureMaterial()
{
    // Copied once, so tinting this tag leaves the projector's original material untouched. Without
    // a projector or material nothing is stored, and the next call tries again.
    if (!_materialInstance)
    {
        auto* decal = projector.Get();
        if (decal == nullptr || !decal->Material())
        {
            return nullptr;
        }
        _materialInstance = std::make_shared<Engine::Render::Material>(*decal->Material());
        decal->SetMaterial(_materialInstance);
    }
    return _materialInstance.get();
}

void ShelfTagView::SetProjectorEnabled(bool enabled)
{
    if (auto* decal = projector.Get())
    {
        decal->SetEnabled(enabled);
    }
}

void ShelfTagView::HideLabel()
{
    // Checks the active flag first, so a label that is already hidden gets no further SetActive
    // call.
    if (auto* label = capacityLabel.Get(); label != nullptr && label->Object().ActiveSelf())
    {
        label->Object().SetActive(false);
    }
}

void ShelfTagView::Apply(std::string_view overlayId, int32_t colorIndex, bool applyTint)
{
    BookColorPalette::Entry paletteEntry;
    if (_palette != nullptr)
    {
        _palette->TryGetEntry(colorIndex, paletteEntry);
    }
    Engine::Render::Material* material = EnsureMaterial();
    BookOverlayCatalog::Entry entry;
    // An empty id, an absent catalog and an unknown id all lead to the plain colour branch.
    const bool overlay = !overlayId.empty() && _overlayCatalog != nullptr && _overlayCatalog->TryGet(overlayId, entry);
    if (material != nullptr)
    {
        Engine::Math::Color color;
        if (overlay)
        {
            if (Engine::Render::Texture* texture = entry.BaseTexture.Get())
            {
                // Shaders name their main texture differently, so each of these names that the
                // material has receives it.
                for (const char* name : {"_BaseMap", "Base_Map", "_MainTex"})
                {
                    if (material->HasProperty(name))
                    {
                        material->SetTexture(Engine::Render::Shader::IdOf(name), texture);
                    }
                }
            }
            // The order matters: a requested tint beats the entry's own override, which beats the
            // palette contrast colour.
            if (applyTint)
            {
                color = paletteEntry.HasBaseColor() ? paletteEntry.BaseColor() : fallbackColor;
            }
            else if (entry.OverrideTint)
            {
                color = entry.TintColor;
            }
            else if (entry.UsePaletteContrast && paletteEntry.HasOverlayContrast())
            {
                color = paletteEntry.OverlayContrastColor();
            }
            else
            {
                // Zero alpha counts as no tint: an entry with alpha 0 draws white, one with alpha
                // 0.5 keeps its colour.
                color = entry.TintColor.a > 0.0f ? entry.TintColor : Engine::Math::Color::White();
            }
        }
        else
        {
            color = paletteEntry.HasBaseColor() ? paletteEntry.BaseColor() : fallbackColor;
            if (material->HasProperty("_BaseMap"))
            {
                material->SetTexture(Engine::Render::Shader::IdOf("_BaseMap"), nullptr);
            }
        }
        if (material->HasProperty("_BaseColor"))
        {
            material->SetColor("_BaseColor", color);
        }
        // Undoes an earlier Clear; without a material the projector stays as it was.
        SetProjectorEnabled(true);
    }
    HideLabel();
}

void ShelfTagView::Clear()
{
    SetProjectorEnabled(false);
    HideLabel();
}

} // namespace QLX::Runtime
