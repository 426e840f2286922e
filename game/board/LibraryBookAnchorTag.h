#pragma once

#include "platform/engine/Component.h"

namespace QLX::Runtime
{

// Marks a shelf's book anchor, which an environment's layout override may move.
class LibraryBookAnchorTag : public Engine::World::Component
{
};

} // namespace QLX::Runtime
