/*
 * Raises the component's trigger id through TutorialTriggerDispatcher. Emit is the one way out:
 * OnEnable and OnStart call it when their flags are set, and EmitCustom after swapping the id.
 * They share _emitted, which only a successful raise sets.
 */
#include "game/tutorials/TutorialTriggerEmitter.h"

#include "game/play/TutorialTriggerDispatcher.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"

namespace QLX::Tutorials
{

using Engine::Core::Log;

const Engine::Core::FieldList& TutorialTriggerEmitter::Fields()
{
    using E = TutorialTriggerEmitter;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("triggerId", &E::triggerId)
                                                    .Add("emitOnEnable", &E::emitOnEnable)
                                                    .Add("emitOnStart", &E::emitOnStart)
                                                    .Add("oncePerSession", &E::oncePerSession)
                                                    .Add("verboseLogs", &E::verboseLogs);
    return list;
}

void TutorialTriggerEmitter::Emit()
{
    // With emitOnEnable and emitOnStart both on, this keeps the second call from raising the
    // trigger again, provided the first raise succeeded.
    if (oncePerSession && _emitted)
        return;
    const std::string id = Engine::Core::Strings::Trim(triggerId);
    // An id of blanks only counts as empty and leaves _emitted unset.
    if (id.empty())
    {
        if (verboseLogs)
            Log::Warning("[TutorialTriggerEmitter] Trigger id is empty.", this);
        return;
    }
    if (Playground::TutorialTriggerDispatcher::Raise(id))
    {
        _emitted = true;
        if (verboseLogs)
            Log::Info("[TutorialTriggerEmitter] Trigger emitted '" + id + "'.", this);
        return;
    }
    // Also when nothing matched (a show-once tutorial already seen): the next Emit tries again.
    if (verboseLogs)
        Log::Warning("[TutorialTriggerEmitter] Tutorial service unavailable for trigger '" + id + "'.", this);
}

void TutorialTriggerEmitter::EmitCustom(const std::string& customTriggerId)
{
    // _emitted is not reset, so with oncePerSession on, a new id given after a successful raise is
    // stored but not raised.
    triggerId = customTriggerId;
    Emit();
}

void TutorialTriggerEmitter::OnEnable()
{
    if (emitOnEnable)
        Emit();
}

void TutorialTriggerEmitter::OnStart()
{
    if (emitOnStart)
        Emit();
}

} // namespace QLX::Tutorials
