#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveBlob.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"

#include <exception>
#include <string>

namespace DIVovoziDozo::Services::Save
{

// Both copies of one key as read, nothing written.
struct SaveCopies
{
    SaveBlobPtr local;
    SaveBlobPtr cloud;
    // The cloud was asked (sync on and a provider installed).
    bool cloudAsked = false;
    // Why the cloud copy could not be read (CloudSaveUnavailableError); null when it was read or not asked.
    std::exception_ptr cloudError;
};

// What a merge gave: the newest copy, and whether the cloud could be read at all.
struct SaveMergeResult
{
    // The newer copy; the device copy when the cloud could not be read.
    SaveBlobPtr blob;
    // Set when the cloud copy could not be read: the device copy was kept for this run and nothing was pushed.
    std::exception_ptr cloudError;
};

// The framework's keyed save store: always the device copy, and the cloud copy while cloud sync is on.
class ISaveService : public IService
{
  public:
    // The newest blob of the key (local and cloud merged), or null. When the cloud cannot be read, the device copy.
    virtual Engine::World::Task<SaveBlobPtr> LoadMergedAsync(std::string key,
                                                             Engine::World::CancellationToken token = {}) = 0;
    virtual Engine::World::Task<> SaveAsync(std::string key, SaveBlobPtr blob,
                                            Engine::World::CancellationToken token = {}) = 0;
    virtual Engine::World::Task<> PushLocalToCloudAsync(std::string key,
                                                        Engine::World::CancellationToken token = {}) = 0;

    // LoadMergedAsync that also says whether the cloud could be read.
    virtual Engine::World::Task<SaveMergeResult> MergeAsync(std::string key,
                                                            Engine::World::CancellationToken token = {})
    {
        SaveMergeResult merged;
        merged.blob = co_await LoadMergedAsync(std::move(key), token);
        co_return merged;
    }
    // Both copies, for callers that merge a record field by field; writes and pushes nothing.
    virtual Engine::World::Task<SaveCopies> ReadCopiesAsync(std::string key,
                                                            Engine::World::CancellationToken token = {})
    {
        SaveCopies copies;
        copies.local = co_await LoadMergedAsync(std::move(key), token);
        co_return copies;
    }
};

} // namespace DIVovoziDozo::Services::Save
