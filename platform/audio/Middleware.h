#pragma once

#include "platform/audio/Bus.h"
#include "platform/audio/EventInstance.h"
#include "platform/audio/EventReference.h"
#include "platform/audio/Vca.h"
#include "platform/math/Vector3.h"

#include <string>
#include <vector>

namespace Engine::World
{
class Transform;
}

namespace Engine::Audio
{

// The event-based audio middleware stand-in. Banks are JSON manifests "<name>.json" in the bank folder
// (assets/Audio/Banks by default) listing events, buses, VCAs and snapshots; event sounds are synthesized
// from recipes or read from WAV files beside the bank. Main thread only; the mixer renders it.
class Middleware
{
  public:
    // Empty text restores the default folder.
    static void SetBankFolder(std::string folder);
    static std::string BankFolder();

    // Reference-counted per name (ASCII case-insensitive). loadSamples asks for every event's sound to be rendered
    // now rather than at the first instance. Rendering runs on worker threads, so this returns at once; an
    // instance started before its sound is ready stays Starting and begins when it is. Missing or unreadable
    // bank: BankLoadError with the name and result code.
    static void LoadBank(const std::string& name, bool loadSamples);
    // One reference fewer; at 0 the bank goes, and its events' instances stop and become invalid.
    static void UnloadBank(const std::string& name);
    static bool HasBankLoaded(const std::string& name);
    static std::vector<std::string> LoadedBanks();

    // An instance of an event or snapshot ("snapshot:/...") path; EventNotFoundError when no loaded bank has it.
    static EventInstance CreateInstance(const std::string& path);
    static EventInstance CreateInstance(const EventReference& reference);
    // Starts an instance and releases it at once; it frees itself when it ends.
    static void PlayOneShot(const std::string& path);
    static void PlayOneShot(const EventReference& reference);
    static void PlayOneShot(const std::string& path, const Math::Vector3& position);
    static void PlayOneShot(const EventReference& reference, const Math::Vector3& position);

    // The instance follows the transform's position and orientation every frame until detached, released or the
    // object is destroyed.
    static void AttachInstance(const EventInstance& instance, World::Transform& transform);
    static void DetachInstance(const EventInstance& instance);
    // Where 3D events are heard from; the audio listener component sets it every frame.
    static void SetListenerAttributes(const Math::Vector3& position, const Math::Vector3& forward,
                                      const Math::Vector3& up);

    // BusNotFoundError / VcaNotFoundError for a path no loaded bank declares ("bus:/" always exists).
    static Bus GetBus(const std::string& path);
    static Vca GetVca(const std::string& path);

    // Blocks until every requested sound has been rendered (tools and tests that need sound at once).
    static void FlushSampleLoading();
    // Sounds queued or being rendered.
    static int PendingSampleLoads();

    // Live instances (snapshots included); released ones leave once they have stopped.
    static int InstanceCount();

    // When on, every middleware call is written to a list tests can read ("CreateInstance event:/X -> 1").
    static void SetRecordCalls(bool record);
    static std::vector<std::string> RecordedCalls();
    static void ClearRecordedCalls();

    // Unloads every bank, forgets instances, bus and VCA settings and restores the default folder.
    static void ResetForTests();
};

} // namespace Engine::Audio
