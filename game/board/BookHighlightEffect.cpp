/*
 * Switches a highlight object on or off, leaving the engine alone when the state already matches,
 * and registers the type with no fields added.
 */
#include "game/board/BookHighlightEffect.h"

#include "platform/engine/SceneObject.h"

namespace QLX::Runtime
{

void BookHighlightEffect::SetVisible(bool visible)
{
    if (Object().ActiveSelf() != visible)
    {
        Object().SetActive(visible);
    }
}

const Engine::Core::FieldList& BookHighlightEffect::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<BookHighlightEffect>();
    return list;
}

} // namespace QLX::Runtime
