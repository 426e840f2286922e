#pragma once

#include "platform/engine/Component.h"

namespace QLX::Runtime
{

// Marks the base object of a library template, which takes the environment's base material.
class LibraryBaseTag : public Engine::World::Component
{
};

} // namespace QLX::Runtime
