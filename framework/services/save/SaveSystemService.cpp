/*
 * Keeps save slots and their data in step between the device and the cloud. An operation that
 * changes slots first makes sure the stored list is loaded, then takes the single permit,
 * snapshots the live list, changes it in memory and commits it; a failed device write puts the
 * snapshot back. Loading reads both stored lists, merges them by id, installs the result and
 * writes back what differed. Slot data lives under one key per slot, and its blobs are cached so
 * the next save can count on from the right version.
 */
#include "framework/services/save/SaveSystemService.h"

#include "framework/core/CoreUtils.h"
#include "framework/core/EventBus.h"
#include "framework/services/save/CloudSaveUnavailableError.h"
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
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/io/Json.h"

#include <algorithm>
#include <exception>
#include <set>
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

// Whole seconds, so two changes within the same second carry equal times; blob comparisons
// therefore fall back on the version.
std::int64_t Now()
{
    return CoreUtils::CurrentUnixTimeSeconds();
}

// A missing blob counts as version 0, so a first write needs no special case.
std::int64_t VersionOf(const SaveBlobPtr& blob)
{
    return blob ? blob->Version() : 0;
}

// Slot records are immutable and shared, so a change of times makes a new object. Whoever still
// holds the old pointer keeps seeing the old times, which is what lets a snapshot of pointers
// serve as a rollback.
SaveSlotInfoPtr WithTimes(const SaveSlotInfo& slot, std::int64_t updatedAt, std::int64_t lastUsedAt)
{
    return std::make_shared<const SaveSlotInfo>(slot.SlotId(), slot.DisplayName(), slot.CreatedAtUnix(), updatedAt,
                                                lastUsedAt, slot.IsCloudEnabled());
}

// Later time, then higher version; at a full tie the cloud copy.
bool LocalIsNewer(const SaveBlobPtr& local, const SaveBlobPtr& cloud)
{
    // A lone copy wins whichever side it is on; with neither copy the answer is false, and the
    // caller then picks the equally null cloud copy.
    if (!local || !cloud)
        return local != nullptr;
    // Time outranks version: a local blob at time 200 with version 3 beats a cloud blob at time
    // 100 with version 9.
    if (local->UpdatedAtUnix() != cloud->UpdatedAtUnix())
        return local->UpdatedAtUnix() > cloud->UpdatedAtUnix();
    return local->Version() > cloud->Version();
}

// Compares by value, because the lists of the two sides are parsed into separate objects. A field
// added to the stored record must be compared here too, or a difference in it alone would not
// cause a write.
bool SameSlot(const SaveSlotInfo& a, const SaveSlotInfo& b)
{
    return a.SlotId() == b.SlotId() && a.DisplayName() == b.DisplayName() && a.CreatedAtUnix() == b.CreatedAtUnix() &&
           a.UpdatedAtUnix() == b.UpdatedAtUnix() && a.LastUsedAtUnix() == b.LastUsedAtUnix() &&
           a.IsCloudEnabled() == b.IsCloudEnabled();
}

// A record seen more recently wins: the later data save, then the later selection.
bool IsNewerRecord(const SaveSlotInfo& a, const SaveSlotInfo& b)
{
    // With updated/used times of 500/900 against 600/600, the second record wins, since the data
    // save is compared first. A full tie gives false, which leaves the choice to the caller's
    // order.
    if (a.UpdatedAtUnix() != b.UpdatedAtUnix())
        return a.UpdatedAtUnix() > b.UpdatedAtUnix();
    return a.LastUsedAtUnix() > b.LastUsedAtUnix();
}

// The result points into the vector itself, so it holds only until that vector is changed; null
// means no such id.
const SaveSlotInfoPtr* FindIn(const std::vector<SaveSlotInfoPtr>& slots, const std::string& slotId)
{
    for (const SaveSlotInfoPtr& slot : slots)
        if (slot->SlotId() == slotId)
            return &slot;
    return nullptr;
}

std::vector<SaveSlotInfoPtr>::iterator FindSlot(std::vector<SaveSlotInfoPtr>& slots, const std::string& slotId)
{
    return std::find_if(slots.begin(), slots.end(),
                        [&](const SaveSlotInfoPtr& slot) { return slot->SlotId() == slotId; });
}

} // namespace

// The quoted names are the keys of the stored JSON, separate from the C++ member names. Changing
// one would leave the values in existing saves unread.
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

// The payload is a string field, so the caller's JSON is stored escaped inside the envelope's JSON
// and comes back as the same text.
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
    // Tests the member, because the parameter has already been moved from. A null local provider
    // is accepted: slot recovery and the damage check are then skipped, and a save takes its
    // version through the save service.
    if (!_saveService)
        throw Engine::Core::ArgumentNullError("saveService");
}

std::string SaveSystemService::DefaultSlotName(std::size_t slotCount) const
{
    // Counts from the number of slots, so 0 slots give "Profile 1" and 2 give "Profile 3". Names
    // need not be unique; slots are told apart by id.
    return Engine::Core::Format("Profile {0}", static_cast<std::int64_t>(slotCount) + 1);
}

SaveSlotInfoPtr SaveSystemService::AddSlot(std::string displayName, bool setActive)
{
    const std::int64_t now = Now();
    // All three times start equal. An update time equal to the creation time is how the merge
    // later recognises a slot that was never saved into.
    auto slot = std::make_shared<const SaveSlotInfo>(Engine::Core::Guid::New().ToString("N"), std::move(displayName),
                                                     now, now, now, _configuration.DefaultCloudEnabled());
    _slots.push_back(slot);
    // The active slot and its list entry must be the same object, because deletion compares the
    // pointers to see whether the active slot is going.
    if (setActive || _slots.size() == 1)
        _activeSlot = slot;
    return slot;
}

void SaveSystemService::ReplaceSlot(const SaveSlotInfoPtr& current, SaveSlotInfoPtr replacement)
{
    // Looks for the object itself, not its id; if it is no longer in the list, nothing changes.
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
        // With a cached blob at time 200, a read at time 100 is dropped. At equal times version 5
        // in the cache beats version 4 from the read, while a full tie takes the read blob. The
        // blob passed in must not be null.
        const bool keptIsNewer = kept->UpdatedAtUnix() != blob->UpdatedAtUnix()
                                     ? kept->UpdatedAtUnix() > blob->UpdatedAtUnix()
                                     : kept->Version() > blob->Version();
        if (keptIsNewer)
            return;
    }
    _payloadCache[slotId] = std::move(blob);
}

bool SaveSystemService::IsWellFormedSlotId(const std::string& slotId)
{
    return !slotId.empty() && slotId.size() <= 64 &&
           std::all_of(slotId.begin(), slotId.end(),
                       [](char c) {
                           // Spelled out as ASCII ranges so the result does not depend on the
                           // locale. Leaving out "/" matters beyond file names: recovery takes
                           // whatever follows the prefix in a stored name as the id.
                           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                                  c == '-' || c == '_';
                       });
}

SaveSystemService::SlotList SaveSystemService::ParseSlotList(const SaveBlobPtr& blob, const char* side) const
{
    SlotList list;
    // Returns with "present" still false, which tells the caller to try recovery. A record that
    // parses but lists no slots sets it to true and is respected as an empty list.
    if (!blob || blob->PayloadJson().empty())
        return list;
    SaveSystemState state;
    try
    {
        state = Engine::IO::Json::FromJson<SaveSystemState>(blob->PayloadJson());
    }
    catch (const Engine::Core::JsonError& error)
    {
        Engine::Core::Log::Error(
            Engine::Core::Format("[DIVovoziDozo] The {0} save slot list cannot be read: {1}", side, error.Message()));
        return list;
    }
    list.present = true;
    const std::int64_t now = Now();
    std::set<std::string> seen;
    for (const SlotMetadata& record : state.slots)
    {
        if (record.id.empty())
            continue;
        if (!IsWellFormedSlotId(record.id))
        {
            // The id is not echoed: it may hold anything, line breaks included.
            Engine::Core::Log::Warning(Engine::Core::Format(
                "[DIVovoziDozo] A slot record with a malformed id was skipped ({0} slot list).", side));
            continue;
        }
        // The first record with an id wins; later ones are dropped whatever their times.
        if (!seen.insert(record.id).second)
        {
            Engine::Core::Log::Warning(Engine::Core::Format(
                "[DIVovoziDozo] A second slot record with the id '{0}' was skipped ({1} slot list).", record.id, side));
            continue;
        }
        // Missing times fall back in a chain: created to now, updated to created, last used to
        // updated. A record with 0, 500, 0 read at 900 becomes 900, 500, 500.
        const std::int64_t created = record.createdAtUnix > 0 ? record.createdAtUnix : now;
        const std::int64_t updated = record.updatedAtUnix > 0 ? record.updatedAtUnix : created;
        const std::int64_t lastUsed = record.lastUsedAtUnix > 0 ? record.lastUsedAtUnix : updated;
        // Numbered by the slots accepted so far, so a nameless record after two accepted ones
        // becomes "Profile 3" even if others were skipped in between.
        std::string name = record.displayName.empty() ? DefaultSlotName(list.slots.size()) : record.displayName;
        list.slots.push_back(std::make_shared<const SaveSlotInfo>(record.id, std::move(name), created, updated,
                                                                  lastUsed, record.cloudEnabled));
        // Set only once the record has been accepted, so the active id always names a slot in this
        // list. The metadata read relies on that when it looks the slot up.
        if (!state.activeSlotId.empty() && state.activeSlotId == record.id)
            list.activeId = record.id;
    }
    return list;
}

SaveSystemService::SlotList SaveSystemService::RecoverSlotsFromFiles() const
{
    SlotList list;
    if (!_localProvider)
        return list;
    std::string prefix = _configuration.SlotKeyPrefix();
    // Stored names carry "_" where the key has "/", so "divovozidozo/save-system/slots/" is
    // matched as "divovozidozo_save-system_slots_".
    std::replace(prefix.begin(), prefix.end(), '/', '_');
    struct Found
    {
        std::string id;
        std::int64_t updated;
    };
    std::vector<Found> found;
    const std::int64_t now = Now();
    for (const auto& [storedName, blob] : _localProvider->LoadAllWithPrefix(_configuration.SlotKeyPrefix()))
    {
        // Slot ids hold no "/", so the stored name is the prefix followed by the id itself.
        if (storedName.size() <= prefix.size() || storedName.compare(0, prefix.size(), prefix) != 0)
            continue;
        // At least one character is left here, since names no longer than the prefix were passed
        // over.
        std::string id = storedName.substr(prefix.size());
        if (!IsWellFormedSlotId(id))
            continue;
        // A blob without a usable time counts as saved now, which sorts it among the latest.
        found.push_back({std::move(id), blob->UpdatedAtUnix() > 0 ? blob->UpdatedAtUnix() : now});
    }
    // Oldest first, with the id settling equal times so that repeated recoveries number the slots
    // alike. The last entry is then the most recently saved one.
    std::sort(found.begin(), found.end(),
              [](const Found& a, const Found& b)
              { return a.updated != b.updated ? a.updated < b.updated : a.id < b.id; });
    // The display names and real creation times were only in the lost list, so names are numbered
    // afresh and the blob's time fills all three time fields.
    for (const Found& slot : found)
        list.slots.push_back(std::make_shared<const SaveSlotInfo>(slot.id, DefaultSlotName(list.slots.size()),
                                                                  slot.updated, slot.updated, slot.updated,
                                                                  _configuration.DefaultCloudEnabled()));
    // The slot played last is the one the player was on.
    if (!list.slots.empty())
        list.activeId = list.slots.back()->SlotId();
    list.present = !list.slots.empty();
    list.recovered = true;
    return list;
}

Task<bool> SaveSystemService::SlotMayHoldDataAsync(std::string slotId, CancellationToken token)
{
    const Services::Save::SaveCopies copies =
        co_await _saveService->ReadCopiesAsync(_configuration.BuildSlotKey(slotId), token);
    // Existence is enough; the content is not looked at.
    if (copies.local || copies.cloud)
        co_return true;
    // A side that could not be read may hold it.
    co_return copies.cloudError != nullptr;
}

Task<SaveSystemService::SlotList> SaveSystemService::MergeSlotListsAsync(SlotList newer, SlotList older,
                                                                         CancellationToken token)
{
    SlotList merged;
    merged.present = true;
    std::vector<bool> oneSided;
    for (const SaveSlotInfoPtr& slot : newer.slots)
    {
        const SaveSlotInfoPtr* other = FindIn(older.slots, slot->SlotId());
        // On equal times the record from the newer list stays. The lists may each hold the later
        // record for different slots, so the choice is made slot by slot.
        merged.slots.push_back(other && IsNewerRecord(**other, *slot) ? *other : slot);
        oneSided.push_back(other == nullptr);
    }
    // Adds the slots only the older list knows, behind the newer list's order: newer A, B and
    // older B, C give A, B, C, with the one-sided flags true, false, true. The flags must stay
    // parallel to the merged slots.
    for (const SaveSlotInfoPtr& slot : older.slots)
    {
        if (FindIn(newer.slots, slot->SlotId()))
            continue;
        merged.slots.push_back(slot);
        oneSided.push_back(true);
    }

    // A default slot that one side made by itself and never saved into (a first start without the cloud) must not
    // push the other side's slots out of view: it goes when the other side has slots of its own.
    std::vector<SaveSlotInfoPtr> kept;
    for (std::size_t i = 0; i < merged.slots.size(); ++i)
    {
        const SaveSlotInfoPtr& slot = merged.slots[i];
        const bool inNewer = FindIn(newer.slots, slot->SlotId()) != nullptr;
        const bool otherSideHasSlots = inNewer ? !older.slots.empty() : !newer.slots.empty();
        // Selecting a slot changes only its last-used time, so a default slot that was merely
        // selected still counts as untouched.
        const bool untouchedDefault = oneSided[i] && otherSideHasSlots &&
                                      slot->DisplayName() == _configuration.DefaultSlotDisplayName() &&
                                      slot->UpdatedAtUnix() == slot->CreatedAtUnix();
        bool keep = true;
        // The times alone do not prove a slot empty: a save in the second of its creation leaves
        // them equal, and a recovered slot has equal times by construction. Looking for stored
        // data keeps such slots from being dropped.
        if (untouchedDefault)
            keep = co_await SlotMayHoldDataAsync(slot->SlotId(), token);
        if (keep)
            kept.push_back(slot);
    }
    merged.slots = std::move(kept);
    // The newer side's choice comes first, but its slot may just have been dropped as an untouched
    // default; then the older side's choice applies. If neither survives, the id stays empty and
    // no slot is active.
    for (const std::string* candidate : {&newer.activeId, &older.activeId})
    {
        if (!candidate->empty() && FindIn(merged.slots, *candidate))
        {
            merged.activeId = *candidate;
            break;
        }
    }
    co_return merged;
}

namespace
{

// Order counts: the same slots in another sequence are a different list and get written back.
bool SameList(const std::vector<SaveSlotInfoPtr>& slots, const std::string& activeId,
              const std::vector<SaveSlotInfoPtr>& other, const std::string& otherActiveId)
{
    if (slots.size() != other.size() || activeId != otherActiveId)
        return false;
    for (std::size_t i = 0; i < slots.size(); ++i)
        if (!SameSlot(*slots[i], *other[i]))
            return false;
    return true;
}

} // namespace

Task<SaveSystemService::MetadataRead> SaveSystemService::ReadMetadataAsync(CancellationToken token)
{
    const std::string& key = _configuration.MetadataKey();
    Services::Save::SaveCopies copies = co_await _saveService->ReadCopiesAsync(key, token);
    MetadataRead read;
    read.cloudError = copies.cloudError;
    // Kept even if its payload does not parse, because the next write must still count on from the
    // highest-ranked stored version.
    read.blob = LocalIsNewer(copies.local, copies.cloud) ? copies.local : copies.cloud;

    SlotList local = ParseSlotList(copies.local, "device");
    if (!copies.local && _localProvider && _localProvider->IsDamaged(key))
    {
        // Kept for whoever looks into it; the next write would otherwise replace it.
        _localProvider->SetAside(key);
        Engine::Core::Log::Error("[DIVovoziDozo] The save slot list on the device is damaged; rebuilding it from the "
                                 "slot files that still read.");
    }
    const SlotList cloud = ParseSlotList(copies.cloud, "cloud");
    if (!local.present)
    {
        // Gone, damaged or unreadable: the slots' data files still name the slots.
        local = RecoverSlotsFromFiles();
        if (local.present)
            Engine::Core::Log::Warning(Engine::Core::Format(
                "[DIVovoziDozo] The save slot list was rebuilt from {0} slot file(s).", local.slots.size()));
    }
    // Separates a cloud that answered without a list from one that was not asked or failed. Only
    // the first may receive the device's list.
    const bool cloudRead = copies.cloudAsked && !copies.cloudError;

    SlotList result;
    if (local.present && cloud.present)
    {
        // A recovered list has no stored blob of its own to rank by time, so the cloud's list
        // takes the leading role and supplies the order and, if possible, the active slot.
        const bool localNewer = !local.recovered && LocalIsNewer(copies.local, copies.cloud);
        if (localNewer)
            result = co_await MergeSlotListsAsync(local, cloud, token);
        else
            result = co_await MergeSlotListsAsync(cloud, local, token);
        // A recovered list never counts as already stored, even when its slots match, because the
        // device holds no readable record of it.
        const bool sameAsLocal =
            !local.recovered && SameList(result.slots, result.activeId, local.slots, local.activeId);
        const bool sameAsCloud = SameList(result.slots, result.activeId, cloud.slots, cloud.activeId);
        if (!sameAsLocal || !sameAsCloud)
        {
            // The cloud's list as it is only needs to reach the device; anything else is a new generation, newer
            // than both copies.
            read.needsWrite = true;
            if (sameAsCloud)
                read.storeAsIs = copies.cloud;
        }
    }
    else if (local.present)
    {
        // Without a cloud list there is nothing to merge. When the cloud was not read and the list
        // came from its own record, nothing is written either.
        result = local;
        // Rebuilt lists are written anew; a device list the cloud lacks (or holds unreadable) is pushed.
        if (local.recovered)
            read.needsWrite = true;
        else if (cloudRead)
        {
            read.needsWrite = true;
            read.storeAsIs = copies.local;
        }
    }
    else if (cloud.present)
    {
        result = cloud;
        // The device has neither a list nor slot files that read, so the cloud's blob is stored
        // there unchanged.
        read.needsWrite = true;
        read.storeAsIs = copies.cloud;
    }

    read.slots = std::move(result.slots);
    // Must follow the move above, so that the active slot is the very object in the final list.
    // The lookup is dereferenced unchecked because a non-empty active id always names a listed
    // slot.
    if (!result.activeId.empty())
        read.active = *FindIn(read.slots, result.activeId);
    co_return read;
}

void SaveSystemService::ApplyMetadata(MetadataRead read)
{
    _slots = std::move(read.slots);
    _activeSlot = std::move(read.active);
    _metadataBlob = std::move(read.blob);
    // The stored data may have changed along with the list, so the next save looks up its version
    // again instead of trusting an earlier read.
    _payloadCache.clear();
}

Task<> SaveSystemService::PersistReadAsync(SaveBlobPtr storeAsIs, CancellationToken token)
{
    // A repair that cannot reach the device is logged by the provider and does not fail the read: the merged list
    // is live, and the next change of the slots stores it.
    try
    {
        // Reusing the blob keeps its time and version, so both sides end up identical and the next
        // read finds nothing to repair. A fresh blob would be a new generation for no change.
        if (storeAsIs)
        {
            // One side already holds exactly the merged list: store that very blob on the other side.
            co_await _saveService->SaveAsync(_configuration.MetadataKey(), storeAsIs, token);
            _metadataBlob = storeAsIs;
        }
        else
        {
            co_await WriteMetadataAsync(token);
        }
    }
    catch (const Engine::Core::IOError&)
    {
    }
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
    // Counts on from the newest metadata blob known, whichever side it came from, so that the new
    // one outranks both stored copies.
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
    // Advances only when the device has the blob. After a cancelled cloud push it still advances,
    // although the error is passed on, because the next write must outrank what is now on the
    // device.
    if (stored)
        _metadataBlob = blob;
    if (failure)
        std::rethrow_exception(failure);
}

// The caller must take the snapshot before its first change to the live list. It is passed by
// value so that it lives in the coroutine's own frame while the write is suspended.
Task<> SaveSystemService::CommitMetadataAsync(LiveSlots before, CancellationToken token)
{
    std::exception_ptr failure;
    try
    {
        // Errors other than IOError pass straight through without a rollback: the device already
        // has the new list, and undoing it in memory would make the two disagree.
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
    // Created only after the wait has returned, so a cancelled wait does not give back a permit it
    // never got.
    SaveGateHold hold(_gate);
    // Another caller may have finished loading while this one waited for the permit; reading again
    // would replace live state for nothing.
    if (_initialized)
        co_return;

    MetadataRead metadata = co_await ReadMetadataAsync(token);
    const bool needsWrite = metadata.needsWrite;
    const SaveBlobPtr storeAsIs = metadata.storeAsIs;
    ApplyMetadata(std::move(metadata));
    // Taken after the read is installed, so a failed write below falls back to the list as read,
    // not to the empty state from before loading.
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
        // Slots exist but none is marked active, so the first in list order is chosen.
        _activeSlot = _slots.front();
        co_await CommitMetadataAsync(read, token);
        EventBus::Publish(SaveSlotChangedEvent(_activeSlot));
    }
    else if (needsWrite)
    {
        // Reached only when neither branch above committed, since a commit writes the whole list
        // and thereby covers the repair.
        co_await PersistReadAsync(storeAsIs, token);
    }
    // Set last: if the read or a commit throws, the service stays uninitialised and the next
    // operation tries the loading again.
    _initialized = true;
}

Task<SaveSlotInfoPtr> SaveSystemService::CreateSlotAsync(std::string displayName, bool setActive,
                                                         CancellationToken token)
{
    // Must finish before the permit is taken. Initialisation takes the same single permit, so
    // calling it while holding that permit would wait forever.
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr slot;
    {
        SaveGateHold hold(_gate);
        std::string name = Engine::Core::Strings::Trim(displayName);
        // Uses the count before the new slot is added, so the first slot becomes "Profile 1".
        if (name.empty())
            name = DefaultSlotName(_slots.size());
        // Taken before the slot is added, so a failed write makes the new slot disappear again and
        // no event is published for it.
        const LiveSlots before = CurrentSlots();
        slot = AddSlot(std::move(name), setActive);
        co_await CommitMetadataAsync(before, token);
    }
    // Published after the permit is released, so a handler can start another slot operation
    // without waiting on this one, and only for a change that was committed.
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
        // Compared before the erase, which invalidates the iterator.
        const bool wasActive = *found == _activeSlot;
        _slots.erase(found);
        _payloadCache.erase(slotId);
        if (wasActive)
        {
            _activeSlot = nullptr;
            // Deleting the active slot moves the selection to the first remaining one if the
            // configuration asks for it; otherwise no slot is active until one is selected.
            // Deleting any other slot leaves the selection alone.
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
        // Only the last-used time moves. A slot with times 500 and 600 selected at 900 becomes 500
        // and 900, so the merge does not take a selection for a data save.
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
        // Held by value so the record outlives its replacement in the list further down.
        const SaveSlotInfoPtr slot = _activeSlot;
        const std::string key = _configuration.BuildSlotKey(slot->SlotId());

        SaveBlobPtr previous;
        if (auto cached = _payloadCache.find(slot->SlotId()); cached != _payloadCache.end())
            previous = cached->second;
        // The device copy gives the version to count on: the new blob replaces whatever is stored anyway, and
        // merges order by time first, so a save never has to wait for the cloud to answer.
        if (!previous && _localProvider)
            previous = _localProvider->Load(key);
        if (!previous && !_localProvider)
            previous = co_await _saveService->LoadMergedAsync(key, token);

        // The strings can be moved because the coroutine owns its parameters; neither is used
        // again below.
        const SlotPayloadEnvelope envelope{slot->SlotId(), std::move(payloadJson), std::move(typeName)};
        SaveBlobPtr blob = SaveBlobFactory::Create(Engine::IO::Json::ToJson(envelope), VersionOf(previous));
        // The data goes first and the slot list second. If this write throws, the list has not
        // been touched and does not claim a save that never happened.
        co_await _saveService->SaveAsync(key, blob, token);
        // Cached before the list is committed: should that commit fail, the data is stored all the
        // same, and the next save must count on from this blob.
        _payloadCache[slot->SlotId()] = blob;

        const std::int64_t now = Now();
        const LiveSlots before = CurrentSlots();
        SaveSlotInfoPtr updated = WithTimes(*slot, now, now);
        // The list entry and the active slot are replaced together with one object, which keeps
        // the pointer comparison in deletion valid.
        ReplaceSlot(slot, updated);
        _activeSlot = updated;
        co_await CommitMetadataAsync(before, token);
        // Copied while the permit is held, so the event reports the record of this save even if
        // another operation changes the active slot right after.
        saved = _activeSlot;
    }
    EventBus::Publish(SaveSlotDataSavedEvent(saved));
}

Task<std::optional<SaveSystemService::SlotPayloadEnvelope>>
SaveSystemService::ReadActiveEnvelopeAsync(CancellationToken token)
{
    // Reads take no permit, so the active slot may change while the load is suspended. This copy
    // ties the key, the cache entry and the result to one slot.
    const SaveSlotInfoPtr slot = _activeSlot;
    if (!slot)
        co_return std::nullopt;
    SaveBlobPtr blob = co_await _saveService->LoadMergedAsync(_configuration.BuildSlotKey(slot->SlotId()), token);
    if (!blob)
        co_return std::nullopt;
    // The load may have begun before a save that has finished since; going through this check
    // keeps the blob that save cached.
    CacheReadPayload(slot->SlotId(), blob);

    std::optional<SlotPayloadEnvelope> envelope;
    try
    {
        // A payload such as {"coins":5} may parse without yielding a slot id, which is why both a
        // parse error and an empty id lead to the bare-data case below.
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
    // No value means that there is no active slot or nothing stored for it; a stored empty payload
    // comes back as an empty string instead.
    if (!envelope)
        co_return std::nullopt;
    co_return envelope->payload;
}

Task<bool> SaveSystemService::HasDataAsync(CancellationToken token)
{
    co_await InitializeAsync(token);
    std::optional<SlotPayloadEnvelope> envelope = co_await ReadActiveEnvelopeAsync(token);
    // Stricter than a load that returns a value: a slot whose stored payload is empty counts as
    // having no data.
    co_return envelope && !envelope->payload.empty();
}

Task<> SaveSystemService::SyncCloudAsync(CancellationToken token)
{
    // Checked up front so that a cancelled call does not even start the initialisation.
    token.ThrowIfCancellationRequested();
    co_await InitializeAsync(token);
    co_await _gate.WaitAsync(token);
    SaveSlotInfoPtr created;
    SaveSlotInfoPtr newlyActive;
    std::exception_ptr cloudError;
    {
        SaveGateHold hold(_gate);
        // Reads the list again even right after initialisation, as the cloud may have changed
        // since. If this throws, the live list is still the old one, because nothing has been
        // installed yet.
        MetadataRead metadata = co_await ReadMetadataAsync(token);
        // Remembered rather than thrown here, so the device's list is still installed and the
        // slots below are still gone through.
        cloudError = metadata.cloudError;
        const bool needsWrite = metadata.needsWrite;
        const SaveBlobPtr storeAsIs = metadata.storeAsIs;
        ApplyMetadata(std::move(metadata));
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
        // A commit stores the complete list, so a pending repair needs no write of its own in that
        // case.
        if (created || newlyActive)
            co_await CommitMetadataAsync(read, token);
        else if (needsWrite)
            co_await PersistReadAsync(storeAsIs, token);
    }

    // Each slot's data is merged outside the permit: the save service's merge never overwrites a save that lands
    // meanwhile, and the slot's saves must not wait for the cloud to answer.
    const std::vector<SaveSlotInfoPtr> slots = _slots;
    // Walks a copy, because other operations may add, remove or replace slots while a merge is
    // suspended, which would invalidate iterators into the live list.
    for (const SaveSlotInfoPtr& slot : slots)
    {
        Services::Save::SaveMergeResult merged =
            co_await _saveService->MergeAsync(_configuration.BuildSlotKey(slot->SlotId()), token);
        // Only the first cloud error is kept as the cause; later slots are still merged.
        if (merged.cloudError && !cloudError)
            cloudError = merged.cloudError;
        // A slot without data on either side yields no blob, and the cache check needs a non-null
        // one. It also keeps a blob that a save cached during the merge if that one is newer.
        if (merged.blob)
            CacheReadPayload(slot->SlotId(), std::move(merged.blob));
    }
    // The events wait until the slots' data has been merged, so a handler that loads the newly
    // active slot finds the merged data. They come before the throw below, since the slot changes
    // stand even when the cloud failed.
    if (created)
        EventBus::Publish(SaveSlotCreatedEvent(created));
    if (newlyActive)
        EventBus::Publish(SaveSlotChangedEvent(newlyActive));
    // The caller must learn that this was no sync: the device copies were kept and nothing went over the cloud.
    if (cloudError)
        throw Services::Save::CloudSaveUnavailableError(
            "The cloud could not be read; the device's saves were kept and nothing was sent over the cloud's copies.",
            cloudError);
}

} // namespace DIVovoziDozo::SaveSystem
