#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"

#include <cstdint>

namespace QLX::Runtime
{

// Marks a shelf of a library template, with its index among the shelves when it has one.
class LibraryShelfTag : public Engine::World::Component
{
  public:
    int32_t index = -1;

    int32_t Index() const { return index; }
    bool HasIndex() const { return index >= 0; }

    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
