#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/math/Vector3.h"

#include <string>

namespace QLX::Runtime
{

// Marks a shelf of a library template whose catalog entry lists no shelves.
class ShelfDescriptorMarker : public Engine::World::Component
{
  public:
    // Shelf id; empty means the object's name.
    std::string descriptorId;
    // Origin of the rows in the shelf's local space.
    Engine::Math::Vector3 localAnchorOffset;
    // Greater than 0 overrides the measured width.
    float usableWidthOverride = 0.0f;
    // Greater than 0 overrides the catalog spacing.
    float spacingOverride = 0.0f;
    // 0 or more overrides the catalog padding.
    float edgePaddingOverride = -1.0f;

    const std::string& DescriptorId() const { return descriptorId; }
    const Engine::Math::Vector3& LocalAnchorOffset() const { return localAnchorOffset; }
    float UsableWidthOverride() const { return usableWidthOverride; }
    float SpacingOverride() const { return spacingOverride; }
    float EdgePaddingOverride() const { return edgePaddingOverride; }

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
