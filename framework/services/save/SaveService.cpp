#include "framework/services/save/SaveService.h"

#include "framework/services/save/SaveBlobFactory.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"

#include <utility>

namespace DIVovoziDozo::Services::Save
{

namespace
{

using Engine::World::CancellationToken;
using Engine::World::Task;

// Newer = later time, then higher version; at a full tie the cloud copy wins.
SaveBlobPtr PickNewer(const SaveBlobPtr& local, const SaveBlobPtr& cloud)
{
    if (!local)
        return cloud;
    if (!cloud)
        return local;
    if (local->UpdatedAtUnix() != cloud->UpdatedAtUnix())
        return local->UpdatedAtUnix() > cloud->UpdatedAtUnix() ? local : cloud;
    if (local->Version() != cloud->Version())
        return local->Version() > cloud->Version() ? local : cloud;
    return cloud;
}

bool CloudNeeds(const SaveBlobPtr& merged, const SaveBlobPtr& cloud)
{
    if (!cloud)
        return true;
    if (merged->UpdatedAtUnix() != cloud->UpdatedAtUnix())
        return merged->UpdatedAtUnix() > cloud->UpdatedAtUnix();
    return merged->Version() > cloud->Version();
}

} // namespace

SaveService::SaveService(std::shared_ptr<ILocalSaveProvider> localProvider,
                         std::shared_ptr<ICloudSaveProvider> cloudProvider, bool enableCloudSync)
    : _localProvider(std::move(localProvider)), _cloudProvider(std::move(cloudProvider))
{
    if (!_localProvider)
        throw Engine::Core::ArgumentNullError("localProvider");
    _cloudSyncEnabled = enableCloudSync && _cloudProvider != nullptr;
}

void SaveService::EnableCloudSync(std::shared_ptr<ICloudSaveProvider> provider)
{
    if (!provider)
        throw Engine::Core::ArgumentNullError("provider");
    _cloudProvider = std::move(provider);
    _cloudSyncEnabled = true;
}

void SaveService::SetCloudSyncEnabled(bool enabled)
{
    _cloudSyncEnabled = enabled && _cloudProvider != nullptr;
}

void SaveService::DisableCloudSync()
{
    _cloudSyncEnabled = false;
}

std::size_t SaveService::PendingPushCount() const
{
    std::lock_guard lock(_pushLock);
    return _pushes.size();
}

SaveBlobPtr SaveService::LoadLocal(const std::string& key)
{
    std::lock_guard lock(_deviceLock);
    return _localProvider->Load(key);
}

Task<SaveCopies> SaveService::ReadCopiesAsync(std::string key, CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    SaveCopies copies;
    copies.local = LoadLocal(key);
    if (!CloudActive())
        co_return copies;

    auto pin = PinForAsync();
    auto cloudProvider = _cloudProvider;
    copies.cloudAsked = true;
    try
    {
        copies.cloud = co_await cloudProvider->LoadAsync(key, token);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        throw;
    }
    catch (const Engine::Core::ArgumentError&)
    {
        throw;
    }
    catch (...)
    {
        copies.cloudError = std::current_exception();
    }
    {
        std::lock_guard lock(_pushLock);
        if (copies.cloudError)
            _cloudUnread.insert(key);
        else
            _cloudUnread.erase(key);
    }
    // A save may have reached the device while the cloud was asked; the merge must see it.
    copies.local = LoadLocal(key);
    co_return copies;
}

Task<SaveMergeResult> SaveService::MergeAsync(std::string key, CancellationToken token)
{
    SaveCopies copies = co_await ReadCopiesAsync(key, token);
    if (!copies.cloudAsked)
        co_return SaveMergeResult{copies.local, nullptr};
    if (copies.cloudError)
    {
        Engine::Core::Log::Warning("[SAVEDATA] Merge kept the device copy key=" + key +
                                   ": the cloud copy could not be read, nothing pushed");
        co_return SaveMergeResult{copies.local, copies.cloudError};
    }

    const SaveBlobPtr picked = PickNewer(copies.local, copies.cloud);
    if (!picked)
        co_return SaveMergeResult{};
    if (picked != copies.local)
    {
        std::lock_guard lock(_deviceLock);
        try
        {
            // Read again under the lock: a save that landed since the cloud answered is newer than both.
            const SaveBlobPtr current = _localProvider->Load(key);
            if (current == copies.local || PickNewer(current, picked) == picked)
                _localProvider->Save(key, picked);
        }
        catch (const Engine::Core::IOError&)
        {
            // Logged by the provider; the device copy stays older until the next merge repairs it.
        }
    }
    if (CloudNeeds(picked, copies.cloud))
        SchedulePush(key, picked).Forget();
    co_return SaveMergeResult{picked, nullptr};
}

Task<SaveBlobPtr> SaveService::LoadMergedAsync(std::string key, CancellationToken token)
{
    SaveMergeResult merged = co_await MergeAsync(std::move(key), token);
    co_return merged.blob;
}

Task<> SaveService::SaveAsync(std::string key, SaveBlobPtr blob, CancellationToken token)
{
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    token.ThrowIfCancellationRequested();
    if (!SaveBlobFactory::Validate(blob))
        throw Engine::Core::ArgumentError("blob", "Invalid save blob hash.");

    {
        std::lock_guard lock(_deviceLock);
        _localProvider->Save(key, blob);
    }
    // The device copy is stored; the cloud catches up on its own time, and a lost answer holds up only the cloud.
    if (CloudActive())
        SchedulePush(key, std::move(blob)).Forget();
    co_return;
}

Task<> SaveService::PushLocalToCloudAsync(std::string key, CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    if (!CloudActive())
        co_return;
    SaveBlobPtr local = LoadLocal(key);
    if (!local)
        co_return;
    auto pin = PinForAsync();
    co_await SchedulePush(key, std::move(local), true);
}

Task<bool> SaveService::SchedulePush(const std::string& key, SaveBlobPtr blob, bool force)
{
    Engine::World::TaskCompletionSource<bool> done;
    bool start = false;
    {
        std::lock_guard lock(_pushLock);
        PushQueue& queue = _pushes[key];
        queue.next = std::move(blob);
        queue.force = queue.force || force;
        queue.waiters.push_back(done);
        start = !queue.running;
        queue.running = true;
    }
    if (start)
        RunPushesAsync(key).Forget();
    return done.Task();
}

Task<> SaveService::RunPushesAsync(std::string key)
{
    auto pin = PinForAsync();
    for (;;)
    {
        SaveBlobPtr blob;
        bool force = false;
        std::vector<Engine::World::TaskCompletionSource<bool>> waiters;
        {
            std::lock_guard lock(_pushLock);
            auto queue = _pushes.find(key);
            if (queue == _pushes.end() || !queue->second.next)
            {
                if (queue != _pushes.end())
                    _pushes.erase(queue);
                break;
            }
            blob = std::move(queue->second.next);
            queue->second.next = nullptr;
            force = std::exchange(queue->second.force, false);
            waiters = std::move(queue->second.waiters);
            queue->second.waiters.clear();
        }
        const PushOutcome outcome = co_await PushAsync(key, blob, force);
        for (const auto& waiter : waiters)
        {
            if (outcome == PushOutcome::Canceled)
                waiter.TrySetCanceled();
            else
                waiter.TrySetResult(outcome == PushOutcome::Accepted);
        }
    }
}

Task<SaveService::PushOutcome> SaveService::PushAsync(std::string key, SaveBlobPtr blob, bool force)
{
    if (!CloudActive())
        co_return PushOutcome::Failed;
    auto cloudProvider = _cloudProvider;
    bool held = false;
    {
        std::lock_guard lock(_pushLock);
        held = !force && _cloudUnread.count(key) != 0;
    }
    if (held)
    {
        // Read before writing over it: a copy nobody has seen may be newer than this device's.
        SaveBlobPtr cloud;
        bool read = false;
        try
        {
            cloud = co_await cloudProvider->LoadAsync(key, {});
            read = true;
        }
        catch (...)
        {
            read = false;
        }
        if (!read)
        {
            Engine::Core::Log::Info("[SAVEDATA] Push held key=" + key + ": the cloud copy could not be read");
            co_return PushOutcome::Failed;
        }
        {
            std::lock_guard lock(_pushLock);
            _cloudUnread.erase(key);
        }
        // A newer cloud copy stays; the next merge brings it to the device.
        if (!CloudNeeds(blob, cloud))
            co_return PushOutcome::Failed;
    }
    // The player is read before the request: an account change while it is in flight must not credit the new
    // player with a blob sent to the old one.
    auto slot = std::make_pair(cloudProvider->CurrentPlayerId(), key);
    if (auto last = _lastPushedHashes.find(slot); last != _lastPushedHashes.end() && last->second == blob->Hash())
        co_return PushOutcome::Accepted;

    bool accepted = false;
    try
    {
        accepted = co_await cloudProvider->SaveAsync(key, blob, {});
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        co_return PushOutcome::Canceled;
    }
    catch (...)
    {
        // A failed push (refused, offline, timed out) leaves the local copy saved; the next save, merge or push of
        // the key tries again.
        accepted = false;
    }
    if (!accepted)
        co_return PushOutcome::Failed;
    _lastPushedHashes[slot] = blob->Hash();
    co_return PushOutcome::Accepted;
}

} // namespace DIVovoziDozo::Services::Save
