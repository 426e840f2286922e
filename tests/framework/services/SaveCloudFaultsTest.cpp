#include "SaveTestWorld.h"

#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/CloudSaveUnavailableError.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/NimboCloudSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemService.h"
#include "platform/cloud/CloudFaults.h"
#include "platform/cloud/PlayerData.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"
#include "platform/io/Paths.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The save stack as the game builds it (device files, the cloud save provider, the save service and the slot
// system) against the embedded cloud, with the cloud's fault switches playing the bad connection.
namespace DIVovoziDozo::SaveSystem
{
namespace
{

using Engine::Cloud::CloudFaults;
using Engine::Cloud::CloudOperation;
using Engine::Cloud::Fault;
using Services::Save::CloudSaveSettings;
using Services::Save::CloudSaveUnavailableError;
using Services::Save::JsonLocalSaveProvider;
using Services::Save::NimboCloudSaveProvider;
using Services::Save::SaveBlobFactory;
using Services::Save::SaveBlobPtr;
using Services::Save::SaveBlobSerializer;
using Services::Save::SaveService;
using Testing::SaveTestWorld;

constexpr const char* kMetaCloudKey = "divovozidozo_save-system_meta";

struct Progress
{
    std::int32_t level = 0;

    static const Engine::Core::FieldList& Fields()
    {
        static const Engine::Core::FieldList list =
            Engine::Core::FieldList::Of<Progress>().Add("level", &Progress::level);
        return list;
    }
};

// One device: its own data folder, files, providers, save service and slot system.
struct Device
{
    explicit Device(const std::string& folder)
    {
        Engine::IO::Paths::SetPersistentDataOverride(folder);
        files = std::make_shared<JsonLocalSaveProvider>();
        cloud = std::make_shared<NimboCloudSaveProvider>(&settings);
        saves = std::make_shared<SaveService>(files, cloud, true);
        system = std::make_shared<SaveSystemService>(saves, files);
    }

    // The level stored in the device file of the active slot, read straight from the disk.
    int LevelOnDisk() const
    {
        const SaveBlobPtr blob =
            files->Load(SaveSystemConfiguration::Default().BuildSlotKey(system->ActiveSlot()->SlotId()));
        if (!blob)
            return -1;
        const auto envelope = Engine::IO::Json::FromJson<SaveSystemService::SlotPayloadEnvelope>(blob->PayloadJson());
        return Engine::IO::Json::FromJson<Progress>(envelope.payload).level;
    }

    CloudSaveSettings settings;
    std::shared_ptr<JsonLocalSaveProvider> files;
    std::shared_ptr<NimboCloudSaveProvider> cloud;
    std::shared_ptr<SaveService> saves;
    std::shared_ptr<SaveSystemService> system;
};

// The level held by the cloud copy of a slot, -1 when there is none.
int LevelInCloud(SaveTestWorld& world, const std::string& slotId)
{
    const std::string cloudKey = "divovozidozo_save-system_slots_" + slotId;
    auto items = world.Await(Engine::Cloud::PlayerData::LoadAsync({cloudKey}));
    if (items.count(cloudKey) == 0)
        return -1;
    const SaveBlobPtr blob = SaveBlobSerializer::FromJson(items.at(cloudKey).Text());
    const auto envelope = Engine::IO::Json::FromJson<SaveSystemService::SlotPayloadEnvelope>(blob->PayloadJson());
    return Engine::IO::Json::FromJson<Progress>(envelope.payload).level;
}

TEST(SaveCloudFaults, AfterALostAnswerToACloudSaveTheNextSaveIsOnTheDeviceAtOnce)
{
    SaveTestWorld world;
    world.SignInToCloud();
    Device device(world.dataDir);
    world.Await(device.system->InitializeAsync());
    world.Await(device.system->SaveAsync(Progress{1}));
    world.Step(3);
    const std::string slotId = device.system->ActiveSlot()->SlotId();
    ASSERT_EQ(LevelInCloud(world, slotId), 1);

    // The cloud stores level 2 but its answer is lost: the push stays open until the request time-out.
    CloudFaults::Inject(CloudOperation::PlayerDataSave, Fault::CarriedOutThenTimeout(), 1);
    world.AdvanceSeconds(1);
    world.Await(device.system->SaveAsync(Progress{2}));
    world.Step(3);
    EXPECT_EQ(device.saves->PendingPushCount(), 1u);

    // The next save is on the device within the frame it was made: no frame is stepped before looking.
    world.AdvanceSeconds(1);
    auto third = device.system->SaveAsync(Progress{3});
    EXPECT_TRUE(third.IsCompletedSuccessfully());
    EXPECT_EQ(device.LevelOnDisk(), 3);
    auto fourth = device.system->SaveAsync(Progress{4});
    EXPECT_TRUE(fourth.IsCompletedSuccessfully());
    EXPECT_EQ(device.LevelOnDisk(), 4);
    EXPECT_EQ(LevelInCloud(world, slotId), 2);

    // The time-out ends the lost call; the newest save then goes up, and the cloud catches up.
    world.AdvanceSeconds(CloudFaults::DefaultRequestTimeoutSeconds);
    world.Step(5);
    EXPECT_EQ(LevelInCloud(world, slotId), 4);
    EXPECT_EQ(device.saves->PendingPushCount(), 0u);
}

TEST(SaveCloudFaults, ASlowCloudDelaysNoDeviceWrite)
{
    SaveTestWorld world;
    world.SignInToCloud();
    Device device(world.dataDir);
    world.Await(device.system->InitializeAsync());
    world.Await(device.system->SaveAsync(Progress{0}));
    CloudFaults::SetLatencySeconds(CloudOperation::PlayerDataSave, 5);
    for (int level = 1; level <= 3; ++level)
    {
        world.AdvanceSeconds(1);
        auto save = device.system->SaveAsync(Progress{level});
        EXPECT_TRUE(save.IsCompletedSuccessfully());
        EXPECT_EQ(device.LevelOnDisk(), level);
    }
    for (int i = 0; i < 20 && device.saves->PendingPushCount() > 0; ++i)
    {
        world.AdvanceSeconds(1);
        world.Step(2);
    }
    EXPECT_EQ(device.saves->PendingPushCount(), 0u);
    EXPECT_EQ(LevelInCloud(world, device.system->ActiveSlot()->SlotId()), 3);
}

TEST(SaveCloudFaults, ASyncWaitingForALostSlotAnswerDelaysNoSave)
{
    SaveTestWorld world;
    world.SignInToCloud();
    Device device(world.dataDir);
    world.Await(device.system->InitializeAsync());
    world.Await(device.system->SaveAsync(Progress{1}));
    world.Step(3);

    // The sync has read the slot list and now waits for the slot's cloud copy, whose answer is lost.
    const int loadsBefore = CloudFaults::CallCount(CloudOperation::PlayerDataLoad);
    auto sync = device.system->SyncCloudAsync();
    for (int i = 0; i < 20 && CloudFaults::CallCount(CloudOperation::PlayerDataLoad) < loadsBefore + 2; ++i)
        world.Step();
    ASSERT_EQ(CloudFaults::CallCount(CloudOperation::PlayerDataLoad), loadsBefore + 2);
    CloudFaults::Inject(CloudOperation::PlayerDataLoad, Fault::CarriedOutThenTimeout(), 1);
    world.Step(3);
    ASSERT_FALSE(sync.IsCompleted());

    world.AdvanceSeconds(1);
    auto save = device.system->SaveAsync(Progress{2});
    EXPECT_TRUE(save.IsCompletedSuccessfully());
    EXPECT_EQ(device.LevelOnDisk(), 2);

    // The time-out ends the sync, which says the cloud could not be read; the save is on the device and in the
    // cloud.
    world.AdvanceSeconds(CloudFaults::DefaultRequestTimeoutSeconds);
    EXPECT_TRUE(Testing::Is<CloudSaveUnavailableError>(world.ErrorOf(sync)));
    world.Step(3);
    EXPECT_EQ(device.LevelOnDisk(), 2);
    EXPECT_EQ(LevelInCloud(world, device.system->ActiveSlot()->SlotId()), 2);
}

TEST(SaveCloudFaults, AFailedCloudReadNeverReplacesANewerCloudCopy)
{
    SaveTestWorld world;
    world.SignInToCloud();
    Device device(world.dataDir);
    world.Await(device.system->InitializeAsync());
    world.Await(device.system->SaveAsync(Progress{1}));
    world.Step(3);
    const std::string slotId = device.system->ActiveSlot()->SlotId();

    // Another device of the same player moved on to level 9.
    world.AdvanceSeconds(60);
    const std::string slotKey = SaveSystemConfiguration::Default().BuildSlotKey(slotId);
    const SaveSystemService::SlotPayloadEnvelope envelope{slotId, "{\"level\":9}", "Progress"};
    world.Await(device.cloud->SaveAsync(slotKey, SaveBlobFactory::Create(Engine::IO::Json::ToJson(envelope), 5)));
    ASSERT_EQ(LevelInCloud(world, slotId), 9);

    struct Case
    {
        const char* name;
        Fault fault;
        double wait;
    };
    const Case cases[] = {
        {"time-out after a lost answer", Fault::CarriedOutThenTimeout(), CloudFaults::DefaultRequestTimeoutSeconds + 1},
        {"service error", Fault::Request(500), 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudFaults::Inject(CloudOperation::PlayerDataLoad, c.fault, -1);
        // The merge keeps the device copy for this run and says so.
        auto merge = device.saves->MergeAsync(slotKey);
        world.Step(3);
        world.AdvanceSeconds(c.wait);
        const auto merged = world.Await(merge);
        ASSERT_NE(merged.blob, nullptr);
        EXPECT_TRUE(Testing::Is<CloudSaveUnavailableError>(merged.cloudError));
        EXPECT_NE(merged.blob->PayloadJson().find("level\\\":1"), std::string::npos);

        // A sync says so too, and nothing went over the cloud's newer copy.
        auto sync = device.system->SyncCloudAsync();
        for (int i = 0; i < 6 && !sync.IsCompleted(); ++i)
        {
            world.Step(3);
            world.AdvanceSeconds(c.wait);
        }
        EXPECT_TRUE(Testing::Is<CloudSaveUnavailableError>(world.ErrorOf(sync)));
        world.Step(3);
        CloudFaults::Clear(CloudOperation::PlayerDataLoad);
        EXPECT_EQ(LevelInCloud(world, slotId), 9);
        EXPECT_EQ(device.LevelOnDisk(), 1);
    }

    // With the cloud readable again the newer copy comes down.
    world.Await(device.system->SyncCloudAsync());
    EXPECT_EQ(world.Await(device.system->LoadAsync<Progress>()).level, 9);
    EXPECT_EQ(device.LevelOnDisk(), 9);
}

TEST(SaveCloudFaults, AnOfflineFirstStartThenASyncKeepsTheCloudsSlotAndItsData)
{
    SaveTestWorld world;
    world.SignInToCloud();
    std::string slotId;
    {
        // The player's first device stores progress in the cloud.
        Device first(Engine::IO::Path::Combine(world.dataDir, "first"));
        world.Await(first.system->InitializeAsync());
        world.Await(first.system->SaveAsync(Progress{12}));
        world.Step(3);
        slotId = first.system->ActiveSlot()->SlotId();
        ASSERT_EQ(LevelInCloud(world, slotId), 12);
    }

    // A fresh install starts offline, later: it makes its own default profile.
    world.AdvanceSeconds(3600);
    Device fresh(Engine::IO::Path::Combine(world.dataDir, "fresh"));
    CloudFaults::SetOffline(true);
    world.Await(fresh.system->InitializeAsync());
    ASSERT_EQ(fresh.system->Slots().size(), 1u);
    EXPECT_NE(fresh.system->ActiveSlot()->SlotId(), slotId);
    EXPECT_FALSE(world.Await(fresh.system->HasDataAsync()));

    // Back online, the sync keeps the cloud's slot with its data, and the cloud's list still names it.
    world.AdvanceSeconds(60);
    CloudFaults::SetOffline(false);
    world.Await(fresh.system->SyncCloudAsync());
    ASSERT_EQ(fresh.system->Slots().size(), 1u);
    EXPECT_EQ(fresh.system->ActiveSlot()->SlotId(), slotId);
    EXPECT_EQ(world.Await(fresh.system->LoadAsync<Progress>()).level, 12);
    world.Step(3);
    auto items = world.Await(Engine::Cloud::PlayerData::LoadAsync({kMetaCloudKey}));
    ASSERT_EQ(items.count(kMetaCloudKey), 1u);
    EXPECT_NE(items.at(kMetaCloudKey).Text().find(slotId), std::string::npos);
}

TEST(SaveCloudFaults, SlotListsOfTwoDevicesMergeBySlotId)
{
    // Each device made a slot the other does not know, and one slot both know was played on the second.
    SaveTestWorld world;
    world.SignInToCloud();
    Device first(Engine::IO::Path::Combine(world.dataDir, "first"));
    world.Await(first.system->InitializeAsync());
    world.Await(first.system->SaveAsync(Progress{1}));
    const std::string shared = first.system->ActiveSlot()->SlotId();
    world.Step(3);

    world.AdvanceSeconds(10);
    Device second(Engine::IO::Path::Combine(world.dataDir, "second"));
    world.Await(second.system->InitializeAsync());
    ASSERT_EQ(second.system->ActiveSlot()->SlotId(), shared);
    // The first device adds a slot while the second is offline and adds one of its own.
    const SaveSlotInfoPtr fromFirst = world.Await(first.system->CreateSlotAsync("First's", false));
    world.Step(3);
    CloudFaults::SetOffline(true);
    world.AdvanceSeconds(10);
    const SaveSlotInfoPtr fromSecond = world.Await(second.system->CreateSlotAsync("Second's", false));
    world.Await(second.system->SaveAsync(Progress{2}));
    // Its pushes fail while it is offline.
    world.Step(3);

    CloudFaults::SetOffline(false);
    world.Await(second.system->SyncCloudAsync());
    std::vector<std::string> ids;
    for (const auto& slot : second.system->Slots())
        ids.push_back(slot->SlotId());
    EXPECT_EQ(ids, (std::vector<std::string>{shared, fromSecond->SlotId(), fromFirst->SlotId()}));
    EXPECT_EQ(second.system->ActiveSlot()->SlotId(), shared);
    EXPECT_EQ(second.system->Slots().front()->UpdatedAtUnix(), SaveTestWorld::StartUnix + 20);

    // The first device sees all three at its next sync.
    world.Step(3);
    world.Await(first.system->SyncCloudAsync());
    EXPECT_EQ(first.system->Slots().size(), 3u);
    EXPECT_EQ(world.Await(first.system->LoadAsync<Progress>()).level, 2);
}

} // namespace
} // namespace DIVovoziDozo::SaveSystem
