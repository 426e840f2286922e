#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <memory>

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

// The kind of a decal marker in a book template.
enum class BookDecalSlot : uint8_t
{
    None = 0,
    Primary = 1,
    Top = 2,
    Bottom = 3,
    Side = 4,
};

// A place on a book's spine where one overlay is drawn: a texture through the projector, or a text through the
// label.
class BookDecalMarker : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::Render::DecalProjector> projector;
    Engine::World::Ref<Engine::UI::RichTextLabel> text;
    // Give this marker its own copy of the projector's material.
    bool instantiateMaterial = true;

    virtual BookDecalSlot Slot() const = 0;
    Engine::Render::DecalProjector* Projector() const { return projector.Get(); }
    Engine::UI::RichTextLabel* Text() const { return text.Get(); }
    bool InstantiateMaterial() const { return instantiateMaterial; }

    // Activates or deactivates the marker's object and the text's object, each only when it differs.
    void SetVisible(bool visible);
    // The material used for texture overlays: the projector's own, or a copy of it made once.
    Engine::Render::Material* GetOrCreateMaterialInstance();
    void SetProjectorEnabled(bool enabled);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnReset() override;

  private:
    std::shared_ptr<Engine::Render::Material> _materialInstance;
};

class PrimaryDecalMarker final : public BookDecalMarker
{
  public:
    BookDecalSlot Slot() const override { return BookDecalSlot::Primary; }
    static const Engine::Core::FieldList& Fields();
};

class TopDecalMarker final : public BookDecalMarker
{
  public:
    BookDecalSlot Slot() const override { return BookDecalSlot::Top; }
    static const Engine::Core::FieldList& Fields();
};

class BottomDecalMarker final : public BookDecalMarker
{
  public:
    BookDecalSlot Slot() const override { return BookDecalSlot::Bottom; }
    static const Engine::Core::FieldList& Fields();
};

class SideDecalMarker final : public BookDecalMarker
{
  public:
    BookDecalSlot Slot() const override { return BookDecalSlot::Side; }
    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
