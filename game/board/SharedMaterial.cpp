/*
 * Builds the field list once, on the first call, and returns it by reference.
 */
#include "game/board/SharedMaterial.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& SharedMaterial::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SharedMaterial>();
    return list;
}

} // namespace QLX::Runtime
