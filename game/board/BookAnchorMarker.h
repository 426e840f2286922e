#pragma once

#include "platform/engine/Component.h"

namespace QLX::Runtime
{

// Marks, inside a shelf, where that shelf's first book (row 0, column 0) stands.
class BookAnchorMarker : public Engine::World::Component
{
};

} // namespace QLX::Runtime
