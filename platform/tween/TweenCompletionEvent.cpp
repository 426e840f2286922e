/*
 * Delivers a completion event to two groups in a fixed order: authored listeners, called by method
 * name on a referenced object, then handlers added at run time. The field lists describe the
 * authored data alone.
 */
#include "platform/tween/TweenCompletionEvent.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace Engine::Tween
{

const Core::FieldList& TweenAuthoredListener::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<TweenAuthoredListener>()
                                            .Add("target", &TweenAuthoredListener::target)
                                            .Add("method", &TweenAuthoredListener::method);
    return list;
}

void TweenCompletionEvent::AddAuthoredListener(World::WorldObject* target, std::string method)
{
    _authored.push_back({World::Ref<World::WorldObject>(target), std::move(method)});
}

void TweenCompletionEvent::Invoke()
{
    // Iterates over a copy, because a listener may add another one and reallocate the vector. One
    // added during the call is first reached by the next Invoke.
    const std::vector<TweenAuthoredListener> authored = _authored;
    for (const TweenAuthoredListener& listener : authored)
    {
        World::WorldObject* target = listener.target.Get();
        // A failed listener is logged and the loop goes on, so it cannot keep later ones from
        // running.
        if (target == nullptr || !Core::TypeRegistry::Invoke(*target, listener.method))
            Core::Log::Warning("[Tween] Completion listener '" + listener.method +
                               "' has no live target with that method; skipped");
    }
    _runTime.Raise();
}

const Core::FieldList& TweenCompletionEvent::Fields()
{
    // The run-time handlers are left out, so whatever copies by this list does not carry them
    // over.
    static const Core::FieldList list =
        Core::FieldList::Of<TweenCompletionEvent>().Add("_authored", &TweenCompletionEvent::_authored);
    return list;
}

} // namespace Engine::Tween
