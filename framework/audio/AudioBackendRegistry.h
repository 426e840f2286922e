#pragma once

#include "framework/core/AudioBackendType.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>

namespace DIVovoziDozo::Audio
{

class IAudioBackend;

// The table through which an optional audio backend offers itself to the boot before the first scene loads.
// Filled by a load-time hook and read by the boot, so it is guarded; its factory runs under the lock.
class AudioBackendRegistry
{
  public:
    using Factory = std::function<std::shared_ptr<IAudioBackend>()>;

    // A null factory is an argument error naming "factory"; a second one for a type replaces the first.
    static void Register(AudioBackendType backendType, Factory factory);
    // True with the factory's backend; false with none when no factory is stored or it gave none. A factory's error
    // reaches the caller.
    static bool TryCreate(AudioBackendType backendType, std::shared_ptr<IAudioBackend>& backend);
    static std::size_t FactoryCount();
    // Forgets every factory (per-test reset).
    static void ResetForTests();

  private:
    static std::recursive_mutex& SyncRoot();
    static std::map<AudioBackendType, Factory>& Factories();
};

} // namespace DIVovoziDozo::Audio
