#include "framework/services/save/SaveSystemService.h"

#include "framework/core/CoreUtils.h"
#include "framework/core/EventBus.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveGateHold.h"
#include "framework/services/save/SaveSlotChangedEvent.h"
#include "framework/services/save/SaveSlotCreatedEvent.h"
#include "framework/services/save/SaveSlotDataSavedEvent.h"
#include "framework/services/save/SaveSlotDeletedEvent.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Guid.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace DIVovoziDozo::SaveSystem
{

namespace
{

using Engine::World::CancellationToken;
using Engine::World::Task;
using Services::Save::SaveBlobFactory;
using Services::Save::SaveBlobPtr;
using Services::Save::SaveGateHold;

std::int64_t Now()
{
    return CoreUtils::CurrentUnixTimeSeconds();
}

std::int32_t VersionOf(const SaveBlobPtr& blob)
{
    return blob ? blob->Version() : 0;
}

SaveSlotInfoPtr WithTimes(const SaveSlotInfo& slot, std::int64_t updatedAt, std::int64_t lastUsedAt)
{
    return std::make_shared<const SaveSlotInfo>(slot.SlotId(), slot.DisplayName(), slot.CreatedAtUnix(), updatedAt,
                                                lastUsedAt, slot.IsCloudEnabled());
}

std::vector<SaveSlotInfoPtr>::iterator FindSlot(std::vector<SaveSlotInfoPtr>& slots, const std::string& slotId)
{
    return std::find_if(slots.begin(), slots.end(),
                        [&](const SaveSlotInfoPtr& slot) { return slot->SlotId() == slotId; });
}

} // namespace

const Engine::Core::FieldList& SaveSystemService::SlotMetadata::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SlotMetadata>()
                                                    .Add("id", &SlotMetadata::id)
                                                    .Add("displayName", &SlotMetadata::displayName)
                                                    .Add("createdAtUnix", &SlotMetadata::createdAtUnix)
                                                    .Add("updatedAtUnix", &SlotMetadata::updatedAtUnix)
                                                    .Add("lastUsedAtUnix", &SlotMetadata::lastUsedAtUnix)
                                                    .Add("cloudEnabled", &SlotMetadata::cloudEnabled);
    return list;
}

const Engine::Core::FieldList& SaveSystemService::SaveSystemState::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SaveSystemState>()
                                                    .Add("version", &SaveSystemState::version)
                                                    .Add("activeSlotId", &SaveSystemState::activeSlotId)
                                                    .Add("slots", &SaveSystemState::slots);
    return list;
}

const Engine::Core::FieldList& SaveSystemService::SlotPayloadEnvelope::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<SlotPayloadEnvelope>()
                                                    .Add("slotId", &SlotPayloadEnvelope::slotId)
                                                    .Add("payload", &SlotPayloadEnvelope::payload)
                                                    .Add("type", &SlotPayloadEnvelope::type);
    return list;
}

SaveSystemService::SaveSystemService(std::shared_ptr<Services::Save::ISaveService> saveService,
                                     std::shared_ptr<Services::Save::ILocalSaveProvider> localProvider,
                                     std::optional<SaveSystemConfiguration> configuration)
    : _saveService(std::move(saveService)), _localProvider(std::move(localProvider)),
      _configuration(configuration ? *configuration : SaveSystemConfiguration::Default())
{
    if (!_saveService)
        throw Engine::Core::ArgumentNullError("saveService");
}

std::string SaveSystemService::DefaultSlotName(std::size_t slotCount) const
{
    return Engine::Core::Format("Profile {0}", static_cast<std::int64_t>(slotCount) + 1);
}

SaveSlotInfoPtr SaveSystemService::AddSlot(std::string displayName, bool setActive)
{
    const std::int64_t now = Now();
    auto slot = std::make_shared<const SaveSlotInfo>(Engine::Core::Guid::New().ToString("N"), std::move(displayName),
                                                     now, now, now, _configuration.DefaultCloudEnabled());
    _slots.push_back(slot);
    if (setActive || _slots.size() == 1)
        _activeSlot = slot;
    return slot;
}

void SaveSystemService::ReplaceSlot(const SaveSlotInfoPtr& current, SaveSlotInfoPtr replacement)
{
    auto found = std::find(_slots.begin(), _slots.end(), current);
    if (found != _slots.end())
        *found = std::move(replacement);
}

void SaveSystemService::CacheReadPayload(const std::string& slotId, SaveBlobPtr blob)
{
    // A read that began before a save and ends after it must not roll the cache back: the next save would reuse
    // a version.
    auto cached = _payloadCache.find(slotId);
    if (cached != _payloadCache.end() && cached->second)
    {
        const SaveBlobPtr& kept = cached->second;
        const bool keptIsNewer = kept->UpdatedAtUnix() != blob->UpdatedAtUnix()
                                     ? kept->UpdatedAtUnix() > blob->UpdatedAtUnix()
                                     : kept->Version() > blob->Version();
        if (keptIsNewer)
            return;
    }
    _payloadCache[slotId] = std::move(blob);
}

Task<SaveSystemService::MetadataRead> SaveSystemService::ReadMetadataAsync(CancellationToken token)
{
    MetadataRead read;
    read.blob = co_await _saveService->LoadMergedAsync(_configuration.MetadataKey(), token);
    if (!read.blob || read.blob->PayloadJson().empty())
        co_return read;

    SaveSystemState state;
    try
    {
        state = Engine::IO::Json::FromJson<SaveSystemState>(read.blob->PayloadJson());
    }
    catch (const Engine::Core::JsonError&)
    {
        // Unreadable metadata counts as no slots.
        co_return read;
    }

    const std::int64_t now = Now();
    for (const SlotMetadata& record : state.slots)
    {
        if (record.id.empty())
            continue;
        const std::int64_t created = record.createdAtUnix > 0 ? record.createdAtUnix : now;
        const std::int64_t updated = record.updatedAtUnix > 0 ? record.updatedAtUnix : created;
        const std::int64_t lastUsed = record.lastUsedAtUnix > 0 ? record.lastUsedAtUnix : updated;
        std::string name = record.displayName.empty() ? DefaultSlotName(read.slots.size()) : record.displayName;
        auto slot = std::make_shared<const SaveSlotInfo>(record.id, std::move(name), created, updated, lastUsed,
                                                         record.cloudEnabled);
        read.slots.push_back(slot);
        if (!state.activeSlotId.empty() && state.activeSlotId == record.id)
            read.active = slot;
    }
    co_return read;
}

void SaveSystemService::ApplyMetadata(MetadataRead read)
{
    _slots = std::move(read.slots);
    _activeSlot = std::move(read.active);
    _metadataBlob = std::move(read.blob);
    _payloadCache.clear();
}

Task<> SaveSystemService::WriteMetadataAsync(CancellationToken token)
{
    SaveSystemState state;
    state.version = 1;
    state.activeSlotId = _activeSlot ? _activeSlot->SlotId() : std::string();
    for (const SaveSlotInfoPtr& slot : _slots)
    {
        state.slots.push_back(SlotMetadata{slot->SlotId(), slot->DisplayName(), slot->CreatedAtUnix(),
                                           slot->UpdatedAtUnix(), slot->LastUsedAtUnix(), slot->IsCloudEnabled()});
    }
    SaveBlobPtr blob = SaveBlobFactory::Create(Engine::IO::Json::ToJson(state), VersionOf(_metadataBlob));
    std::exception_ptr failure;
    bool stored = true;
    try
    {
        co_await _saveService->SaveAsync(_configuration.MetadataKey(), blob, token);
    }
    catch (const Engine::Core::IOError&)
    {
        // Not on the device: the next write counts on from the version that is.
        stored = false;
        failure = std::current_exception();
    }
    catch (...)
    {
        // Any other error (a cancelled cloud push) comes after the local write.
        failure = std::current_exception();
    }
    if (stored)
        _metadataBlob = blob;
    if (failure)
        std::rethrow_exception(failure);
}

Task<> SaveSystemService::CommitMetadataAsync(LiveSlots before, CancellationToken token)
{
    std::exception_ptr failure;
    try
    {
        co_await WriteMetadataAsync(token);
    }
    catch (const Engine::Core::IOError&)
    {
        failure = std::current_exception();
    }
    if (failure)
    {
        _slots = std::move(before.slots);
        _activeSlot = std::move(before.active);
        std::rethrow_exception(failure);
    }
}

Task<> SaveSystemService::InitializeAsync(CancellationToken token)
{
    if (_initialized)
        co_return;
    co_await _gate.WaitAsync(token);
    SaveGateHold hold(_gate);
    if (_initialized)
        co_return;

    ApplyMetadata(co_await ReadMetadataAsync(token));
    const LiveSlots read = CurrentSlots();
    if (_slots.empty() && _configuration.AutoCreateDefaultSlot())
    {
        SaveSlotInfoPtr slot = AddSlot(_configuration.DefaultSlotDisplayName(), _configuration.SetDefaultSlotActive());
        co_await CommitMetadataAsync(read, token);
        EventBus::Publish(SaveSlotCreatedEvent(slot));
        if (_configuration.SetDefaultSlotActive())
            EventBus::Publish(SaveSlotChangedEvent(slot));
    }
    else if (!_activeSlot && !_slots.empty() && _configuration.SetDefaultSlotActive())
    {
        _activeSlot = _slots.front();
        co_await CommitMetadataAsync(read, token);
        EventBus::Publish(SaveSlotChangedEvent(_activeSlot));
    }
    _initialized = true;
}

Task<SaveSlotInfoPtr> SaveSystemService::CreateSlotAsync(std::string displayName, bool setActive,
                                                         CancellationToken token)
{
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr slot;
    {
        SaveGateHold hold(_gate);
        std::string name = Engine::Core::Strings::Trim(displayName);
        if (name.empty())
            name = DefaultSlotName(_slots.size());
        const LiveSlots before = CurrentSlots();
        slot = AddSlot(std::move(name), setActive);
        co_await CommitMetadataAsync(before, token);
    }
    EventBus::Publish(SaveSlotCreatedEvent(slot));
    if (setActive)
        EventBus::Publish(SaveSlotChangedEvent(slot));
    co_return slot;
}

Task<bool> SaveSystemService::DeleteSlotAsync(std::string slotId, CancellationToken token)
{
    if (slotId.empty())
        co_return false;
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr newlyActive;
    {
        SaveGateHold hold(_gate);
        const auto found = FindSlot(_slots, slotId);
        if (found == _slots.end())
            co_return false;
        const LiveSlots before = CurrentSlots();
        const bool wasActive = *found == _activeSlot;
        _slots.erase(found);
        _payloadCache.erase(slotId);
        if (wasActive)
        {
            _activeSlot = nullptr;
            if (!_slots.empty() && _configuration.SetDefaultSlotActive())
                newlyActive = _activeSlot = _slots.front();
        }
        co_await CommitMetadataAsync(before, token);
    }
    EventBus::Publish(SaveSlotDeletedEvent(slotId));
    if (newlyActive)
        EventBus::Publish(SaveSlotChangedEvent(newlyActive));
    co_return true;
}

Task<bool> SaveSystemService::SetActiveSlotAsync(std::string slotId, CancellationToken token)
{
    if (slotId.empty())
        co_return false;
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr selected;
    {
        SaveGateHold hold(_gate);
        const auto found = FindSlot(_slots, slotId);
        if (found == _slots.end())
            co_return false;
        const LiveSlots before = CurrentSlots();
        selected = WithTimes(**found, (*found)->UpdatedAtUnix(), Now());
        *found = selected;
        _activeSlot = selected;
        co_await CommitMetadataAsync(before, token);
    }
    EventBus::Publish(SaveSlotChangedEvent(selected));
    co_return true;
}

Task<> SaveSystemService::SaveJsonAsync(std::string payloadJson, std::string typeName, CancellationToken token)
{
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr saved;
    {
        SaveGateHold hold(_gate);
        if (!_activeSlot)
            throw Engine::Core::InvalidOperationError(
                "SaveSystem has no active slot. Create or select a slot before saving.");
        const SaveSlotInfoPtr slot = _activeSlot;
        const std::string key = _configuration.BuildSlotKey(slot->SlotId());

        SaveBlobPtr previous;
        if (auto cached = _payloadCache.find(slot->SlotId()); cached != _payloadCache.end())
            previous = cached->second;
        if (!previous)
            previous = co_await _saveService->LoadMergedAsync(key, token);

        const SlotPayloadEnvelope envelope{slot->SlotId(), std::move(payloadJson), std::move(typeName)};
        SaveBlobPtr blob = SaveBlobFactory::Create(Engine::IO::Json::ToJson(envelope), VersionOf(previous));
        co_await _saveService->SaveAsync(key, blob, token);
        _payloadCache[slot->SlotId()] = blob;

        const std::int64_t now = Now();
        const LiveSlots before = CurrentSlots();
        SaveSlotInfoPtr updated = WithTimes(*slot, now, now);
        ReplaceSlot(slot, updated);
        _activeSlot = updated;
        co_await CommitMetadataAsync(before, token);
        saved = _activeSlot;
    }
    EventBus::Publish(SaveSlotDataSavedEvent(saved));
}

Task<std::optional<SaveSystemService::SlotPayloadEnvelope>>
SaveSystemService::ReadActiveEnvelopeAsync(CancellationToken token)
{
    const SaveSlotInfoPtr slot = _activeSlot;
    if (!slot)
        co_return std::nullopt;
    SaveBlobPtr blob = co_await _saveService->LoadMergedAsync(_configuration.BuildSlotKey(slot->SlotId()), token);
    if (!blob)
        co_return std::nullopt;
    CacheReadPayload(slot->SlotId(), blob);

    std::optional<SlotPayloadEnvelope> envelope;
    try
    {
        envelope = Engine::IO::Json::FromJson<SlotPayloadEnvelope>(blob->PayloadJson());
    }
    catch (const Engine::Core::JsonError&)
    {
        envelope.reset();
    }
    // A slot key holding bare data without an envelope still reads: the whole payload is the data.
    if (!envelope || envelope->slotId.empty())
        envelope = SlotPayloadEnvelope{slot->SlotId(), blob->PayloadJson(), std::string()};
    co_return envelope;
}

Task<std::optional<std::string>> SaveSystemService::LoadRawAsync(CancellationToken token)
{
    co_await InitializeAsync(token);
    std::optional<SlotPayloadEnvelope> envelope = co_await ReadActiveEnvelopeAsync(token);
    if (!envelope)
        co_return std::nullopt;
    co_return envelope->payload;
}

Task<bool> SaveSystemService::HasDataAsync(CancellationToken token)
{
    co_await InitializeAsync(token);
    std::optional<SlotPayloadEnvelope> envelope = co_await ReadActiveEnvelopeAsync(token);
    co_return envelope && !envelope->payload.empty();
}

Task<> SaveSystemService::SyncCloudAsync(CancellationToken token)
{
    token.ThrowIfCancellationRequested();
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr created;
    SaveSlotInfoPtr newlyActive;
    {
        SaveGateHold hold(_gate);
        ApplyMetadata(co_await ReadMetadataAsync(token));
        const LiveSlots read = CurrentSlots();
        if (_slots.empty() && _configuration.AutoCreateDefaultSlot())
        {
            created = AddSlot(_configuration.DefaultSlotDisplayName(), _configuration.SetDefaultSlotActive());
            if (_configuration.SetDefaultSlotActive())
                newlyActive = created;
        }
        else if (!_activeSlot && !_slots.empty() && _configuration.SetDefaultSlotActive())
        {
            newlyActive = _activeSlot = _slots.front();
        }
        if (created || newlyActive)
            co_await CommitMetadataAsync(read, token);

        const std::vector<SaveSlotInfoPtr> slots = _slots;
        for (const SaveSlotInfoPtr& slot : slots)
        {
            SaveBlobPtr blob =
                co_await _saveService->LoadMergedAsync(_configuration.BuildSlotKey(slot->SlotId()), token);
            if (blob)
                _payloadCache[slot->SlotId()] = std::move(blob);
        }
    }
    if (created)
        EventBus::Publish(SaveSlotCreatedEvent(created));
    if (newlyActive)
        EventBus::Publish(SaveSlotChangedEvent(newlyActive));
}

} // namespace DIVovoziDozo::SaveSystem
