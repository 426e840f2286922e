#pragma once

#include "platform/audio/detail/BankManifest.h"

#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio::detail
{

// Renders event sounds on worker threads so that no frame waits for synthesis: a loaded bank asks for its
// samples here and returns at once; an instance started before its sound is ready waits in Starting and begins
// when it is (as the real middleware does while it streams sample data in).
class SampleLoader
{
  public:
    enum class Priority
    {
        // Bank preloads: in request order.
        Background,
        // An instance is waiting for this sound: ahead of everything queued.
        Urgent
    };

    // The clips land in def->Clips with def->SamplesReady set, under the mixer lock. An event without sources is
    // ready at once.
    // budget: the bank's shared count of synthesized samples left (may be null).
    static void Request(const std::shared_ptr<EventDef>& def, std::string folder, std::vector<ClipSource> sources,
                        std::shared_ptr<std::atomic<std::int64_t>> budget, Priority priority);
    // Blocks until nothing is queued or being rendered.
    static void Flush();
    // Jobs queued or being rendered.
    static int Pending();
    // Drops what is queued and waits for the jobs being rendered (per-test reset); also lifts a hold.
    static void CancelAll();
    // Tests: while held the workers take no new job, so a test can look at an instance whose sound is not there
    // yet. Flush lifts the hold.
    static void SetHeld(bool held);
};

} // namespace Engine::Audio::detail
