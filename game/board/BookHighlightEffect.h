#pragma once

#include "platform/core/Fields.h"
#include "platform/engine/Component.h"

namespace QLX::Runtime
{

// One highlight object of a book, shown while the book is the drop target or celebrated.
class BookHighlightEffect final : public Engine::World::Component
{
  public:
    // Activates or deactivates the object when its active state differs.
    void SetVisible(bool visible);
    static const Engine::Core::FieldList& Fields();
};

} // namespace QLX::Runtime
