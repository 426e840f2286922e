#pragma once

#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/SaveSystemConfiguration.h"
#include "platform/engine/AsyncSemaphore.h"

#include <cstdint>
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
// create, delete, select, save, cloud sync); reads take none. The permit is always taken before the save service's
// own gate, never the other way round. A failed re-read of the metadata leaves the live slot list as it was; a
// failed write faults the operation and leaves the slot list, active slot and cached versions as they were.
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

  private:
    struct MetadataRead
    {
        std::vector<SaveSlotInfoPtr> slots;
        SaveSlotInfoPtr active;
        Services::Save::SaveBlobPtr blob;
    };

    // Reads without touching the live state; ApplyMetadata installs a read that succeeded.
    Engine::World::Task<MetadataRead> ReadMetadataAsync(Engine::World::CancellationToken token);
    void ApplyMetadata(MetadataRead read);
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
