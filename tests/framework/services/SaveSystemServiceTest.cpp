/*
 * These tests check the slot system that sits on top of the save service: creating, selecting and
 * deleting slots, saving a record into the active slot, and reading it all back in a second system
 * over the same store. The slot list with the active id is one blob under the metadata key, and
 * each slot's data is another under the prefix plus its id. Blob versions serve as write counters,
 * and the event log shows what was announced and in which order. Operations initialise the system
 * when needed, so many tests skip InitializeAsync. Device failures come from the local provider's
 * failWrites and cloud failures from the cloud provider's loadOutcome.
 */
#include "SaveFakes.h"
#include "SaveTestWorld.h"

#include "framework/core/EventBus.h"
#include "framework/services/save/CloudSaveUnavailableError.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSlotChangedEvent.h"
#include "framework/services/save/SaveSlotCreatedEvent.h"
#include "framework/services/save/SaveSlotDataSavedEvent.h"
#include "framework/services/save/SaveSlotDeletedEvent.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/core/Errors.h"
#include "platform/core/Fields.h"
#include "platform/io/JsonValue.h"

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DIVovoziDozo::SaveSystem
{
namespace
{

using Services::Save::SaveBlobFactory;
using Services::Save::SaveBlobPtr;
using Services::Save::SaveService;
using Testing::CountingCloudProvider;
using Testing::MemoryLocalProvider;
using Testing::SaveTestWorld;

// The keys a system uses when no configuration is given, and the ones blank configuration texts
// fall back to.
constexpr const char* kMetaKey = "divovozidozo/save-system/meta";
constexpr const char* kSlotPrefix = "divovozidozo/save-system/slots/";

struct Progress
{
    // The defaults matter: a slot whose text is no readable record loads as a Progress with zero
    // coins.
    std::int32_t coins = 0;
    std::string name;

    // Gives the JSON names and their order. The round-trip test compares the written text exactly,
    // with coins before name, so reordering the fields breaks it.
    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<Progress>().Add("coins", &Progress::coins).Add("name", &Progress::name);
        return list;
    }
};

// Records the slot events in publication order.
class EventLog
{
  public:
    // The bus is shared, so events of every system in a test land in one list. The handlers hold
    // this object's address, so it must stay in place while events are published.
    EventLog()
    {
        EventBus::Subscribe<SaveSlotCreatedEvent>([this](const SaveSlotCreatedEvent& e)
                                                  { lines.push_back("created:" + e.Slot()->DisplayName()); });
        EventBus::Subscribe<SaveSlotChangedEvent>([this](const SaveSlotChangedEvent& e)
                                                  { lines.push_back("changed:" + e.Slot()->DisplayName()); });
        // Deletions are logged by id and the other events by display name, so expected lines for
        // deletions are built from SlotId().
        EventBus::Subscribe<SaveSlotDeletedEvent>([this](const SaveSlotDeletedEvent& e)
                                                  { lines.push_back("deleted:" + e.SlotId()); });
        EventBus::Subscribe<SaveSlotDataSavedEvent>([this](const SaveSlotDataSavedEvent& e)
                                                    { lines.push_back("saved:" + e.Slot()->DisplayName()); });
    }
    std::vector<std::string> lines;
};

// Leaves open the two choices the tests vary: whether a default slot is made at the start, and
// whether a default slot is chosen as active.
SaveSystemConfiguration Config(bool autoCreate, bool setActive)
{
    return SaveSystemConfiguration(kMetaKey, kSlotPrefix, autoCreate, setActive, "Profile 1", true);
}

class SaveSystemServiceTest : public testing::Test
{
  protected:
    // Uses the fixture's current saveService and local, which must belong together: a test that
    // replaces local has to rebuild saveService before calling this.
    std::shared_ptr<SaveSystemService> MakeSystem(std::optional<SaveSystemConfiguration> config = std::nullopt)
    {
        return std::make_shared<SaveSystemService>(saveService, local, std::move(config));
    }

    std::vector<std::string> Names(const ISaveSystem& system) const
    {
        std::vector<std::string> names;
        for (const auto& slot : system.Slots())
            names.push_back(slot->DisplayName());
        return names;
    }

    Engine::IO::JsonValue StoredMetadata() const
    {
        // Uses at(), which throws if no metadata was stored, where operator[] would add a null
        // blob to be dereferenced.
        return Engine::IO::JsonValue::Parse(local->store.at(kMetaKey)->PayloadJson());
    }

    // Goes past the service straight into the device store. The blob gets version 1, so a later
    // write by the system shows as version 2.
    void StoreMetadata(const std::string& json) { local->store[kMetaKey] = SaveBlobFactory::Create(json, 0); }

    SaveTestWorld world;
    std::shared_ptr<MemoryLocalProvider> local = std::make_shared<MemoryLocalProvider>();
    std::shared_ptr<CountingCloudProvider> cloud = std::make_shared<CountingCloudProvider>();
    // Has a cloud provider but starts with sync off; tests that need the cloud switch it on. It is
    // built from local and cloud, so it must be declared after them.
    std::shared_ptr<SaveService> saveService = std::make_shared<SaveService>(local, cloud, false);
    // Subscribes as the fixture is built, so events of systems made in the test body are caught
    // from the start.
    EventLog events;
};

TEST_F(SaveSystemServiceTest, FirstStartMakesProfileOneActiveAndStoresTheMetadata)
{
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());

    ASSERT_EQ(system->Slots().size(), 1u);
    const SaveSlotInfoPtr slot = system->ActiveSlot();
    ASSERT_NE(slot, nullptr);
    // The active slot is the same object as the list entry, not a copy.
    EXPECT_EQ(slot, system->Slots().front());
    EXPECT_EQ(slot->DisplayName(), "Profile 1");
    // The id is random to the test, so only its form is checked: 32 lowercase hexadecimal digits.
    EXPECT_EQ(slot->SlotId().size(), 32u);
    EXPECT_EQ(slot->SlotId().find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(slot->CreatedAtUnix(), SaveTestWorld::StartUnix);
    EXPECT_TRUE(slot->IsCloudEnabled());
    // The slot is announced before it is announced as active.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"created:Profile 1", "changed:Profile 1"}));

    const SaveBlobPtr metaBlob = local->store.at(kMetaKey);
    // Making the slot and activating it took one write; two writes would have led to version 2.
    EXPECT_EQ(metaBlob->Version(), 1);
    // The exact text pins the field names and their order, which stored saves depend on. The times
    // equal StartUnix, as the clock has not moved.
    EXPECT_EQ(metaBlob->PayloadJson(),
              "{\"version\":1,\"activeSlotId\":\"" + slot->SlotId() + "\",\"slots\":[{\"id\":\"" + slot->SlotId() +
                  "\",\"displayName\":\"Profile 1\",\"createdAtUnix\":1710072000,\"updatedAtUnix\":1710072000,"
                  "\"lastUsedAtUnix\":1710072000,\"cloudEnabled\":true}]}");

    // Initialising again does nothing more.
    world.Await(system->InitializeAsync());
    EXPECT_EQ(events.lines.size(), 2u);

    // A second run reads the same slot back.
    auto again = MakeSystem();
    world.Await(again->InitializeAsync());
    ASSERT_NE(again->ActiveSlot(), nullptr);
    EXPECT_EQ(again->ActiveSlot()->SlotId(), slot->SlotId());
    // Still the two events of the first system: reading a stored active slot back announces
    // nothing.
    EXPECT_EQ(events.lines.size(), 2u);
}

TEST_F(SaveSystemServiceTest, StartWithoutAutoCreationHasNoSlotAndRefusesToSave)
{
    auto system = MakeSystem(Config(false, true));
    world.Await(system->InitializeAsync());
    EXPECT_TRUE(system->Slots().empty());
    EXPECT_EQ(system->ActiveSlot(), nullptr);
    // An empty slot list is not written, so a start without a slot leaves the store untouched.
    EXPECT_EQ(local->store.count(kMetaKey), 0u);

    const auto error = world.ErrorOf(system->SaveAsync(Progress{5, "x"}));
    EXPECT_TRUE(Testing::Is<Engine::Core::InvalidOperationError>(error));
    EXPECT_EQ(Testing::MessageOf(error), "SaveSystem has no active slot. Create or select a slot before saving.");
    // Reading without an active slot gives nothing, and no error; saving is what gets refused.
    EXPECT_EQ(world.Await(system->LoadRawAsync()), std::nullopt);
    EXPECT_FALSE(world.Await(system->HasDataAsync()));
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(SaveSystemServiceTest, NewSlotsGetTheirNamesAndTheFirstIsActiveWithoutAChangeEvent)
{
    auto system = MakeSystem(Config(false, true));
    // The false says not to activate the slot, but it becomes active as the first one. The
    // surrounding spaces are cut from the name.
    const SaveSlotInfoPtr first = world.Await(system->CreateSlotAsync("  Anna  ", false));
    EXPECT_EQ(first->DisplayName(), "Anna");
    EXPECT_EQ(system->ActiveSlot(), first);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"created:Anna"}));

    world.Await(system->CreateSlotAsync("Bruno", false));
    // A name of blanks is replaced by "Profile " and the slot's place in the list, here 3 after
    // Anna and Bruno.
    const SaveSlotInfoPtr third = world.Await(system->CreateSlotAsync("   ", true));
    EXPECT_EQ(third->DisplayName(), "Profile 3");
    EXPECT_EQ(system->ActiveSlot(), third);
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"Anna", "Bruno", "Profile 3"}));
    EXPECT_EQ(events.lines,
              (std::vector<std::string>{"created:Anna", "created:Bruno", "created:Profile 3", "changed:Profile 3"}));
    EXPECT_EQ(StoredMetadata().Get("slots").Size(), 3u);
    EXPECT_EQ(StoredMetadata().Get("activeSlotId").AsString(), third->SlotId());
    // Three creations, three metadata writes: the third slot was added and activated in a single
    // one.
    EXPECT_EQ(local->store.at(kMetaKey)->Version(), 3);
}

TEST_F(SaveSystemServiceTest, DeletingTheActiveSlotOfThreeActivatesTheFirstRemaining)
{
    auto system = MakeSystem(Config(false, true));
    const SaveSlotInfoPtr a = world.Await(system->CreateSlotAsync("A", false));
    world.Await(system->CreateSlotAsync("B", false));
    const SaveSlotInfoPtr c = world.Await(system->CreateSlotAsync("C", true));
    // Goes to C, the slot that is active at this moment, so its data blob exists before the
    // deletion.
    world.Await(system->SaveAsync(Progress{3, "c data"}));
    const std::string cKey = std::string(kSlotPrefix) + c->SlotId();
    ASSERT_EQ(local->store.count(cKey), 1u);
    events.lines.clear();

    EXPECT_TRUE(world.Await(system->DeleteSlotAsync(c->SlotId())));
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(system->ActiveSlot(), nullptr);
    EXPECT_EQ(system->ActiveSlot()->SlotId(), a->SlotId());
    // The deletion is announced first, then the slot that took over.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"deleted:" + c->SlotId(), "changed:A"}));
    EXPECT_EQ(StoredMetadata().Get("activeSlotId").AsString(), a->SlotId());
    // The deleted slot's data stays where it was.
    EXPECT_EQ(local->store.count(cKey), 1u);

    // Deleting a slot that is not active changes nothing else.
    events.lines.clear();
    // With C gone the list is A and B, so the last one is B, which is not active.
    const SaveSlotInfoPtr b = system->Slots().back();
    EXPECT_TRUE(world.Await(system->DeleteSlotAsync(b->SlotId())));
    EXPECT_EQ(events.lines, (std::vector<std::string>{"deleted:" + b->SlotId()}));
    EXPECT_EQ(system->ActiveSlot()->SlotId(), a->SlotId());
}

TEST_F(SaveSystemServiceTest, DeletingTheActiveSlotWithoutDefaultSelectionLeavesNoneActive)
{
    // With the second choice off, no other slot may take over when the active one goes, though A
    // is still there.
    auto system = MakeSystem(Config(false, false));
    world.Await(system->CreateSlotAsync("A", false));
    const SaveSlotInfoPtr b = world.Await(system->CreateSlotAsync("B", true));
    events.lines.clear();
    EXPECT_TRUE(world.Await(system->DeleteSlotAsync(b->SlotId())));
    EXPECT_EQ(system->ActiveSlot(), nullptr);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"deleted:" + b->SlotId()}));
    // No active slot is stored as an empty id; the field itself stays in the metadata.
    EXPECT_EQ(StoredMetadata().Get("activeSlotId").AsString(), "");
}

TEST_F(SaveSystemServiceTest, UnknownOrEmptyIdsAreRefusedQuietly)
{
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    events.lines.clear();
    // Noted before the calls, so an unchanged version afterwards shows that the refused ids caused
    // no metadata write.
    const int metaVersion = local->store.at(kMetaKey)->Version();
    // An empty id, a plain word and one that looks like an id but belongs to no slot are all
    // answered with false, not with an error.
    for (const std::string id : {"", "nope", "0123456789ABCDEF"})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(world.Await(system->DeleteSlotAsync(id)));
        EXPECT_FALSE(world.Await(system->SetActiveSlotAsync(id)));
    }
    EXPECT_TRUE(events.lines.empty());
    EXPECT_EQ(local->store.at(kMetaKey)->Version(), metaVersion);
    EXPECT_EQ(system->Slots().size(), 1u);
}

TEST_F(SaveSystemServiceTest, SelectingTheActiveSlotAgainRefreshesItsLastUse)
{
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    const SaveSlotInfoPtr before = system->ActiveSlot();
    events.lines.clear();
    // Moves the clock so that a refreshed last-use time can be told from the creation time.
    world.AdvanceSeconds(60);

    EXPECT_TRUE(world.Await(system->SetActiveSlotAsync(before->SlotId())));
    const SaveSlotInfoPtr after = system->ActiveSlot();
    // Slot infos are replaced, not changed in place: the pointer taken earlier keeps its old
    // values, and code that needs the new ones must ask again.
    EXPECT_NE(after, before);
    EXPECT_EQ(after->SlotId(), before->SlotId());
    EXPECT_EQ(after->LastUsedAtUnix(), SaveTestWorld::StartUnix + 60);
    // Selecting is a use and not a change of the data, so the update time stays at the start.
    EXPECT_EQ(after->UpdatedAtUnix(), SaveTestWorld::StartUnix);
    EXPECT_EQ(system->Slots().front(), after);
    // The change event comes although the same slot was active before.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"changed:Profile 1"}));
}

TEST_F(SaveSystemServiceTest, DataRoundTripsAndEachSaveCountsTheVersionOn)
{
    auto system = MakeSystem();
    // This first call also initialises the system, which is why an active slot can be read on the
    // next line.
    EXPECT_FALSE(world.Await(system->HasDataAsync()));
    const SaveSlotInfoPtr slot = system->ActiveSlot();
    const std::string key = std::string(kSlotPrefix) + slot->SlotId();
    events.lines.clear();

    world.AdvanceSeconds(5);
    world.Await(system->SaveAsync(Progress{10, "first"}));
    // Taken as the starting point, so the test fixes the step between saves and not the number of
    // the first version.
    const int n = local->store.at(key)->Version();
    world.Await(system->SaveAsync(Progress{20, "second"}));
    EXPECT_EQ(local->store.at(key)->Version(), n + 1);
    EXPECT_EQ(events.lines, (std::vector<std::string>{"saved:Profile 1", "saved:Profile 1"}));

    // The slot blob wraps the data: the record is held as JSON text inside a string field, so it
    // is compared as a string.
    const auto envelope = Engine::IO::JsonValue::Parse(local->store.at(key)->PayloadJson());
    EXPECT_EQ(envelope.Get("slotId").AsString(), slot->SlotId());
    EXPECT_EQ(envelope.Get("payload").AsString(), "{\"coins\":20,\"name\":\"second\"}");
    EXPECT_EQ(envelope.Get("type").AsString(), "DIVovoziDozo.SaveSystem.(anonymous namespace).Progress");

    // A save of data moves the slot's update and last-use times, here by 5 seconds, and leaves the
    // creation time alone.
    EXPECT_EQ(system->ActiveSlot()->UpdatedAtUnix(), SaveTestWorld::StartUnix + 5);
    EXPECT_EQ(system->ActiveSlot()->LastUsedAtUnix(), SaveTestWorld::StartUnix + 5);
    EXPECT_EQ(system->ActiveSlot()->CreatedAtUnix(), SaveTestWorld::StartUnix);

    // A fresh system (a new run) reads the data back and keeps counting from the stored version.
    auto again = MakeSystem();
    const Progress loaded = world.Await(again->LoadAsync<Progress>());
    EXPECT_EQ(loaded.coins, 20);
    EXPECT_EQ(loaded.name, "second");
    EXPECT_TRUE(world.Await(again->HasDataAsync()));
    world.Await(again->SaveAsync(Progress{30, "third"}));
    // The second system did not make the earlier saves, so it must have counted from the stored
    // version: n, then n + 1, now n + 2.
    EXPECT_EQ(local->store.at(key)->Version(), n + 2);
}

TEST_F(SaveSystemServiceTest, ASlotHoldingBareDataOrForeignTextStillReads)
{
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    const std::string key = std::string(kSlotPrefix) + system->ActiveSlot()->SlotId();
    struct Case
    {
        const char* name;
        const char* stored;
        // What LoadRawAsync must give. Every case sets a value, so the check on emptiness below
        // may dereference it.
        std::optional<std::string> raw;
        std::int32_t coins;
    };
    // Text without the envelope comes back whole, while an envelope is opened and gives its
    // payload. "[1,2]" and "oops" hold no record, so the load falls back to a default Progress
    // with 0 coins instead of failing.
    const Case cases[] = {
        {"bare record", "{\"coins\":7,\"name\":\"bare\"}", "{\"coins\":7,\"name\":\"bare\"}", 7},
        {"bare array", "[1,2]", "[1,2]", 0},
        {"envelope with an empty payload", "{\"slotId\":\"x\",\"payload\":\"\",\"type\":\"\"}", "", 0},
        {"envelope with text that is no record", "{\"slotId\":\"x\",\"payload\":\"oops\",\"type\":\"\"}", "oops", 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Replaced behind the running system's back; it must read the store on each call to see
        // the new text.
        local->store[key] = SaveBlobFactory::Create(c.stored, 0);
        EXPECT_EQ(world.Await(system->LoadRawAsync()), c.raw);
        EXPECT_EQ(world.Await(system->LoadAsync<Progress>()).coins, c.coins);
        // Data means raw text that is not empty, readable or not: "oops" counts, the envelope with
        // an empty payload does not.
        EXPECT_EQ(world.Await(system->HasDataAsync()), !c.raw->empty());
    }
}

TEST_F(SaveSystemServiceTest, StoredSlotRecordsAreCleanedOnTheWayIn)
{
    // Puts the load time 100 seconds after the start, so times filled in at loading can be
    // recognised.
    world.AdvanceSeconds(100);
    StoreMetadata(
        "{\"version\":7,\"activeSlotId\":\"b\",\"slots\":["
        "{\"id\":\"a\",\"displayName\":\"Zero\",\"createdAtUnix\":0,\"updatedAtUnix\":0,\"lastUsedAtUnix\":0},"
        "{\"id\":\"\",\"displayName\":\"no id\"},"
        "null,"
        "{\"id\":\"b\",\"displayName\":\"\",\"createdAtUnix\":50,\"updatedAtUnix\":-1,\"lastUsedAtUnix\":0,"
        "\"cloudEnabled\":true},"
        "{\"id\":\"c\",\"displayName\":\"Later\",\"createdAtUnix\":10,\"updatedAtUnix\":20,\"lastUsedAtUnix\":30}]}");
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());

    // Of the five stored entries the one with an empty id and the null are dropped, leaving a, b
    // and c.
    ASSERT_EQ(system->Slots().size(), 3u);
    const auto& zero = *system->Slots()[0];
    const std::int64_t loadTime = SaveTestWorld::StartUnix + 100;
    // This record has no usable time at all, so the time of loading fills all three.
    EXPECT_EQ(zero.CreatedAtUnix(), loadTime);
    EXPECT_EQ(zero.UpdatedAtUnix(), loadTime);
    EXPECT_EQ(zero.LastUsedAtUnix(), loadTime);
    // The stored record has no cloudEnabled field, and a missing one reads as false.
    EXPECT_FALSE(zero.IsCloudEnabled());
    const auto& b = *system->Slots()[1];
    // The blank name is filled from the place among the kept slots: b is fourth in the stored list
    // but second after the cleaning.
    EXPECT_EQ(b.DisplayName(), "Profile 2");
    EXPECT_EQ(b.CreatedAtUnix(), 50);
    // The stored -1 for the update and 0 for the last use fall back to the creation time 50.
    EXPECT_EQ(b.UpdatedAtUnix(), 50);
    EXPECT_EQ(b.LastUsedAtUnix(), 50);
    EXPECT_TRUE(b.IsCloudEnabled());
    const auto& c = *system->Slots()[2];
    EXPECT_EQ(c.UpdatedAtUnix(), 20);
    EXPECT_EQ(c.LastUsedAtUnix(), 30);
    EXPECT_EQ(system->ActiveSlot(), system->Slots()[1]);
    // An active slot was stored: nothing was created, selected or written.
    EXPECT_TRUE(events.lines.empty());
    // The repaired values live in memory until something else writes the metadata; loading alone
    // keeps the blob at version 1.
    EXPECT_EQ(local->store.at(kMetaKey)->Version(), 1);
}

TEST_F(SaveSystemServiceTest, WithoutAStoredActiveSlotTheFirstIsSelected)
{
    StoreMetadata("{\"version\":1,\"activeSlotId\":\"gone\",\"slots\":[{\"id\":\"a\",\"displayName\":\"A\"},"
                  "{\"id\":\"b\",\"displayName\":\"B\"}]}");
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    ASSERT_NE(system->ActiveSlot(), nullptr);
    // The stored id "gone" matches neither slot, so the first in the list takes its place.
    EXPECT_EQ(system->ActiveSlot()->SlotId(), "a");
    EXPECT_EQ(events.lines, (std::vector<std::string>{"changed:A"}));
    EXPECT_EQ(StoredMetadata().Get("activeSlotId").AsString(), "a");
    // The new choice is written at once: version 1 was the seeded blob, 2 is this write.
    EXPECT_EQ(local->store.at(kMetaKey)->Version(), 2);
}

TEST_F(SaveSystemServiceTest, UnreadableMetadataCountsAsNoSlots)
{
    // The blob itself is valid, with a hash made for this text; just its payload is no JSON.
    StoreMetadata("not json at all");
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"Profile 1"}));
    // The new metadata counts on from the unreadable one's version.
    EXPECT_EQ(local->store.at(kMetaKey)->Version(), 2);
}

TEST_F(SaveSystemServiceTest, AFailedReReadKeepsTheSlotList)
{
    // Sync must be on before the slots are made, so that the later re-read really asks the cloud.
    saveService->EnableCloudSync(cloud);
    auto system = MakeSystem(Config(false, true));
    world.Await(system->CreateSlotAsync("A", true));
    world.Await(system->CreateSlotAsync("B", false));
    const SaveSlotInfoPtr active = system->ActiveSlot();

    // The cloud cannot be read: the sync says so and the device's list stays.
    cloud->loadOutcome = CountingCloudProvider::Outcome::Throw;
    // The provider's read error reaches the caller as a CloudSaveUnavailableError, which names the
    // condition for callers of the slot system.
    EXPECT_TRUE(Testing::Is<Services::Save::CloudSaveUnavailableError>(world.ErrorOf(system->SyncCloudAsync())));
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"A", "B"}));
    ASSERT_NE(system->ActiveSlot(), nullptr);
    EXPECT_EQ(system->ActiveSlot()->SlotId(), active->SlotId());

    // The next change keeps every earlier slot in the stored list.
    cloud->loadOutcome = CountingCloudProvider::Outcome::Accept;
    // Writes the whole list again. Had the failed sync emptied the list in memory, C would now be
    // the one slot stored and A and B would be gone.
    world.Await(system->CreateSlotAsync("C", false));
    const auto stored = StoredMetadata().Get("slots");
    ASSERT_EQ(stored.Size(), 3u);
    EXPECT_EQ(stored.At(0).Get("displayName").AsString(), "A");
    EXPECT_EQ(stored.At(2).Get("displayName").AsString(), "C");
}

TEST_F(SaveSystemServiceTest, AFailedDeviceWriteFaultsTheOperationAndChangesNothing)
{
    struct Case
    {
        const char* name;
        // Takes the system as a parameter because each case builds its own, and gets the id of the
        // slot that is not active for the case that selects one.
        std::function<std::exception_ptr(SaveSystemService&, const std::string& otherId)> run;
    };
    const std::vector<Case> cases = {
        {"create",
         [&](SaveSystemService& s, const std::string&) { return world.ErrorOf(s.CreateSlotAsync("C", true)); }},
        {"delete the active slot", [&](SaveSystemService& s, const std::string&)
         { return world.ErrorOf(s.DeleteSlotAsync(s.ActiveSlot()->SlotId())); }},
        {"select another slot",
         [&](SaveSystemService& s, const std::string& other) { return world.ErrorOf(s.SetActiveSlotAsync(other)); }},
        {"save data",
         [&](SaveSystemService& s, const std::string&) {
             return world.ErrorOf(s.SaveAsync(Progress{99, "lost"}));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        local = std::make_shared<MemoryLocalProvider>();
        // The old service would go on using the old provider, so it is rebuilt here, before
        // MakeSystem picks it up.
        saveService = std::make_shared<SaveService>(local, cloud, false);
        auto system = MakeSystem(Config(false, true));
        world.Await(system->CreateSlotAsync("A", true));
        const SaveSlotInfoPtr other = world.Await(system->CreateSlotAsync("B", false));
        world.Await(system->SaveAsync(Progress{1, "kept"}));
        const SaveSlotInfoPtr active = system->ActiveSlot();
        const std::string slotKey = std::string(kSlotPrefix) + active->SlotId();
        // Noted just before the write fails, to compare the versions with those of the next good
        // save.
        const int metaVersion = local->store.at(kMetaKey)->Version();
        const int dataVersion = local->store.at(slotKey)->Version();
        events.lines.clear();

        // With the clock moved, a slot info touched by the failed operation would carry a later
        // time.
        world.AdvanceSeconds(10);
        local->failWrites = true;
        EXPECT_TRUE(Testing::Is<Engine::Core::IOError>(c.run(*system, other->SlotId())));
        EXPECT_EQ(Names(*system), (std::vector<std::string>{"A", "B"}));
        // Compares pointers: not even a refreshed copy of the slot info may replace the active one
        // when the write fails.
        EXPECT_EQ(system->ActiveSlot(), active);
        EXPECT_TRUE(events.lines.empty());

        // Once the device can be written again, versions count on from what is stored, not from the failed write.
        local->failWrites = false;
        world.Await(system->SaveAsync(Progress{2, "next"}));
        // Saving data writes the metadata as well, for the slot's new times, so both blobs go up
        // by one. A version counted in memory during the failed write would show here as a step of
        // two.
        EXPECT_EQ(local->store.at(kMetaKey)->Version(), metaVersion + 1);
        EXPECT_EQ(local->store.at(slotKey)->Version(), dataVersion + 1);
        EXPECT_EQ(world.Await(system->LoadAsync<Progress>()).name, "next");
    }

    // A first start that cannot store its default slot reports it and stays uninitialised without a slot.
    local = std::make_shared<MemoryLocalProvider>();
    // Set before the system exists, so its very first metadata write fails.
    local->failWrites = true;
    saveService = std::make_shared<SaveService>(local, cloud, false);
    events.lines.clear();
    auto fresh = MakeSystem();
    EXPECT_TRUE(Testing::Is<Engine::Core::IOError>(world.ErrorOf(fresh->InitializeAsync())));
    // Staying uninitialised lets a later call run the start again.
    EXPECT_FALSE(fresh->IsInitialized());
    EXPECT_TRUE(fresh->Slots().empty());
    EXPECT_EQ(fresh->ActiveSlot(), nullptr);
    EXPECT_TRUE(events.lines.empty());
}

TEST_F(SaveSystemServiceTest, AFailedInitialisationIsTriedAgainByTheNextCall)
{
    local->failWrites = true;
    auto system = MakeSystem();
    // The failed start must leave nothing half done, since the next operation repeats it on the
    // same system.
    EXPECT_NE(world.ErrorOf(system->InitializeAsync()), nullptr);
    EXPECT_FALSE(system->IsInitialized());
    EXPECT_TRUE(events.lines.empty());

    local->failWrites = false;
    // Runs the start again before its own work, so the default Profile 1 is made first and Second
    // comes after it.
    const SaveSlotInfoPtr slot = world.Await(system->CreateSlotAsync("Second", false));
    EXPECT_TRUE(system->IsInitialized());
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"Profile 1", "Second"}));
    // Profile 1 became active in the repeated start, and Second was created without asking to be
    // active.
    EXPECT_NE(system->ActiveSlot(), slot);
}

TEST_F(SaveSystemServiceTest, AnUnreadableCloudStillLetsTheDeviceStart)
{
    // Offline at the first start: the device copy is all there is, and the default slot is made from it.
    saveService->EnableCloudSync(cloud);
    cloud->loadOutcome = CountingCloudProvider::Outcome::Throw;
    auto system = MakeSystem();
    // No error here although the cloud read throws; a sync asked for explicitly reports the same
    // condition instead.
    world.Await(system->InitializeAsync());
    EXPECT_TRUE(system->IsInitialized());
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"Profile 1"}));
    world.Await(system->SaveAsync(Progress{3, "offline"}));
    EXPECT_EQ(world.Await(system->LoadAsync<Progress>()).coins, 3);
    // Nothing made without seeing the cloud's list went over it.
    world.Step(2);
    EXPECT_EQ(cloud->store.count(kMetaKey), 0u);
}

TEST_F(SaveSystemServiceTest, CloudSyncMergesTheSlotListAndEverySlot)
{
    // Another device wrote two slots to the cloud; this device starts with a slot of its own.
    saveService->EnableCloudSync(cloud);
    auto system = MakeSystem();
    world.Await(system->InitializeAsync());
    events.lines.clear();

    // Makes the cloud metadata 10 seconds newer than the device's, which is what lets it win the
    // merge.
    world.AdvanceSeconds(10);
    const std::string otherMeta =
        "{\"version\":1,\"activeSlotId\":\"y\",\"slots\":[{\"id\":\"x\",\"displayName\":\"X\"},"
        "{\"id\":\"y\",\"displayName\":\"Y\"}]}";
    // Becomes version 6, since Create counts one on from the 5 it is given.
    cloud->store[kMetaKey] = SaveBlobFactory::Create(otherMeta, 5);
    // The payload is JSON inside a JSON string, hence the doubled escaping. Slot x gets no data
    // blob, so the sync also meets a listed slot without data.
    cloud->store[std::string(kSlotPrefix) + "y"] =
        SaveBlobFactory::Create("{\"slotId\":\"y\",\"payload\":\"{\\\"coins\\\":99}\",\"type\":\"\"}", 0);

    world.Await(system->SyncCloudAsync());
    // The newer metadata blob replaces the older one as a whole: this device's own Profile 1 is
    // gone from the list, not added to X and Y.
    EXPECT_EQ(Names(*system), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(system->ActiveSlot()->SlotId(), "y");
    // The list and the active slot both changed, yet a sync publishes none of the slot events.
    EXPECT_TRUE(events.lines.empty());
    // Both keys were merged into the device copy.
    EXPECT_EQ(local->store.at(kMetaKey)->PayloadJson(), otherMeta);
    EXPECT_EQ(local->store.count(std::string(kSlotPrefix) + "y"), 1u);
    EXPECT_EQ(world.Await(system->LoadAsync<Progress>()).coins, 99);

    // The next save of Y counts on from the merged copy.
    world.Await(system->SaveAsync(Progress{100, ""}));
    // The blob of y came from the cloud as version 1, so this save makes version 2 on the device,
    // and the same version arrives in the cloud.
    EXPECT_EQ(local->store.at(std::string(kSlotPrefix) + "y")->Version(), 2);
    EXPECT_EQ(cloud->store.at(std::string(kSlotPrefix) + "y")->Version(), 2);
}

TEST_F(SaveSystemServiceTest, CloudSyncOfAnEmptyStoreCreatesTheDefaultSlot)
{
    auto system = MakeSystem(Config(false, true));
    // With automatic creation off, this start makes no slot and publishes no event, so the log is
    // still empty for the second system.
    world.Await(system->InitializeAsync());
    auto configured = std::make_shared<SaveSystemService>(saveService, local, Config(true, true));
    local->store.clear();
    // This system was not initialised before, and the service's cloud sync is off. The sync must
    // still end with a usable slot, as a first start would.
    world.Await(configured->SyncCloudAsync());
    EXPECT_EQ(Names(*configured), (std::vector<std::string>{"Profile 1"}));
    // The same two events in the same order as at an ordinary first start.
    EXPECT_EQ(events.lines, (std::vector<std::string>{"created:Profile 1", "changed:Profile 1"}));
    EXPECT_EQ(local->store.count(kMetaKey), 1u);
}

// A save store that offers only the three basic operations (as a test double or another store might).
class BasicSaveStore : public Services::Save::ISaveService
{
  public:
    // There is one copy per key, so nothing is compared; an unknown key gives null. Whatever else
    // the slot system asks of the service runs the interface's own implementation.
    Engine::World::Task<SaveBlobPtr> LoadMergedAsync(std::string key, Engine::World::CancellationToken) override
    {
        auto found = store.find(key);
        co_return found == store.end() ? nullptr : found->second;
    }
    Engine::World::Task<> SaveAsync(std::string key, SaveBlobPtr blob, Engine::World::CancellationToken) override
    {
        store[key] = std::move(blob);
        co_return;
    }
    // Does nothing and succeeds, as there is no second store to push to.
    Engine::World::Task<> PushLocalToCloudAsync(std::string, Engine::World::CancellationToken) override { co_return; }

    std::map<std::string, SaveBlobPtr> store;
};

TEST(SaveSystemOnABasicStore, SlotsWorkThroughTheDefaultMergeAndCopyReads)
{
    SaveTestWorld world;
    auto store = std::make_shared<BasicSaveStore>();
    // Without a device provider the slot system has the save service as its one source.
    auto system = std::make_shared<SaveSystemService>(store, nullptr);
    world.Await(system->InitializeAsync());
    world.Await(system->SaveAsync(Progress{5, "basic"}));
    // Must end without an error even though this store knows no cloud.
    world.Await(system->SyncCloudAsync());
    auto again = std::make_shared<SaveSystemService>(store, nullptr);
    // The second system shares nothing with the first but the store, so finding 5 coins and the
    // same slot id shows that both blobs were written there.
    EXPECT_EQ(world.Await(again->LoadAsync<Progress>()).coins, 5);
    EXPECT_EQ(again->ActiveSlot()->SlotId(), system->ActiveSlot()->SlotId());
}

TEST(SaveSystemConfiguration, TextsAreTrimmedAndBlankOnesFallBack)
{
    struct Case
    {
        const char* meta;
        const char* prefix;
        const char* name;
        const char* expectedMeta;
        const char* expectedPrefix;
        const char* expectedName;
    };
    // Surrounding blanks are cut, and a text with nothing left, tabs included, takes the default.
    // A prefix without a final slash gets one, so " my/slots " becomes "my/slots/", while "s/"
    // stays as it is.
    const Case cases[] = {
        {"", "", "", kMetaKey, kSlotPrefix, "Profile 1"},
        {"   ", " \t ", "  ", kMetaKey, kSlotPrefix, "Profile 1"},
        {" my/meta ", " my/slots ", " Hero ", "my/meta", "my/slots/", "Hero"},
        {"m", "s/", "n", "m", "s/", "n"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.meta);
        const SaveSystemConfiguration config(c.meta, c.prefix, true, false, c.name, false);
        EXPECT_EQ(config.MetadataKey(), c.expectedMeta);
        EXPECT_EQ(config.SlotKeyPrefix(), c.expectedPrefix);
        EXPECT_EQ(config.DefaultSlotDisplayName(), c.expectedName);
        // The key is prefix plus id with nothing between them, which is why the slash must be part
        // of the prefix: "s/" and "id" give "s/id".
        EXPECT_EQ(config.BuildSlotKey("id"), std::string(c.expectedPrefix) + "id");
    }
    // The ready-made configuration has all three switches on: make a default slot, activate it and
    // mark it for the cloud.
    const auto& d = SaveSystemConfiguration::Default();
    EXPECT_TRUE(d.AutoCreateDefaultSlot());
    EXPECT_TRUE(d.SetDefaultSlotActive());
    EXPECT_TRUE(d.DefaultCloudEnabled());
}

} // namespace
} // namespace DIVovoziDozo::SaveSystem
