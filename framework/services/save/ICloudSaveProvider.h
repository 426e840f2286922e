#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveBlob.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>

namespace DIVovoziDozo::Services::Save
{

// The signed-in player's copy of the save keys in the cloud.
class ICloudSaveProvider : public IService
{
  public:
    // The stored blob, or null when the cloud holds none (or only an unreadable one, or one failing validation).
    // A request that fails (no session, offline, time-out, service error) faults the task with
    // CloudSaveUnavailableError: the caller must not take it for "no copy".
    virtual Engine::World::Task<SaveBlobPtr> LoadAsync(std::string key, Engine::World::CancellationToken token) = 0;
    // True when the cloud accepted the blob.
    virtual Engine::World::Task<bool> SaveAsync(std::string key, SaveBlobPtr blob,
                                                Engine::World::CancellationToken token) = 0;
    // The cloud player whose data this provider reaches now ("" when none is known); what was pushed for one
    // player says nothing about another player's data.
    virtual std::string CurrentPlayerId() const { return {}; }
};

} // namespace DIVovoziDozo::Services::Save
