#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace Engine::Render
{
class DecalProjector;
}
namespace Engine::UI
{
class RichTextLabel;
}

namespace QLX::Runtime
{

class BadgeStyleConfig;

// Applies a badge style to a badge object: its decal projector, its label and (when the style asks) its placement.
class SpineBadgeStyleReceiver final : public Engine::World::Component
{
  public:
    Engine::World::Ref<Engine::Render::DecalProjector> projector;
    Engine::World::Ref<Engine::UI::RichTextLabel> label;

    Engine::UI::RichTextLabel* Label() const { return label.Get(); }
    void ApplyStyle(const BadgeStyleConfig* style);

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
