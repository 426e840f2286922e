/*
 * Instantiates room variants by address under the switcher's variants root, one entry at a time,
 * and then asks the switcher to refresh. OnCreate finds the switcher, OnEnable starts the routine
 * once, and the routine skips blank or already present entries, loads the others and compares
 * their ids with the expected ones. Handles of loaded instances are collected and held until
 * OnDestroy releases them. Because the routine waits across frames, the root and the switcher are
 * tested again through their Refs before later use. A failed entry is logged and counted, and the
 * loop goes on.
 */
#include "game/rooms/RoomVariantAssetLoader.h"

#include "game/rooms/RoomVariantId.h"
#include "game/rooms/RoomVariantSwitcher.h"
#include "game/shared/BootTraceDiagnostics.h"

#include "platform/assets/Addresses.h"
#include "platform/core/Fields.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Strings.h"
#include "platform/engine/Find.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/engine/Transform.h"
#include "platform/engine/Wait.h"

namespace QLX::Playground
{

using Engine::Core::Format;
using Engine::Core::Strings::IsNullOrWhiteSpace;
using Engine::Core::Strings::Trim;
using Runtime::BootTraceDiagnostics;

namespace
{

constexpr const char* kSource = "RoomVariantAssetLoader";

std::string Bool(bool value)
{
    return value ? "True" : "False";
}

// None, and a value that matches no case, both come out as "None".
const char* StatusName(Engine::Assets::AsyncOperationStatus status)
{
    switch (status)
    {
    case Engine::Assets::AsyncOperationStatus::Succeeded:
        return "Succeeded";
    case Engine::Assets::AsyncOperationStatus::Failed:
        return "Failed";
    case Engine::Assets::AsyncOperationStatus::None:
        break;
    }
    return "None";
}

// Ids match regardless of case and surrounding blanks, so " Attic" equals "attic". Two blank ids
// would also match, which is why both callers rule out a blank expected id first.
bool SameId(const std::string& a, const std::string& b)
{
    return Engine::Core::Strings::Equals(Trim(a), Trim(b), Engine::Core::StringComparison::OrdinalIgnoreCase);
}

} // namespace

// Only the address decides. A blank expected id is allowed: the entry then loads without the
// presence check and without validation.
bool RoomVariantAssetLoader::AddressableVariantEntry::IsValid() const
{
    return !IsNullOrWhiteSpace(address);
}

// The list is built on the first call and shared from then on.
const Engine::Core::FieldList& RoomVariantAssetLoader::AddressableVariantEntry::Fields()
{
    using E = AddressableVariantEntry;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<E>()
                                                    .Add("address", &E::address)
                                                    .Add("expectedVariantId", &E::expectedVariantId)
                                                    .Add("forceInactive", &E::forceInactive);
    return list;
}

const Engine::Core::FieldList& RoomVariantAssetLoader::Fields()
{
    using L = RoomVariantAssetLoader;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<L>()
                                                    .Add("roomVariantSwitcher", &L::roomVariantSwitcher)
                                                    .Add("variants", &L::variants)
                                                    .Add("refreshSwitcherAfterLoad", &L::refreshSwitcherAfterLoad)
                                                    .Add("logDebug", &L::logDebug);
    return list;
}

void RoomVariantAssetLoader::OnCreate()
{
    // An assigned switcher is kept. The search includes inactive objects, so a switcher that is
    // currently off is found too; if there is none, the load routine aborts with a warning.
    if (!roomVariantSwitcher)
        roomVariantSwitcher = Engine::World::FindFirst<RoomVariantSwitcher>(Engine::World::Inactive::Include);
    BootTraceDiagnostics::Mark(kSource, "AWAKE",
                               Format("hasSwitcher={0} variantsConfigured={1}",
                                      Bool(roomVariantSwitcher.Get() != nullptr), static_cast<int>(variants.size())),
                               this);
}

void RoomVariantAssetLoader::OnEnable()
{
    // The flag is not cleared in OnDisable or at the end of the load, so switching the object off
    // and on does not load the variants again.
    if (_loadStarted)
    {
        BootTraceDiagnostics::Mark(kSource, "ON_ENABLE_SKIPPED", "Load routine already started.", this);
        return;
    }
    _loadStarted = true;
    BootTraceDiagnostics::Mark(kSource, "ON_ENABLE",
                               Format("variantsConfigured={0}", static_cast<int>(variants.size())), this);
    _loadRoutine = StartRoutine(LoadRoutine());
}

// The list holds only handles of successful loads; failed ones were released in the routine.
// Clearing it keeps a handle from being released twice.
void RoomVariantAssetLoader::OnDestroy()
{
    for (auto& handle : _instanceHandles)
        if (handle.IsValid())
            Engine::Assets::Addresses::Release(handle);
    _instanceHandles.clear();
    BootTraceDiagnostics::Mark(kSource, "ON_DESTROY", "Released addressable instance handles.", this);
}

Engine::World::Routine RoomVariantAssetLoader::LoadRoutine()
{
    const double started = Engine::World::Time::RealSinceStartExact();
    // Measured from the start of the whole routine, so the time logged for an entry includes the
    // entries before it: if the first takes 200 ms and the second 300 ms, the second logs about
    // 500.
    const auto elapsedMs = [started] { return (Engine::World::Time::RealSinceStartExact() - started) * 1000.0; };
    // This raw pointer is used only before the first wait. After the loop the switcher is read
    // from its Ref again.
    RoomVariantSwitcher* switcher = roomVariantSwitcher.Get();
    if (switcher == nullptr)
    {
        Engine::Core::Log::Warning(std::string(LogTag) + " Missing RoomVariantSwitcher reference.", this);
        BootTraceDiagnostics::Warn(kSource, "LOAD_ABORTED", "RoomVariantSwitcher reference missing.", this);
        co_return;
    }
    // By reference: the root may go (a scene load) while an entry loads.
    Engine::World::Ref<Engine::World::Transform> root(switcher->VariantsRoot());
    if (!root)
    {
        Engine::Core::Log::Warning(std::string(LogTag) + " VariantsRoot is null.", this);
        BootTraceDiagnostics::Warn(kSource, "LOAD_ABORTED", "VariantsRoot is null.", this);
        co_return;
    }
    int loaded = 0, skipped = 0, failed = 0;
    BootTraceDiagnostics::Mark(
        kSource, "LOAD_BEGIN",
        Format("variantsConfigured={0} targetRoot={1}", static_cast<int>(variants.size()), root->Object().Name()),
        this);
    // A copy: the list is authored data and may be edited while an entry loads.
    const std::vector<AddressableVariantEntry> entries = variants;
    for (size_t index = 0; index < entries.size(); ++index)
    {
        // Refers into the routine's own copy, so it stays valid across the waits below.
        const AddressableVariantEntry& entry = entries[index];
        const int i = static_cast<int>(index);
        if (!entry.IsValid())
        {
            ++skipped;
            BootTraceDiagnostics::Warn(kSource, "ENTRY_SKIPPED_INVALID", Format("index={0}", i), this);
            continue;
        }
        const std::string details =
            Format("index={0} address='{1}' expectedVariantId='{2}'", i, entry.Address(), entry.ExpectedVariantId());
        // The root can have gone while the previous entry loaded. Leaving the loop still reaches
        // the summary, where the entries not reached appear in none of the three counts.
        if (!root)
            break;
        bool present = false;
        // Inactive variants count as present, since a variant that is switched off is still in the
        // room. The search is repeated for each entry, so it also sees instances loaded earlier in
        // this run: a second entry with the same expected id is skipped if the first brought that
        // id.
        if (!IsNullOrWhiteSpace(entry.ExpectedVariantId()))
            for (auto* variant : root->Object().GetAllInChildren<RoomVariantId>(Engine::World::Inactive::Include))
                present = present || SameId(variant->Id(), entry.ExpectedVariantId());
        if (present)
        {
            ++skipped;
            BootTraceDiagnostics::Mark(kSource, "ENTRY_SKIPPED_PRESENT", details, this);
            Debug("Skip address='" + entry.Address() + "' expectedVariantId='" + entry.ExpectedVariantId() +
                  "' (already present).");
            continue;
        }
        BootTraceDiagnostics::Mark(kSource, "ENTRY_LOAD_BEGIN", details, this);
        // No wait lies between the root test above and this call, so the pointer handed over is
        // the one just tested.
        Engine::Assets::InstantiateHandle handle =
            Engine::Assets::Addresses::InstantiateAsync(entry.Address(), root.Get(), false, true);
        // Checks once per frame and starts no other entry meanwhile. Loading one by one is what
        // lets the next presence check see this result.
        while (!handle.IsDone())
            co_await Engine::World::Wait::NextFrame();
        Engine::World::SceneObject* instance = handle.Result().Get();
        // A successful status is not enough: without an instance there is nothing to validate or
        // switch off, so that counts as a failure too.
        if (handle.Status() != Engine::Assets::AsyncOperationStatus::Succeeded || instance == nullptr)
        {
            ++failed;
            Engine::Core::Log::Warning(
                std::string(LogTag) + " Instantiate failed for address '" + entry.Address() + "'.", this);
            BootTraceDiagnostics::Warn(kSource, "ENTRY_LOAD_FAILED",
                                       Format("index={0} address='{1}' status={2} elapsedMs={3:0}", i, entry.Address(),
                                              StatusName(handle.Status()), elapsedMs()),
                                       this);
            // A failed handle never enters _instanceHandles, so OnDestroy would not release it; it
            // has to be given back here.
            if (handle.IsValid())
                Engine::Assets::Addresses::Release(handle);
            continue;
        }
        // Stored as soon as the load has succeeded, with no wait in between, so that OnDestroy can
        // find it.
        _instanceHandles.push_back(handle);
        if (entry.forceInactive)
            instance->SetActive(false);
        // The outcome does not affect the count: an instance with a missing or different id stays
        // in the room and is still counted as loaded.
        Validate(*instance, entry.ExpectedVariantId());
        ++loaded;
        BootTraceDiagnostics::Mark(kSource, "ENTRY_LOAD_DONE",
                                   Format("index={0} address='{1}' instance='{2}' elapsedMs={3:0}", i, entry.Address(),
                                          instance->Name(), elapsedMs()),
                                   this);
        Debug("Loaded address='" + entry.Address() + "' instance='" + instance->Name() + "'.");
    }
    _loadRoutine = {};
    // Runs even when nothing was loaded. The switcher may have gone and this component may have
    // been switched off during the waits, so both are tested now and not taken from the start of
    // the routine.
    if (refreshSwitcherAfterLoad && roomVariantSwitcher.Get() != nullptr && IsActiveAndEnabled())
    {
        roomVariantSwitcher->Refresh();
        BootTraceDiagnostics::Mark(kSource, "SWITCHER_REFRESH_REQUESTED", "Refresh invoked after PAD load.", this);
    }
    BootTraceDiagnostics::Mark(
        kSource, "LOAD_END",
        Format("loaded={0} skipped={1} failed={2} elapsedMs={3:0}", loaded, skipped, failed, elapsedMs()), this);
    Debug(Format("Load completed loaded={0} skipped={1} failed={2}.", loaded, skipped, failed));
}

// Reports only: it neither removes nor changes the instance. A blank expected id means there is
// nothing to compare.
void RoomVariantAssetLoader::Validate(Engine::World::SceneObject& instance, const std::string& expected)
{
    if (IsNullOrWhiteSpace(expected))
        return;
    const std::string& name = instance.Name();
    auto* variant = instance.GetComponent<RoomVariantId>();
    if (variant == nullptr)
    {
        Engine::Core::Log::Warning(std::string(LogTag) + " Loaded instance '" + name +
                                       "' has no RoomVariantId. expected='" + expected + "'.",
                                   this);
        BootTraceDiagnostics::Warn(kSource, "VARIANT_ID_MISSING", "instance='" + name + "' expected='" + expected + "'",
                                   this);
        return;
    }
    if (!SameId(variant->Id(), expected))
    {
        const std::string actual = Trim(variant->Id());
        Engine::Core::Log::Warning(std::string(LogTag) + " VariantId mismatch on '" + name + "'. expected='" +
                                       expected + "' actual='" + actual + "'.",
                                   this);
        BootTraceDiagnostics::Warn(kSource, "VARIANT_ID_MISMATCH",
                                   "instance='" + name + "' expected='" + expected + "' actual='" + actual + "'", this);
    }
}

// With logDebug on, a message goes to both the log and the boot trace. The direct Mark and Warn
// calls elsewhere do not depend on the flag, so the trace keeps its main steps when it is off.
void RoomVariantAssetLoader::Debug(const std::string& message)
{
    if (!logDebug)
        return;
    Engine::Core::Log::Info(std::string(LogTag) + " " + message, this);
    BootTraceDiagnostics::Mark(kSource, "DEBUG", message, this);
}

} // namespace QLX::Playground
