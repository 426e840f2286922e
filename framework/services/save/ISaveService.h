#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveBlob.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <string>

namespace DIVovoziDozo::Services::Save
{

// The framework's keyed save store: always the device copy, and the cloud copy while cloud sync is on.
class ISaveService : public IService
{
  public:
    // The newest blob of the key (local and cloud merged), or null.
    virtual Engine::World::Task<SaveBlobPtr> LoadMergedAsync(std::string key,
                                                             Engine::World::CancellationToken token = {}) = 0;
    virtual Engine::World::Task<> SaveAsync(std::string key, SaveBlobPtr blob,
                                            Engine::World::CancellationToken token = {}) = 0;
    virtual Engine::World::Task<> PushLocalToCloudAsync(std::string key,
                                                        Engine::World::CancellationToken token = {}) = 0;
};

} // namespace DIVovoziDozo::Services::Save
