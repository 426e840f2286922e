#pragma once

#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "platform/engine/AsyncSemaphore.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace DIVovoziDozo::Services::Save
{

// Writes through the local provider and, while cloud sync is on, keeps the cloud provider up to date: a load merges
// both copies and repairs the older side. One permit serialises every load, save and push of the instance, cloud
// traffic included. Failures come back through the returned task. Continuations run on the main thread.
class SaveService : public ISaveService, public std::enable_shared_from_this<SaveService>
{
  public:
    // A null local provider is an argument error naming "localProvider"; cloud sync starts on only when asked and
    // a cloud provider is given.
    SaveService(std::shared_ptr<ILocalSaveProvider> localProvider, std::shared_ptr<ICloudSaveProvider> cloudProvider,
                bool enableCloudSync);

    // A failed local repair (the cloud copy won) is already logged by the provider and does not fail the load: the
    // newer blob is still returned, and the next merge repairs again.
    Engine::World::Task<SaveBlobPtr> LoadMergedAsync(std::string key,
                                                     Engine::World::CancellationToken token = {}) override;
    // Refuses a blob that fails validation ("Invalid save blob hash.", parameter "blob"). The caller picks the
    // version; nothing is compared with what is stored. A failed local write faults the task with the provider's
    // IOError and nothing is pushed.
    Engine::World::Task<> SaveAsync(std::string key, SaveBlobPtr blob,
                                    Engine::World::CancellationToken token = {}) override;
    // Pushes the local blob without reading the cloud first: a newer cloud copy is overwritten.
    Engine::World::Task<> PushLocalToCloudAsync(std::string key, Engine::World::CancellationToken token = {}) override;

    // Installs the provider (replacing any earlier one) and turns sync on. A null provider is an argument error
    // naming "provider".
    void EnableCloudSync(std::shared_ptr<ICloudSaveProvider> provider);
    // On only while a cloud provider is installed.
    void SetCloudSyncEnabled(bool enabled);
    // The installed provider stays.
    void DisableCloudSync();
    bool IsCloudSyncEnabled() const { return _cloudSyncEnabled; }

    // Keeps the service alive while one of its operations is suspended.
    std::shared_ptr<const void> PinForAsync() const { return weak_from_this().lock(); }

  private:
    bool CloudActive() const { return _cloudSyncEnabled && _cloudProvider != nullptr; }
    // Runs only while the caller holds the gate; never takes it.
    Engine::World::Task<> PushAsync(std::string key, SaveBlobPtr blob, Engine::World::CancellationToken token);

    std::shared_ptr<ILocalSaveProvider> _localProvider;
    std::shared_ptr<ICloudSaveProvider> _cloudProvider;
    bool _cloudSyncEnabled = false;
    Engine::World::AsyncSemaphore _gate{1, 1};
    // Hash of the last blob the cloud accepted, per (cloud player, key); memory only. Keyed by player so that after
    // a change of account the first merge or save pushes the device copy to the new player's empty data.
    std::map<std::pair<std::string, std::string>, std::string> _lastPushedHashes;
};

} // namespace DIVovoziDozo::Services::Save
