#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace Engine::Render
{
class DecalProjector;
class Material;
} // namespace Engine::Render
namespace Engine::UI
{
class RichTextLabel;
}

namespace QLX::Runtime
{

class BookColorPalette;
class BookOverlayCatalog;

// A small label on a shelf showing, through its decal, which group a shelf row should hold: an overlay image of
// the book catalog, or a plain palette colour.
class ShelfTagView final : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::Render::DecalProjector> projector;
    // Kept hidden.
    Engine::World::Ref<Engine::UI::RichTextLabel> capacityLabel;
    Engine::Math::Color fallbackColor{0.85f, 0.85f, 0.85f, 1.0f};

    void Initialize(const BookOverlayCatalog* overlayCatalog, const BookColorPalette* palette,
                    Engine::Render::DecalProjector* projectorOverride, Engine::UI::RichTextLabel* capacityOverride);
    void Apply(std::string_view overlayId, int32_t colorIndex, bool applyTint);
    void Clear();

    // The colour and texture last written (tests and tools read what the tag shows).
    Engine::Render::Material* MaterialInstance() const { return _materialInstance.get(); }

    static const Engine::Core::FieldList& Fields();

  private:
    Engine::Render::Material* EnsureMaterial();
    void SetProjectorEnabled(bool enabled);
    void HideLabel();

    const BookOverlayCatalog* _overlayCatalog = nullptr;
    const BookColorPalette* _palette = nullptr;
    std::shared_ptr<Engine::Render::Material> _materialInstance;
};

} // namespace QLX::Runtime
