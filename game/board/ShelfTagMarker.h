#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateRef.h"

#include <string>

namespace QLX::Runtime
{

// Names the template of a shelf's tags and the overlay its tags use under the colour rule.
class ShelfTagMarker : public Engine::World::Component
{
  public:
    // None: the marker's own object is the first tag.
    Engine::World::TemplateRef tagPrefab;
    // Overlay that the board view tints with the row's colour for the shelf's tags under the colour rule.
    std::string colorRuleOverlayId;

    const Engine::World::TemplateRef& TagPrefab() const { return tagPrefab; }
    const std::string& ColorRuleOverlayId() const { return colorRuleOverlayId; }

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
