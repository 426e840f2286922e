#pragma once

#include "platform/engine/Component.h"

namespace QLX::Runtime
{

// Marks an object as a shelf when a template has neither catalog shelf descriptors nor descriptor markers.
class ShelfSlotMarker : public Engine::World::Component
{
};

} // namespace QLX::Runtime
