/*
 * These tests drive SaveService against a device provider and a cloud provider and check what it
 * returns, what it writes to each side and how often it calls them. Most build blobs with chosen
 * times and versions, seed the two stores, run an operation through the test world and then read
 * the counters and maps. A recurring rule is that the device write decides whether a save
 * succeeded, while the cloud push may be refused, fail or wait without harming it. The world's
 * clock stamps the blobs, so the order in which blobs are made matters. Operations that finish
 * later need frames stepped before their effects are checked.
 */
#include "SaveFakes.h"
#include "SaveTestWorld.h"

#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveService.h"
#include "platform/core/Errors.h"
#include "platform/core/Log.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/io/File.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Save
{
namespace
{

using Testing::CountingCloudProvider;
using Testing::MemoryLocalProvider;
using Testing::SaveTestWorld;
using Outcome = CountingCloudProvider::Outcome;

// A valid blob with the given time and version (hashes are made at a clock set to that time).
SaveBlobPtr BlobAt(SaveTestWorld& world, std::int64_t unix, std::int32_t version, const std::string& payload = "{}")
{
    // The clock stays at this time afterwards and may move backwards, so a blob made later without
    // BlobAt takes the time of the last call.
    world.clock->SetUtcNow(Engine::Core::DateTime::FromUnixSeconds(unix));
    // Create takes the version being replaced and counts one on: for version 4 it is given 3.
    return SaveBlobFactory::Create(payload, version - 1);
}

class SaveServiceTest : public testing::Test
{
  protected:
    // Takes the providers the fixture holds at the moment of the call, so a test that swaps local
    // or cloud must do so first; an existing service keeps the ones it was given.
    std::shared_ptr<SaveService> MakeService(bool cloudSync = true)
    {
        return std::make_shared<SaveService>(local, cloud, cloudSync);
    }

    // Declared first, so it is built before the providers and destroyed after them.
    SaveTestWorld world;
    std::shared_ptr<MemoryLocalProvider> local = std::make_shared<MemoryLocalProvider>();
    std::shared_ptr<CountingCloudProvider> cloud = std::make_shared<CountingCloudProvider>();
};

TEST_F(SaveServiceTest, MergeKeepsTheNewerSideAndRepairsTheOther)
{
    struct Side
    {
        std::int64_t time;
        std::int32_t version;
    };
    enum class Winner
    {
        Local,
        Cloud,
        None
    };
    struct Case
    {
        const char* name;
        bool cloudSync;
        std::optional<Side> local;
        std::optional<Side> cloud;
        Winner winner;
        // Whether the merge must bring the device up to date with the cloud blob; pushed is the
        // same for the other direction. No case expects both.
        bool writtenLocally;
        bool pushed;
        int cloudLoads;
    };
    // The time decides first, then the version, and a complete tie goes to the cloud. So local
    // time 99 with version 9 loses to cloud time 100 with version 1, while at equal time 100 local
    // version 4 beats 3.
    const Case cases[] = {
        {"sync off: local only, cloud never asked", false, Side{100, 3}, Side{200, 9}, Winner::Local, false, false, 0},
        {"full tie: the cloud copy wins, no push back", true, Side{100, 3}, Side{100, 3}, Winner::Cloud, true, false,
         1},
        {"same time, higher local version: pushed", true, Side{100, 4}, Side{100, 3}, Winner::Local, false, true, 1},
        {"later cloud time beats a higher local version", true, Side{99, 9}, Side{100, 1}, Winner::Cloud, true, false,
         1},
        {"no cloud copy: the local one is pushed", true, Side{100, 1}, std::nullopt, Winner::Local, false, true, 1},
        {"cloud copy only: written locally", true, std::nullopt, Side{100, 2}, Winner::Cloud, true, false, 1},
        {"neither side", true, std::nullopt, std::nullopt, Winner::None, false, false, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // New providers for each case: the counters start at zero and no copy of "k" is left over
        // from the case before.
        local = std::make_shared<MemoryLocalProvider>();
        cloud = std::make_shared<CountingCloudProvider>();
        // The payload names its side, so even in the full tie, with equal time and version, the
        // two blobs differ and the test can tell which was kept.
        SaveBlobPtr localBlob =
            c.local ? BlobAt(world, c.local->time, c.local->version, "{\"side\":\"local\"}") : nullptr;
        SaveBlobPtr cloudBlob =
            c.cloud ? BlobAt(world, c.cloud->time, c.cloud->version, "{\"side\":\"cloud\"}") : nullptr;
        if (localBlob)
            local->store["k"] = localBlob;
        if (cloudBlob)
            cloud->store["k"] = cloudBlob;
        auto service = MakeService(c.cloudSync);

        const SaveBlobPtr merged = world.Await(service->LoadMergedAsync("k"));

        const SaveBlobPtr expected = c.winner == Winner::Local   ? localBlob
                                     : c.winner == Winner::Cloud ? cloudBlob
                                                                 : nullptr;
        // Compares pointers: the merge must hand back the stored object itself, not a copy with
        // equal content.
        EXPECT_EQ(merged, expected);
        EXPECT_EQ(local->saves, c.writtenLocally ? 1 : 0);
        if (c.writtenLocally)
        {
            EXPECT_EQ(local->store["k"], cloudBlob);
        }
        EXPECT_EQ(cloud->saves, c.pushed ? 1 : 0);
        if (c.pushed)
        {
            EXPECT_EQ(cloud->store["k"], localBlob);
        }
        // With sync off this must be zero, which shows that the cloud copy was left unread and not
        // merely ignored.
        EXPECT_EQ(cloud->loads, c.cloudLoads);
    }
}

TEST_F(SaveServiceTest, PushesAreSkippedOnlyAfterTheCloudAcceptedTheSameHash)
{
    struct Case
    {
        const char* name;
        Outcome outcome;
        int cloudCallsAfterThreeSaves;
    };
    // The same blob is saved three times. Accept gives one cloud call, since the second and third
    // save find the hash already accepted; Refuse and Throw give three, since no acceptance was
    // ever noted.
    const Case cases[] = {
        {"accepted once, then skipped", Outcome::Accept, 1},
        {"refused: retried on every save", Outcome::Refuse, 3},
        {"failing: swallowed and retried", Outcome::Throw, 3},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        local = std::make_shared<MemoryLocalProvider>();
        cloud = std::make_shared<CountingCloudProvider>();
        cloud->saveOutcome = c.outcome;
        auto service = MakeService();
        const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":1}", 0);
        // No error is expected in any case, not even with Throw: a cloud failure during a save
        // does not fault the save's task.
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(world.ErrorOf(service->SaveAsync("k", blob)), nullptr);
        EXPECT_EQ(cloud->saves, c.cloudCallsAfterThreeSaves);
        // Skipping concerns the cloud alone; the device is written on all three saves.
        EXPECT_EQ(local->saves, 3);
        EXPECT_EQ(local->store["k"], blob);
    }
}

TEST_F(SaveServiceTest, AFailedPushIsRetriedByTheNextMergeOrExplicitPush)
{
    cloud->saveOutcome = Outcome::Refuse;
    auto service = MakeService();
    const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":1}", 0);
    world.Await(service->SaveAsync("k", blob));
    // Uses count() because operator[] would insert a null entry under the key while checking for
    // it.
    EXPECT_EQ(cloud->store.count("k"), 0u);

    cloud->saveOutcome = Outcome::Accept;
    // The merge finds a device copy and no cloud copy, so it pushes. That is the second attempt,
    // hence two cloud saves below, the refused one included.
    world.Await(service->LoadMergedAsync("k"));
    EXPECT_EQ(cloud->store["k"], blob);
    EXPECT_EQ(cloud->saves, 2);

    // Accepted now: neither a merge nor an explicit push sends it again.
    world.Await(service->PushLocalToCloudAsync("k"));
    world.Await(service->SaveAsync("k", blob));
    EXPECT_EQ(cloud->saves, 2);

    // A new blob is pushed.
    world.AdvanceSeconds(1);
    // Later time, next version and other payload give a new hash, so the skip does not apply and
    // the count goes from 2 to 3.
    world.Await(service->SaveAsync("k", SaveBlobFactory::Create("{\"coins\":2}", 1)));
    EXPECT_EQ(cloud->saves, 3);
}

TEST_F(SaveServiceTest, AnUnchangedBlobIsPushedOnceToEachCloudPlayer)
{
    // The device saved the blob while player A was signed in; then the cloud data is found empty, either for the
    // same player or after another player signed in.
    struct Case
    {
        const char* name;
        // One merge runs per entry, in this order, with that player signed in. The save before
        // them was made as player-a.
        std::vector<std::string> playersOfLaterMerges;
        int cloudSaves;
        bool cloudHasCopy;
    };
    // In the third case the save reaches player-a (1), the merge as player-b pushes again (2), and
    // the merge back as player-a sends nothing, because that player's acceptance is still
    // remembered. The count stays 2 and the cleared store stays empty.
    const Case cases[] = {
        {"same player: the unchanged blob is still skipped", {"player-a"}, 1, false},
        {"new player without a copy: pushed once", {"player-b", "player-b"}, 2, true},
        {"new player, then back to the first: its accepted copy is not sent again", {"player-b", "player-a"}, 2, false},
        {"every new player gets it once", {"player-b", "player-c", "player-c"}, 3, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        local = std::make_shared<MemoryLocalProvider>();
        cloud = std::make_shared<CountingCloudProvider>();
        auto service = MakeService();
        const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":1}", 0);
        world.Await(service->SaveAsync("k", blob));
        bool first = true;
        for (const std::string& player : c.playersOfLaterMerges)
        {
            // The cloud data in view no longer holds the key: wiped, or another player's data.
            if (first || player != cloud->playerId)
                cloud->store.clear();
            first = false;
            cloud->playerId = player;
            // The merged result is the device blob in every round, whether or not a push followed.
            EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), blob);
        }
        EXPECT_EQ(cloud->saves, c.cloudSaves);
        EXPECT_EQ(cloud->store.count("k"), c.cloudHasCopy ? 1u : 0u);
    }
}

TEST_F(SaveServiceTest, AFailedDeviceWriteFaultsTheSaveAndPushesNothing)
{
    // The real file provider, with the save folder replaced by a file (tests run as root, so permissions cannot
    // block the write).
    auto files = std::make_shared<JsonLocalSaveProvider>();
    auto service = std::make_shared<SaveService>(files, cloud, true);
    const SaveBlobPtr good = SaveBlobFactory::Create("{\"coins\":1}", 0);
    world.Await(service->SaveAsync("k", good));
    // Later checks compare with this one push, so the test stops here if it did not happen.
    ASSERT_EQ(cloud->saves, 1);

    const std::string folder = files->SaveFolder();
    const std::string aside = folder + ".aside";
    // The folder is kept under another name so that its good file can be checked afterwards. A
    // failed rename ends the test, since the steps below need the path to be free.
    ASSERT_EQ(std::rename(folder.c_str(), aside.c_str()), 0);
    Engine::IO::File::WriteAllText(folder, "not a folder");

    struct Case
    {
        const char* name;
        // A function instead of a ready task, so that the save starts inside the loop, after the
        // log capture is in place.
        std::function<Engine::World::Task<>()> save;
    };
    // The order matters: the second entry switches sync off and leaves it off, and it is switched
    // on again after the loop.
    const std::vector<Case> cases = {
        {"SaveAsync", [&] { return service->SaveAsync("k", SaveBlobFactory::Create("{\"coins\":2}", 1)); }},
        {"SaveAsync with sync off",
         [&]
         {
             service->DisableCloudSync();
             return service->SaveAsync("k", SaveBlobFactory::Create("{\"coins\":3}", 1));
         }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Engine::Core::Log::ScopedCapture capture;
        // The failure is reported twice, to the caller through the task and to the log, with sync
        // on as well as off.
        EXPECT_TRUE(Testing::Is<Engine::Core::IOError>(world.ErrorOf(c.save())));
        EXPECT_TRUE(capture.Contains(Engine::Core::LogType::Error, "[DIVovoziDozo] Failed to save 'k': "));
        // Nothing that did not reach the device is sent to the cloud.
        EXPECT_EQ(cloud->saves, 1);
    }

    // The gate was released, and the previous good file is intact.
    Engine::IO::File::Delete(folder);
    // The plain file had to be deleted first, because a folder cannot be renamed onto an existing
    // file.
    ASSERT_EQ(std::rename(aside.c_str(), folder.c_str()), 0);
    const SaveBlobPtr read = files->Load("k");
    ASSERT_NE(read, nullptr);
    // Compares the payload text, as the blob was read back from disk and is another object than
    // the one saved.
    EXPECT_EQ(read->PayloadJson(), good->PayloadJson());
    service->SetCloudSyncEnabled(true);
    world.Await(service->SaveAsync("k", SaveBlobFactory::Create("{\"coins\":4}", 1)));
    // One push from the start plus this one: neither blob that failed to reach the device was sent
    // afterwards.
    EXPECT_EQ(cloud->saves, 2);
}

TEST_F(SaveServiceTest, AFailedDeviceRepairStillReturnsTheNewerCloudBlob)
{
    // Only writes fail; the device copy can still be read, so the merge has both sides to compare.
    local->failWrites = true;
    auto service = MakeService();
    const SaveBlobPtr older = BlobAt(world, 100, 1, "{\"v\":\"old\"}");
    const SaveBlobPtr newer = BlobAt(world, 200, 2, "{\"v\":\"new\"}");
    local->store["k"] = older;
    cloud->store["k"] = newer;
    // The cloud blob, time 200 against 100, is returned without an error although storing it
    // failed. This differs from SaveAsync, where a failed device write faults the task.
    EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), newer);
    EXPECT_EQ(local->store["k"], older);
    // Once the device can be written again, the next merge repairs it.
    local->failWrites = false;
    EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), newer);
    EXPECT_EQ(local->store["k"], newer);
}

TEST_F(SaveServiceTest, ExplicitPushOverwritesANewerCloudCopy)
{
    auto service = MakeService();
    const SaveBlobPtr older = BlobAt(world, 100, 1, "{\"v\":\"old\"}");
    const SaveBlobPtr newer = BlobAt(world, 200, 5, "{\"v\":\"new\"}");
    local->store["k"] = older;
    cloud->store["k"] = newer;
    // The explicit push compares nothing: version 1 of time 100 replaces version 5 of time 200.
    // The zero loads below show that the cloud copy was not even read.
    world.Await(service->PushLocalToCloudAsync("k"));
    EXPECT_EQ(cloud->loads, 0);
    EXPECT_EQ(cloud->store["k"], older);

    // Nothing local: nothing pushed.
    world.Await(service->PushLocalToCloudAsync("absent"));
    // Still the one push from before: a key without a device copy ends quietly, without an error.
    EXPECT_EQ(cloud->saves, 1);
}

TEST_F(SaveServiceTest, TheCloudSyncFlagFollowsTheInstalledProvider)
{
    struct Case
    {
        const char* name;
        bool withProvider;
        bool askOn;
        bool expectedAtStart;
    };
    // The flag starts on only if sync was asked for and a provider is there; asking without a
    // provider leaves it off.
    const Case cases[] = {{"provider, sync asked", true, true, true},
                          {"provider, sync not asked", true, false, false},
                          {"no provider, sync asked", false, true, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Built directly, because MakeService passes the cloud provider in every case.
        SaveService service(local, c.withProvider ? cloud : nullptr, c.askOn);
        EXPECT_EQ(service.IsCloudSyncEnabled(), c.expectedAtStart);
        service.SetCloudSyncEnabled(true);
        // Asking for sync later follows the same rule: without a provider the flag stays off and
        // nothing is thrown.
        EXPECT_EQ(service.IsCloudSyncEnabled(), c.withProvider);
        service.DisableCloudSync();
        EXPECT_FALSE(service.IsCloudSyncEnabled());
        // Brings its own provider, so this turns sync on even for the service that was built
        // without one.
        service.EnableCloudSync(cloud);
        EXPECT_TRUE(service.IsCloudSyncEnabled());
    }

    SaveService service(local, nullptr, false);
    // Null providers are refused by a direct throw, here and in the constructor, and not through a
    // task. A null cloud provider is fine in the constructor, as the service above shows.
    EXPECT_THROW(service.EnableCloudSync(nullptr), Engine::Core::ArgumentNullError);
    EXPECT_THROW(SaveService(nullptr, cloud, true), Engine::Core::ArgumentNullError);
}

TEST_F(SaveServiceTest, WithSyncOffNothingTouchesTheCloud)
{
    auto service = MakeService(false);
    world.Await(service->SaveAsync("k", SaveBlobFactory::Create("{}", 0)));
    world.Await(service->LoadMergedAsync("k"));
    world.Await(service->PushLocalToCloudAsync("k"));
    // Neither counter can go below zero, so a zero sum means that both are zero after a save, a
    // merge and an explicit push.
    EXPECT_EQ(cloud->loads + cloud->saves, 0);
}

TEST_F(SaveServiceTest, RefusedArgumentsComeBackThroughTheTaskAndWriteNothing)
{
    auto service = MakeService();
    SaveBlobPtr made = SaveBlobFactory::Create("{\"coins\":1}", 0);
    // Keeps version, time and hash but swaps the payload, so the hash no longer fits the content.
    auto edited =
        std::make_shared<const SaveBlob>(made->Version(), made->UpdatedAtUnix(), "{\"coins\":999}", made->Hash());

    // The call itself must not throw; the refusal is taken from the returned task.
    auto invalid = service->SaveAsync("k", edited);
    const auto invalidError = world.ErrorOf(invalid);
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(invalidError), "blob");
    EXPECT_EQ(Testing::MessageOf(invalidError), "Invalid save blob hash. (Parameter 'blob')");

    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentNullError>(world.ErrorOf(service->SaveAsync("k", nullptr))),
              "blob");
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(world.ErrorOf(service->SaveAsync("", made))), "key");
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(world.ErrorOf(service->LoadMergedAsync(""))), "key");
    // Covers the device too: the arguments are checked before the first write.
    EXPECT_EQ(local->saves + cloud->saves, 0);

    // The gate was released on every way out.
    world.Await(service->SaveAsync("k", made));
    // Four refused calls on the same service came before this; had one kept the gate, this save
    // could not finish.
    EXPECT_EQ(local->store["k"], made);
}

TEST_F(SaveServiceTest, ACancelledTokenStopsTheOperationBeforeItTouchesAnything)
{
    auto service = MakeService();
    Engine::World::CancellationTokenSource cancelled;
    // Cancelled before the calls, so each task must already be cancelled when it is returned,
    // without a frame being stepped.
    cancelled.Cancel();
    EXPECT_TRUE(service->SaveAsync("k", SaveBlobFactory::Create("{}", 0), cancelled.Token()).IsCanceled());
    EXPECT_TRUE(service->LoadMergedAsync("k", cancelled.Token()).IsCanceled());
    EXPECT_TRUE(service->PushLocalToCloudAsync("k", cancelled.Token()).IsCanceled());
    // Zero loads as well: the token is looked at before the device copy is read.
    EXPECT_EQ(local->loads + local->saves, 0);
}

TEST_F(SaveServiceTest, AnUnansweredPushHoldsUpNoDeviceWrite)
{
    // Every cloud answer is held back: saves of the same and of other keys still reach the device at once.
    cloud->holdAnswers = true;
    auto service = MakeService();
    const SaveBlobPtr a1 = SaveBlobFactory::Create("{\"n\":1}", 0);
    const SaveBlobPtr b1 = SaveBlobFactory::Create("{\"n\":2}", 0);
    // The clock moves between the saves of key "a", so a1, a2 and a3 have rising times along with
    // versions 1, 2 and 3.
    world.AdvanceSeconds(1);
    const SaveBlobPtr a2 = SaveBlobFactory::Create("{\"n\":3}", 1);
    world.AdvanceSeconds(1);
    const SaveBlobPtr a3 = SaveBlobFactory::Create("{\"n\":4}", 2);
    for (const SaveBlobPtr& blob : {a1, b1, a2, a3})
    {
        auto save = service->SaveAsync(blob == b1 ? "b" : "a", blob);
        // Finished without a single frame: the device copy is written in the call.
        EXPECT_TRUE(save.IsCompletedSuccessfully());
    }
    EXPECT_EQ(local->store["a"], a3);
    EXPECT_EQ(local->store["b"], b1);
    // One push per key in flight; of the saves made meanwhile only the newest waits.
    EXPECT_EQ(cloud->trace, (std::vector<std::string>{"cloud:a", "cloud:b"}));
    // Two, although a3 waits behind a1: a key with one push in flight and another waiting counts
    // once.
    EXPECT_EQ(service->PendingPushCount(), 2u);

    // Answers a1 and b1. Over the next frames the service sends the waiting a3, whose answer is
    // held too and needs the second Release().
    cloud->Release();
    world.Step(3);
    EXPECT_EQ(cloud->trace, (std::vector<std::string>{"cloud:a", "cloud:b", "cloud:a"}));
    cloud->Release();
    world.Step(3);
    // The trace had three pushes in all, so a2 was dropped: a3 had taken its place while a1 was
    // unanswered.
    EXPECT_EQ(cloud->store["a"], a3);
    EXPECT_EQ(cloud->store["b"], b1);
    EXPECT_EQ(service->PendingPushCount(), 0u);
}

TEST_F(SaveServiceTest, ACancelledCloudWriteLeavesTheSaveDoneAndReachesAnExplicitPush)
{
    cloud->saveOutcome = Outcome::Cancel;
    auto service = MakeService();
    const SaveBlobPtr blob = SaveBlobFactory::Create("{}", 0);
    // The save is done once the device holds it; the cancelled push is tried again later.
    EXPECT_EQ(world.ErrorOf(service->SaveAsync("k", blob)), nullptr);
    EXPECT_EQ(local->store["k"], blob);
    // Here the caller asked for the push itself, so its cancellation shows in the task, whereas
    // the save above ended without an error.
    auto push = service->PushLocalToCloudAsync("k");
    world.Step(2);
    EXPECT_TRUE(push.IsCanceled());
    cloud->saveOutcome = Outcome::Accept;
    // The very same blob goes up now, because a cancelled push does not count as accepted.
    world.Await(service->SaveAsync("k", blob));
    world.Step(2);
    EXPECT_EQ(cloud->store["k"], blob);
}

TEST_F(SaveServiceTest, AFailedCloudReadKeepsTheDeviceCopyPushesNothingAndSaysSo)
{
    auto service = MakeService();
    const SaveBlobPtr older = BlobAt(world, 100, 1, "{\"v\":\"device\"}");
    const SaveBlobPtr newer = BlobAt(world, 200, 2, "{\"v\":\"other device\"}");
    local->store["k"] = older;
    cloud->store["k"] = newer;
    cloud->loadOutcome = Outcome::Throw;

    // MergeAsync hands over the cloud error next to the blob; LoadMergedAsync below gives the same
    // device blob without mentioning the error.
    const SaveMergeResult merged = world.Await(service->MergeAsync("k"));
    EXPECT_EQ(merged.blob, older);
    EXPECT_TRUE(Testing::Is<Engine::Core::IOError>(merged.cloudError));
    EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), older);
    EXPECT_EQ(cloud->saves, 0);
    EXPECT_EQ(local->store["k"], older);

    // While the cloud copy cannot be read, saves of that key stay on the device: each push tries to read first.
    const SaveBlobPtr played = BlobAt(world, 300, 2, "{\"v\":\"played on\"}");
    world.Await(service->SaveAsync("k", played));
    world.Step(2);
    EXPECT_EQ(local->store["k"], played);
    EXPECT_EQ(cloud->store["k"], newer);
    // The played blob has time 300 against the cloud's 200 and would win a comparison, yet it is
    // not sent while that comparison cannot be made.
    EXPECT_EQ(cloud->saves, 0);

    // Once the cloud reads again, the next save reads it, finds itself newer and goes up.
    cloud->loadOutcome = Outcome::Accept;
    const SaveBlobPtr later = BlobAt(world, 400, 3, "{\"v\":\"later\"}");
    world.Await(service->SaveAsync("k", later));
    world.Step(2);
    // Time 400 beats 200, so this push goes through and is the first write the cloud gets in this
    // test.
    EXPECT_EQ(cloud->store["k"], later);
    EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), later);
}

TEST_F(SaveServiceTest, APushAfterAFailedReadNeverGoesOverANewerCloudCopy)
{
    auto service = MakeService();
    cloud->loadOutcome = Outcome::Throw;
    const SaveBlobPtr mine = BlobAt(world, 100, 1, "{\"v\":\"device\"}");
    local->store["k"] = mine;
    EXPECT_NE(world.Await(service->MergeAsync("k")).cloudError, nullptr);
    // Another device saved later than this one's next save (its clock runs ahead).
    const SaveBlobPtr theirs = BlobAt(world, 500, 7, "{\"v\":\"other device\"}");
    cloud->store["k"] = theirs;
    cloud->loadOutcome = Outcome::Accept;
    // BlobAt sets the clock back from 500 to 200, so the device's new blob is older than the
    // cloud's in spite of being made later.
    world.Await(service->SaveAsync("k", BlobAt(world, 200, 2, "{\"v\":\"device again\"}")));
    world.Step(2);
    EXPECT_EQ(cloud->store["k"], theirs);
    // The push read the cloud first, found time 500 against 200 and gave way. Without that read
    // the other device's version 7 would have been lost.
    EXPECT_EQ(cloud->saves, 0);
    EXPECT_EQ(world.Await(service->LoadMergedAsync("k")), theirs);
}

TEST_F(SaveServiceTest, ReadingBothCopiesWritesNothing)
{
    auto service = MakeService();
    const SaveBlobPtr older = BlobAt(world, 100, 1, "{\"v\":\"device\"}");
    const SaveBlobPtr newer = BlobAt(world, 200, 2, "{\"v\":\"cloud\"}");
    local->store["k"] = older;
    cloud->store["k"] = newer;
    // Gives both sides as they are, without choosing one. A merge of the same stores would have
    // written the newer cloud blob to the device.
    const SaveCopies copies = world.Await(service->ReadCopiesAsync("k"));
    EXPECT_EQ(copies.local, older);
    EXPECT_EQ(copies.cloud, newer);
    EXPECT_TRUE(copies.cloudAsked);
    EXPECT_EQ(copies.cloudError, nullptr);
    EXPECT_EQ(local->saves + cloud->saves, 0);
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
