#pragma once

#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "platform/engine/AsyncSemaphore.h"

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo::SaveSystem
{

// The slot-based save system. One permit serialises the writing operations (the loading part of InitializeAsync,
// create, delete, select, save, and the slot-list part of a cloud sync; the sync merges each slot's data after
// releasing it); reads take none. A save counts its version on from the cached or the device copy, so it never
// waits for the cloud. The permit is always taken before the save service's
// own gate, never the other way round. A failed re-read of the metadata leaves the live slot list as it was; a
// failed write faults the operation and leaves the slot list, active slot and cached versions as they were.
// The device and cloud slot lists are merged by slot id whenever the metadata is read, so no side's slot is lost;
// a damaged device list is logged and kept aside, and the list is rebuilt from the slot files that still read.
// SyncCloudAsync faults with CloudSaveUnavailableError when the cloud could not be read (the device copies are
// kept and nothing is pushed over the cloud).
class SaveSystemService : public ISaveSystem, public std::enable_shared_from_this<SaveSystemService>
{
  public:
    // Stored under the metadata key.
    struct SlotMetadata
    {
        std::string id;
        std::string displayName;
        std::int64_t createdAtUnix = 0;
        std::int64_t updatedAtUnix = 0;
        std::int64_t lastUsedAtUnix = 0;
        bool cloudEnabled = false;

        static const Engine::Core::FieldList& Fields();
    };

    struct SaveSystemState
    {
        // Always written as 1; not checked on reading.
        std::int32_t version = 1;
        std::string activeSlotId;
        std::vector<SlotMetadata> slots;

        static const Engine::Core::FieldList& Fields();
    };

    // Stored under the slot key; the caller's data embedded as a JSON string.
    struct SlotPayloadEnvelope
    {
        std::string slotId;
        std::string payload;
        // Written, never read.
        std::string type;

        static const Engine::Core::FieldList& Fields();
    };

    // A null save service is an argument error naming "saveService"; no configuration means the default one.
    SaveSystemService(std::shared_ptr<Services::Save::ISaveService> saveService,
                      std::shared_ptr<Services::Save::ILocalSaveProvider> localProvider,
                      std::optional<SaveSystemConfiguration> configuration = std::nullopt);

    SaveSlotInfoPtr ActiveSlot() const override { return _activeSlot; }
    const std::vector<SaveSlotInfoPtr>& Slots() const override { return _slots; }

    Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<SaveSlotInfoPtr> CreateSlotAsync(std::string displayName, bool setActive,
                                                         Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<bool> DeleteSlotAsync(std::string slotId, Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<bool> SetActiveSlotAsync(std::string slotId,
                                                 Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<> SaveJsonAsync(std::string payloadJson, std::string typeName,
                                        Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<std::optional<std::string>> LoadRawAsync(Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<bool> HasDataAsync(Engine::World::CancellationToken token = {}) override;
    Engine::World::Task<> SyncCloudAsync(Engine::World::CancellationToken token = {}) override;

    const SaveSystemConfiguration& Configuration() const { return _configuration; }
    bool IsInitialized() const { return _initialized; }

    // Keeps the service alive while one of its operations is suspended.
    std::shared_ptr<const void> PinForAsync() const { return weak_from_this().lock(); }

    // Slot ids are 1 to 64 ASCII letters, digits, "-" or "_" (the system makes 32 lower-case hex digits): an id
    // becomes part of a file name and a cloud key, so anything else is refused when read.
    static bool IsWellFormedSlotId(const std::string& slotId);

  private:
    // One side's slot list as read.
    struct SlotList
    {
        std::vector<SaveSlotInfoPtr> slots;
        // Empty when the stored active id names no slot of the list.
        std::string activeId;
        // A record was read (an empty list counts).
        bool present = false;
        // Rebuilt from the slot files rather than read from a record.
        bool recovered = false;
    };
    struct MetadataRead
    {
        std::vector<SaveSlotInfoPtr> slots;
        SaveSlotInfoPtr active;
        // The newest stored metadata blob; the next write counts on from its version.
        Services::Save::SaveBlobPtr blob;
        // The merged list is not what both sides store: write it back, as this stored blob when one side already
        // holds exactly the merged list, else as a new one.
        bool needsWrite = false;
        Services::Save::SaveBlobPtr storeAsIs;
        // The cloud copy could not be read: only the device copy was used.
        std::exception_ptr cloudError;
    };

    // Reads both copies of the metadata and merges their slot lists by id without touching the live state;
    // ApplyMetadata installs a read that succeeded and PersistReadAsync writes back what the merge changed.
    Engine::World::Task<MetadataRead> ReadMetadataAsync(Engine::World::CancellationToken token);
    void ApplyMetadata(MetadataRead read);
    Engine::World::Task<> PersistReadAsync(Services::Save::SaveBlobPtr storeAsIs,
                                           Engine::World::CancellationToken token);
    // Unreadable records are logged and count as absent; malformed and repeated ids are logged and skipped.
    SlotList ParseSlotList(const Services::Save::SaveBlobPtr& blob, const char* side) const;
    // The slots whose data files still read, for when the stored list is damaged or gone.
    SlotList RecoverSlotsFromFiles() const;
    // Union by id, newest record per slot; an untouched default slot one side made on its own (an offline first
    // start) is dropped when it holds no data and the other side has slots.
    Engine::World::Task<SlotList> MergeSlotListsAsync(SlotList newer, SlotList older,
                                                      Engine::World::CancellationToken token);
    // True unless both copies of the slot's data were read and neither exists.
    Engine::World::Task<bool> SlotMayHoldDataAsync(std::string slotId, Engine::World::CancellationToken token);
    Engine::World::Task<> WriteMetadataAsync(Engine::World::CancellationToken token);
    struct LiveSlots
    {
        std::vector<SaveSlotInfoPtr> slots;
        SaveSlotInfoPtr active;
    };
    LiveSlots CurrentSlots() const { return LiveSlots{_slots, _activeSlot}; }
    // Writes the metadata; when the device write fails (IOError) the slot list and active slot go back to `before`,
    // so memory never shows a change that was not stored. The error still reaches the caller.
    Engine::World::Task<> CommitMetadataAsync(LiveSlots before, Engine::World::CancellationToken token);
    Engine::World::Task<std::optional<SlotPayloadEnvelope>>
    ReadActiveEnvelopeAsync(Engine::World::CancellationToken token);

    // Appends a new slot; it becomes active when asked or when it is the only one.
    SaveSlotInfoPtr AddSlot(std::string displayName, bool setActive);
    std::string DefaultSlotName(std::size_t slotCount) const;
    void ReplaceSlot(const SaveSlotInfoPtr& current, SaveSlotInfoPtr replacement);
    // A read never puts back a blob older than one a save cached meanwhile.
    void CacheReadPayload(const std::string& slotId, Services::Save::SaveBlobPtr blob);

    std::shared_ptr<Services::Save::ISaveService> _saveService;
    // Kept for callers that want the device copy; no operation uses it.
    std::shared_ptr<Services::Save::ILocalSaveProvider> _localProvider;
    SaveSystemConfiguration _configuration;
    Engine::World::AsyncSemaphore _gate{1, 1};
    std::vector<SaveSlotInfoPtr> _slots;
    // Slot id to the blob last read or written for it; the next save of the slot counts on from its version.
    std::map<std::string, Services::Save::SaveBlobPtr> _payloadCache;
    Services::Save::SaveBlobPtr _metadataBlob;
    SaveSlotInfoPtr _activeSlot;
    bool _initialized = false;
};

} // namespace DIVovoziDozo::SaveSystem
