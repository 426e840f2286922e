#pragma once

#include "framework/services/save/ICloudSaveProvider.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "platform/engine/TaskCompletionSource.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace DIVovoziDozo::Services::Save
{

// Writes through the local provider and, while cloud sync is on, keeps the cloud provider up to date: a load merges
// both copies and repairs the older side. A device write never waits on the cloud: saves finish once the device copy
// is stored, and the push runs after it, one at a time per key, always sending the newest blob still waiting; a
// lost or slow cloud answer (ended by the cloud's request time-out) delays only the cloud copy. A merge that cannot
// read the cloud keeps the device copy and pushes nothing; until the cloud copy of that key has been read again, a
// push of it first reads the cloud and never goes over a newer copy. Failures come back through the returned task.
// Continuations run on the main thread.
class SaveService : public ISaveService, public std::enable_shared_from_this<SaveService>
{
  public:
    // A null local provider is an argument error naming "localProvider"; cloud sync starts on only when asked and
    // a cloud provider is given.
    SaveService(std::shared_ptr<ILocalSaveProvider> localProvider, std::shared_ptr<ICloudSaveProvider> cloudProvider,
                bool enableCloudSync);

    // A failed local repair (the cloud copy won) is already logged by the provider and does not fail the load: the
    // newer blob is still returned, and the next merge repairs again. When the cloud cannot be read, the device
    // copy is returned, nothing is pushed, and a warning is logged (MergeAsync reports it to the caller).
    Engine::World::Task<SaveBlobPtr> LoadMergedAsync(std::string key,
                                                     Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<SaveMergeResult> MergeAsync(std::string key,
                                                    Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<SaveCopies> ReadCopiesAsync(std::string key,
                                                    Engine::World::CancellationToken token = {}) override;
    // Refuses a blob that fails validation ("Invalid save blob hash.", parameter "blob"). The caller picks the
    // version; nothing is compared with what is stored. Completes once the device copy is written (a failed write
    // faults the task with the provider's IOError and nothing is pushed); the push follows on its own.
    Engine::World::Task<> SaveAsync(std::string key, SaveBlobPtr blob,
                                    Engine::World::CancellationToken token = {}) override;
    // Pushes the local blob without reading the cloud first (a newer cloud copy is overwritten) and waits for the
    // cloud's answer; a cancellation raised by the cloud provider reaches the caller.
    Engine::World::Task<> PushLocalToCloudAsync(std::string key, Engine::World::CancellationToken token = {}) override;

    // Installs the provider (replacing any earlier one) and turns sync on. A null provider is an argument error
    // naming "provider".
    void EnableCloudSync(std::shared_ptr<ICloudSaveProvider> provider);
    // On only while a cloud provider is installed.
    void SetCloudSyncEnabled(bool enabled);
    // The installed provider stays.
    void DisableCloudSync();
    bool IsCloudSyncEnabled() const { return _cloudSyncEnabled; }

    // Keys whose push is in flight or waiting.
    std::size_t PendingPushCount() const;

    // Keeps the service alive while one of its operations is suspended.
    std::shared_ptr<const void> PinForAsync() const { return weak_from_this().lock(); }

  private:
    enum class PushOutcome
    {
        Accepted,
        Failed,
        Canceled
    };
    // The waiting push of one key: the newest blob not yet sent, and who waits for it.
    struct PushQueue
    {
        SaveBlobPtr next;
        // Asked for explicitly: sent even while the key's cloud copy is unread.
        bool force = false;
        std::vector<Engine::World::TaskCompletionSource<bool>> waiters;
        bool running = false;
    };

    bool CloudActive() const { return _cloudSyncEnabled && _cloudProvider != nullptr; }
    SaveBlobPtr LoadLocal(const std::string& key);
    // Queues the blob as the key's next push (replacing an older one still waiting) and starts the key's pusher
    // when none runs. The task ends when that blob, or a newer one queued after it, has been answered.
    Engine::World::Task<bool> SchedulePush(const std::string& key, SaveBlobPtr blob, bool force = false);
    Engine::World::Task<> RunPushesAsync(std::string key);
    Engine::World::Task<PushOutcome> PushAsync(std::string key, SaveBlobPtr blob, bool force);

    std::shared_ptr<ILocalSaveProvider> _localProvider;
    std::shared_ptr<ICloudSaveProvider> _cloudProvider;
    bool _cloudSyncEnabled = false;
    // Guards the device read and write pairs of a merge against a save in between; never held across a wait.
    std::mutex _deviceLock;
    mutable std::mutex _pushLock;
    std::map<std::string, PushQueue> _pushes;
    // Keys whose last cloud read failed: a push of one reads the cloud copy first (it would otherwise overwrite a
    // copy nobody has seen). Memory only.
    std::set<std::string> _cloudUnread;
    // Hash of the last blob the cloud accepted, per (cloud player, key); memory only. Keyed by player so that after
    // a change of account the first merge or save pushes the device copy to the new player's empty data.
    std::map<std::pair<std::string, std::string>, std::string> _lastPushedHashes;
};

} // namespace DIVovoziDozo::Services::Save
