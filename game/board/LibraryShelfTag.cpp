/*
 * Lists the shelf tag's index as a named field, built once on first call.
 */
#include "game/board/LibraryShelfTag.h"

namespace QLX::Runtime
{

const Engine::Core::FieldList& LibraryShelfTag::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<LibraryShelfTag>().Add("index", &LibraryShelfTag::index);
    return list;
}

} // namespace QLX::Runtime
