#include "framework/services/save/SaveService.h"

#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveGateHold.h"
#include "platform/core/Errors.h"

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

Task<SaveBlobPtr> SaveService::LoadMergedAsync(std::string key, CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    co_await _gate.WaitAsync(token);
    SaveGateHold hold(_gate);

    SaveBlobPtr local = _localProvider->Load(key);
    if (!CloudActive())
        co_return local;

    auto cloudProvider = _cloudProvider;
    SaveBlobPtr cloud = co_await cloudProvider->LoadAsync(key, token);
    SaveBlobPtr picked = PickNewer(local, cloud);
    if (!picked)
        co_return nullptr;
    if (picked != local)
    {
        try
        {
            _localProvider->Save(key, picked);
        }
        catch (const Engine::Core::IOError&)
        {
            // Logged by the provider; the device copy stays older until the next merge repairs it.
        }
    }
    if (CloudNeeds(picked, cloud))
        co_await PushAsync(key, picked, token);
    co_return picked;
}

Task<> SaveService::SaveAsync(std::string key, SaveBlobPtr blob, CancellationToken token)
{
    if (!blob)
        throw Engine::Core::ArgumentNullError("blob");
    token.ThrowIfCancellationRequested();
    if (!SaveBlobFactory::Validate(blob))
        throw Engine::Core::ArgumentError("blob", "Invalid save blob hash.");

    co_await _gate.WaitAsync(token);
    SaveGateHold hold(_gate);
    _localProvider->Save(key, blob);
    if (CloudActive())
        co_await PushAsync(key, blob, token);
}

Task<> SaveService::PushLocalToCloudAsync(std::string key, CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    if (!CloudActive())
        co_return;

    co_await _gate.WaitAsync(token);
    SaveGateHold hold(_gate);
    SaveBlobPtr local = _localProvider->Load(key);
    if (!local)
        co_return;
    co_await PushAsync(key, local, token);
}

Task<> SaveService::PushAsync(std::string key, SaveBlobPtr blob, CancellationToken token)
{
    if (!CloudActive())
        co_return;
    auto cloudProvider = _cloudProvider;
    // The player is read before the request: an account change while it is in flight must not credit the new
    // player with a blob sent to the old one.
    auto slot = std::make_pair(cloudProvider->CurrentPlayerId(), key);
    if (auto last = _lastPushedHashes.find(slot); last != _lastPushedHashes.end() && last->second == blob->Hash())
        co_return;

    bool accepted = false;
    try
    {
        accepted = co_await cloudProvider->SaveAsync(key, blob, token);
    }
    catch (const Engine::Core::OperationCanceledError&)
    {
        throw;
    }
    catch (...)
    {
        // A failed push leaves the local copy saved; the next save, merge or push of the key tries again.
        accepted = false;
    }
    if (accepted)
        _lastPushedHashes[slot] = blob->Hash();
}

} // namespace DIVovoziDozo::Services::Save
