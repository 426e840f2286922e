#pragma once

#include "platform/audio/detail/BankManifest.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Transform.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine::Audio::detail
{

struct LoadedBank
{
    std::shared_ptr<BankManifest> Manifest;
    int RefCount = 0;
};

// The middleware's main-thread state: loaded banks and the call record. Instances, buses and VCAs live in the
// mixer (MixerState) because the renderer reads them.
struct MiddlewareState
{
    std::string BankFolder;
    std::vector<LoadedBank> Banks;
    std::map<uint64_t, World::Ref<World::Transform>> Attachments;
    bool Recording = false;
    std::vector<std::string> Calls;
};

MiddlewareState& Middle();
std::string EffectiveBankFolder();
void Record(const std::string& line);
// The event entry of a loaded bank by path or GUID (first loaded bank wins); null when none.
EventEntry* FindEventByPath(const std::string& path, BankManifest** bank = nullptr);
EventEntry* FindEventByGuid(const std::string& guid, BankManifest** bank = nullptr);
// Called by the mixer's per-frame update.
void UpdateMiddlewareFrame();
void ResetMiddleware();

} // namespace Engine::Audio::detail
