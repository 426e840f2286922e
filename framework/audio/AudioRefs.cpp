/*
 * Gives the four reference assets their field lists, the bus and VCA references their blank check,
 * and game code its way from the service locator to the event-path interface.
 */
#include "framework/audio/AudioRefs.h"

#include "framework/audio/IAudioRuntime.h"
#include "framework/core/ServicesLocator.h"
#include "platform/core/Fields.h"
#include "platform/core/Strings.h"

namespace DIVovoziDozo::Audio
{

const Engine::Core::FieldList& AudioEventRef::Fields()
{
    // The second entry reaches the same member under the name EventPath, with the Named flag.
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioEventRef>()
            .Add("eventReference", &AudioEventRef::eventReference)
            .Add("EventPath", &AudioEventRef::eventReference, Engine::Core::FieldFlags::Named);
    return list;
}

const Engine::Core::FieldList& AudioSnapshotRef::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioSnapshotRef>().Add("snapshotReference", &AudioSnapshotRef::snapshotReference);
    return list;
}

bool AudioBusRef::IsValid() const
{
    // A path of spaces alone counts as unset here, while the event and snapshot references only
    // test for empty.
    return !Engine::Core::Strings::Trim(busPath).empty();
}

const Engine::Core::FieldList& AudioBusRef::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioBusRef>().Add("busPath", &AudioBusRef::busPath);
    return list;
}

bool AudioVcaRef::IsValid() const
{
    return !Engine::Core::Strings::Trim(vcaPath).empty();
}

const Engine::Core::FieldList& AudioVcaRef::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<AudioVcaRef>().Add("vcaPath", &AudioVcaRef::vcaPath);
    return list;
}

bool AudioRuntimeUtility::TryGetRuntime(IAudioRuntime*& runtime)
{
    runtime = nullptr;
    std::shared_ptr<IAudioService> service;
    if (!ServicesLocator::TryGet(service))
        return false;
    auto* asRuntime = dynamic_cast<IAudioRuntime*>(service.get());
    // Set even when the features are unsupported and the result is false, so go by the return
    // value, not by null. The raw pointer does not keep the service alive.
    runtime = asRuntime;
    return asRuntime != nullptr && asRuntime->SupportsRuntimeFeatures();
}

} // namespace DIVovoziDozo::Audio
