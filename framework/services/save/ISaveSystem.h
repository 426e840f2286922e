#pragma once

#include "framework/core/IService.h"
#include "framework/services/save/SaveSlotInfo.h"
#include "platform/core/Errors.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/CancellationToken.h"
#include "platform/engine/Task.h"
#include "platform/io/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace DIVovoziDozo::SaveSystem
{

// Save profiles ("slots") on top of the save service: one metadata record lists the slots and names the active
// one; each slot's data lives under a key of its own. Every operation except ActiveSlot and Slots initialises the
// system first. Slot events travel on the EventBus.
class ISaveSystem : public IService
{
  public:
    virtual SaveSlotInfoPtr ActiveSlot() const = 0;
    // The live list, in order.
    virtual const std::vector<SaveSlotInfoPtr>& Slots() const = 0;

    virtual Engine::World::Task<> InitializeAsync(Engine::World::CancellationToken token = {}) = 0;
    // A blank name gives "Profile N" (N = slot count + 1). The first slot becomes active whatever setActive says.
    virtual Engine::World::Task<SaveSlotInfoPtr> CreateSlotAsync(std::string displayName, bool setActive,
                                                                 Engine::World::CancellationToken token = {}) = 0;
    // True when a slot was removed; its stored data stays, locally and in the cloud.
    virtual Engine::World::Task<bool> DeleteSlotAsync(std::string slotId,
                                                      Engine::World::CancellationToken token = {}) = 0;
    // True when the slot exists; it becomes active (again) with a fresh last-used time.
    virtual Engine::World::Task<bool> SetActiveSlotAsync(std::string slotId,
                                                         Engine::World::CancellationToken token = {}) = 0;

    // Saves a record (a type with a field list) into the active slot; fails with InvalidOperationError when no
    // slot is active, and with the device's IOError when it could not be written.
    template <class T> Engine::World::Task<> SaveAsync(const T& data, Engine::World::CancellationToken token = {})
    {
        co_await SaveJsonAsync(Engine::IO::Json::ToJson(data), Engine::Core::TypeRegistry::FullTypeName<T>(), token);
    }
    // The active slot's record; T{} when there is no data or it does not read as T.
    template <class T> Engine::World::Task<T> LoadAsync(Engine::World::CancellationToken token = {})
    {
        std::optional<std::string> raw = co_await LoadRawAsync(token);
        T data{};
        if (raw && !raw->empty())
        {
            try
            {
                data = Engine::IO::Json::FromJson<T>(*raw);
            }
            catch (const Engine::Core::JsonError&)
            {
                data = T{};
            }
        }
        co_return data;
    }

    // The form SaveAsync<T> uses: the data's JSON text and the full name of its type.
    virtual Engine::World::Task<> SaveJsonAsync(std::string payloadJson, std::string typeName,
                                                Engine::World::CancellationToken token = {}) = 0;
    // The active slot's payload text; none when there is no active slot or nothing stored.
    virtual Engine::World::Task<std::optional<std::string>>
    LoadRawAsync(Engine::World::CancellationToken token = {}) = 0;
    virtual Engine::World::Task<bool> HasDataAsync(Engine::World::CancellationToken token = {}) = 0;
    // Re-reads the slot list and every slot through the save service, merging local and cloud copies.
    virtual Engine::World::Task<> SyncCloudAsync(Engine::World::CancellationToken token = {}) = 0;
};

} // namespace DIVovoziDozo::SaveSystem
