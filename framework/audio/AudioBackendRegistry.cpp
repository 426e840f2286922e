/*
 * Keeps one factory per backend type in a process-wide map and creates backends from it on
 * request. The map and its mutex are function-local statics, so they exist from first use, even
 * during static initialisation. The mutex is recursive because a factory runs under it and may
 * call the registry again on the same thread.
 */
#include "framework/audio/AudioBackendRegistry.h"

#include "framework/audio/IAudioBackend.h"
#include "platform/core/Errors.h"

namespace DIVovoziDozo::Audio
{

std::recursive_mutex& AudioBackendRegistry::SyncRoot()
{
    static std::recursive_mutex mutex;
    return mutex;
}

std::map<AudioBackendType, AudioBackendRegistry::Factory>& AudioBackendRegistry::Factories()
{
    static std::map<AudioBackendType, Factory> factories;
    return factories;
}

void AudioBackendRegistry::Register(AudioBackendType backendType, Factory factory)
{
    if (!factory)
        throw Engine::Core::ArgumentNullError("factory");
    std::lock_guard<std::recursive_mutex> lock(SyncRoot());
    Factories()[backendType] = std::move(factory);
}

bool AudioBackendRegistry::TryCreate(AudioBackendType backendType, std::shared_ptr<IAudioBackend>& backend)
{
    std::lock_guard<std::recursive_mutex> lock(SyncRoot());
    // Cleared first, so the caller's old backend does not survive a failed lookup or a factory
    // that throws.
    backend.reset();
    auto it = Factories().find(backendType);
    if (it == Factories().end())
        return false;
    backend = it->second();
    return backend != nullptr;
}

std::size_t AudioBackendRegistry::FactoryCount()
{
    std::lock_guard<std::recursive_mutex> lock(SyncRoot());
    return Factories().size();
}

void AudioBackendRegistry::ResetForTests()
{
    std::lock_guard<std::recursive_mutex> lock(SyncRoot());
    Factories().clear();
}

} // namespace DIVovoziDozo::Audio
