#pragma once

#include "platform/core/Fields.h"

namespace Engine::Render::detail
{

// A member the cloner copies whole (shared meshes, materials, property blocks) although the field kinds have no
// word for it: it is a record whose field list is empty, so the copy is one assignment and serialisers see nothing
// inside.
template <class T> struct SharedValue
{
    T value{};

    static const Core::FieldList& Fields()
    {
        static const Core::FieldList list = Core::FieldList::Of<SharedValue<T>>();
        return list;
    }
};

} // namespace Engine::Render::detail
