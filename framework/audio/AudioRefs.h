#pragma once

#include "platform/assets/Asset.h"

#include <string>

namespace DIVovoziDozo::Audio
{

class IAudioRuntime;

// Designer-facing references to one middleware event, snapshot, bus or VCA.
class AudioEventRef : public Engine::Assets::Asset
{
  public:
    // The event's path as text; the reference is set when it is not empty.
    const std::string& EventPath() const { return eventReference; }
    std::string GetEventPath() const { return eventReference; }
    const std::string& EventReference() const { return eventReference; }
    bool IsValid() const { return !eventReference.empty(); }
    static const Engine::Core::FieldList& Fields();

    std::string eventReference;
};

class AudioSnapshotRef : public Engine::Assets::Asset
{
  public:
    const std::string& SnapshotPath() const { return snapshotReference; }
    std::string GetSnapshotPath() const { return snapshotReference; }
    const std::string& SnapshotReference() const { return snapshotReference; }
    bool IsValid() const { return !snapshotReference.empty(); }
    static const Engine::Core::FieldList& Fields();

    std::string snapshotReference;
};

class AudioBusRef : public Engine::Assets::Asset
{
  public:
    const std::string& BusPath() const { return busPath; }
    // Not blank.
    bool IsValid() const;
    static const Engine::Core::FieldList& Fields();

    std::string busPath;
};

class AudioVcaRef : public Engine::Assets::Asset
{
  public:
    const std::string& VcaPath() const { return vcaPath; }
    bool IsValid() const;
    static const Engine::Core::FieldList& Fields();

    std::string vcaPath;
};

// How components and game code reach the event-path operations.
class AudioRuntimeUtility
{
  public:
    // True only when a service is registered as IAudioService, it is an IAudioRuntime and it supports runtime
    // features.
    static bool TryGetRuntime(IAudioRuntime*& runtime);
};

} // namespace DIVovoziDozo::Audio
