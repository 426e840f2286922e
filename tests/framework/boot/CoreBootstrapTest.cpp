/*
 * Brings a CoreBootstrap component to life in a running test host and checks which services it
 * leaves in ServicesLocator, which settings asset it makes active and what it logs or publishes.
 * The fixture clears the static state shared between tests, registers the component types and
 * starts an empty scene. Tests then usually pass a settings asset, or null, to CreateBootstrap and
 * read the outcome from the locator or from DIVovoziDozoSettings::Active. Registration has to be
 * finished once the boot object is activated, while BootCompleted comes only with a later host
 * step.
 */
#include "framework/boot/CoreBootstrap.h"

#include "framework/boot/BootModule.h"
#include "framework/core/CoreModule.h"
#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/ILocalSaveProvider.h"
#include "framework/services/save/ISaveService.h"
#include "framework/services/save/ISaveSystem.h"
#include "framework/services/save/JsonLocalSaveProvider.h"
#include "framework/services/save/SaveService.h"
#include "framework/services/save/SaveSystemService.h"
#include "framework/services/tutorial/ITutorialService.h"
#include "platform/app/TestHost.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace DIVovoziDozo
{
namespace
{

using Services::Save::ILocalSaveProvider;
using Services::Save::ISaveService;
using SettingsRef = Engine::Assets::AssetRef<DIVovoziDozoSettings>;

// Turns a lookup into a pointer: found starts as null and stays so when TryGet has nothing to
// give, so a missing service can be compared with nullptr.
template <class T> std::shared_ptr<T> Find()
{
    std::shared_ptr<T> found;
    ServicesLocator::TryGet(found);
    return found;
}

// Tracks one boot object at a time. A second CreateBootstrap overwrites bootObject, so a test that
// needs several has to call DestroyBootstrap in between.
class CoreBootstrapTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Static state goes first, so that subscriptions and services from an earlier test in the
        // same process cannot affect this one. Types are registered after ResetStatics and before
        // the host starts.
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        CoreModule::ResetStatics();
        CoreModule::RegisterTypes();
        BootModule::RegisterTypes();
        // No settings asset in the resources folder unless a test puts one there.
        const std::string empty = host.DataFolder() + "/EmptyResources";
        std::filesystem::create_directories(empty);
        Engine::Assets::Resources::SetRoot(empty);
        // The scene has to be registered before Start names it. Its builder adds nothing, so the
        // boot object under test is the one made by CreateBootstrap.
        Engine::World::Scenes::Register("CoreBootTestScene", [](Engine::World::Scene&) {});
        host.Start("CoreBootTestScene");
        host.Step();
    }
    void TearDown() override
    {
        // The host is a member and is destroyed only after TearDown, so services are dropped while
        // it still exists.
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
        CoreModule::ResetStatics();
    }

    // A boot object made at run time: the settings reference is set before the object goes live, as a scene
    // would author it.
    CoreBootstrap* CreateBootstrap(DIVovoziDozoSettings* settings)
    {
        auto& object = Engine::World::SceneObject::Create("Boot");
        // While the object is inactive, AddComponent does not bring the component to life, which
        // leaves time to set _settings. Activating it then runs the registration at once, so
        // callers check the locator without a host step.
        object.SetActive(false);
        auto* boot = object.AddComponent<CoreBootstrap>();
        boot->_settings = settings;
        object.SetActive(true);
        bootObject = &object;
        return boot;
    }
    // Destroys at once instead of waiting for a frame, so the next line of a test already sees the
    // effect on the active settings. Without a boot object it does nothing, so a repeated call is
    // harmless.
    void DestroyBootstrap()
    {
        if (bootObject != nullptr)
            Engine::World::DestroyNow(*bootObject);
        bootObject = nullptr;
    }

    // Does not own the object; null whenever no boot object is being tracked.
    Engine::World::SceneObject* bootObject = nullptr;

    Engine::App::TestHost host;
};

// Runs one bootstrap per table row and compares the services found with the row's three flags. A
// row's name is attached to its checks, so a failure tells which combination broke.
TEST_F(CoreBootstrapTest, RegistrationMatrix)
{
    struct Expected
    {
        bool localProvider;
        bool saveService;
        bool saveSystem;
    };
    struct Case
    {
        const char* name;
        bool withSettings;
        // Applied to a fresh asset before the bootstrap sees it. The row without settings leaves
        // it empty and never calls it, since calling an empty std::function throws.
        std::function<void(DIVovoziDozoSettings&)> configure;
        // When true, a provider and a save service are registered before the bootstrap runs, and
        // both must survive it.
        bool saveServiceBefore;
        Expected expected;
    };
    const std::vector<Case> cases = {
        {"no settings: everything", false, {}, false, {true, true, true}},
        {"fresh settings: everything", true, [](DIVovoziDozoSettings&) {}, false, {true, true, true}},
        {"no JSON provider asked, save service still gets a registered one",
         true,
         [](DIVovoziDozoSettings& s) { s._createLocalJsonProvider = false; },
         false,
         {true, true, true}},
        {"JSON provider only",
         true,
         [](DIVovoziDozoSettings& s) { s._registerSaveService = false; },
         false,
         {true, false, false}},
        {"no save layers: no save system either",
         true,
         [](DIVovoziDozoSettings& s)
         {
             // _registerSaveSystem keeps its default of true here, so the absent save system
             // follows from having no save service to build on.
             s._createLocalJsonProvider = false;
             s._registerSaveService = false;
         },
         false,
         {false, false, false}},
        {"save system switched off",
         true,
         [](DIVovoziDozoSettings& s) { s._registerSaveSystem = false; },
         false,
         {true, true, false}},
        {"save layers registered earlier: kept, save system on top of them",
         true,
         [](DIVovoziDozoSettings&) {},
         true,
         {true, true, true}},
    };
    for (const Case& c : cases)
    {
        // Rows share one fixture. Without this reset, a service left by one row could satisfy or
        // spoil the checks of the next.
        ServicesLocator::ResetForTests();
        std::shared_ptr<ISaveService> earlier;
        std::shared_ptr<ILocalSaveProvider> earlierProvider;
        if (c.saveServiceBefore)
        {
            earlierProvider = std::make_shared<Services::Save::JsonLocalSaveProvider>();
            earlier = std::make_shared<Services::Save::SaveService>(earlierProvider, nullptr, false);
            ServicesLocator::Register<ILocalSaveProvider>(earlierProvider);
            ServicesLocator::Register<ISaveService>(earlier);
        }
        // Declared outside the if so that the reference lasts until the checks below; in the row
        // without settings it stays null and the bootstrap receives null.
        SettingsRef settings;
        if (c.withSettings)
        {
            settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
            c.configure(*settings);
        }
        CreateBootstrap(settings.Get());

        EXPECT_EQ(Find<ILocalSaveProvider>() != nullptr, c.expected.localProvider) << c.name;
        EXPECT_EQ(Find<ISaveService>() != nullptr, c.expected.saveService) << c.name;
        EXPECT_EQ(Find<SaveSystem::ISaveSystem>() != nullptr, c.expected.saveSystem) << c.name;
        // Not part of the table because it is expected in all rows, even with the save layers
        // switched off.
        EXPECT_NE(Find<Services::Tutorial::ITutorialService>(), nullptr) << c.name;
        if (earlier)
        {
            // Comparing pointers shows that the very same instances are still registered, not just
            // that some service of that type exists.
            EXPECT_EQ(Find<ISaveService>(), earlier) << c.name;
            EXPECT_EQ(Find<ILocalSaveProvider>(), earlierProvider) << c.name;
        }
        // The cast gives null in rows without a save service, and the check is skipped there. No
        // row sets _enableCloudSync, so sync must be off wherever a SaveService exists.
        if (auto save = std::dynamic_pointer_cast<Services::Save::SaveService>(Find<ISaveService>()))
        {
            EXPECT_FALSE(save->IsCloudSyncEnabled()) << c.name;
        }
        // Has to come before DestroyBootstrap, because destroying the boot object clears the
        // active settings it set. Without settings both sides are null.
        EXPECT_EQ(DIVovoziDozoSettings::Active(), settings.Get()) << c.name;
        DestroyBootstrap();
    }
}

TEST_F(CoreBootstrapTest, CloudSyncNeedsCloudSaveSettingsAndLogsTheProviderItMakes)
{
    struct Case
    {
        const char* name;
        bool enable;
        bool assignCloudSettings;
        bool expectedSync;
        // Null means that no particular message is looked for in that row.
        const char* expectedLog;
    };
    const std::vector<Case> cases = {
        {"switch on, settings assigned", true, true, true, "[SAVEDATA] Nimbo provider created (direct)."},
        {"switch on, no settings: treated as off", true, false, false, nullptr},
        {"settings assigned, switch off", false, true, false, nullptr},
    };
    for (const Case& c : cases)
    {
        ServicesLocator::ResetForTests();
        auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
        settings->_enableCloudSync = c.enable;
        if (c.assignCloudSettings)
            settings->_cloudSaveSettings = Engine::Assets::Asset::Create<Services::Save::CloudSaveSettings>().Get();
        // Opened before the bootstrap runs and closed at the end of the pass, so a row's checks
        // cover the messages of its own bootstrap.
        Engine::Core::Log::ScopedCapture log;
        CreateBootstrap(settings.Get());

        auto save = std::dynamic_pointer_cast<Services::Save::SaveService>(Find<ISaveService>());
        // Stops the test here on null, since the next line dereferences save.
        ASSERT_NE(save, nullptr) << c.name;
        EXPECT_EQ(save->IsCloudSyncEnabled(), c.expectedSync) << c.name;
        EXPECT_EQ(settings->EnableCloudSync(), c.expectedSync) << c.name;
        if (c.expectedLog != nullptr)
        {
            EXPECT_TRUE(log.Contains(Engine::Core::LogType::Log, c.expectedLog)) << c.name;
        }
        // With the switch on but no cloud settings, EnableCloudSync() is already false, so the
        // refusal logged by TryCreateCloudSaveProvider is not expected either.
        EXPECT_FALSE(log.Contains(Engine::Core::LogType::Log, "Cloud sync disabled")) << c.name;
        DestroyBootstrap();
    }
}

// Calls the factory directly, without a boot object, once with no settings at all and once with
// settings that lack the cloud part. Both must give null.
TEST_F(CoreBootstrapTest, CloudProviderWithoutSettingsIsRefusedWithALog)
{
    Engine::Core::Log::ScopedCapture log;
    EXPECT_EQ(CoreBootstrap::TryCreateCloudSaveProvider(nullptr), nullptr);
    auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    EXPECT_EQ(CoreBootstrap::TryCreateCloudSaveProvider(settings.Get()), nullptr);
    EXPECT_TRUE(log.Contains(Engine::Core::LogType::Log, "[SAVEDATA] Cloud sync disabled: CloudSaveSettings missing."));
}

TEST_F(CoreBootstrapTest, SettingsComeFromTheSceneThenTheResourcesFolderAndStayActiveWhileTheirBootLives)
{
    // Without a reference and without the asset in the resources folder: no active settings.
    CreateBootstrap(nullptr);
    EXPECT_EQ(DIVovoziDozoSettings::Active(), nullptr);
    DestroyBootstrap();

    auto own = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    CoreBootstrap* boot = CreateBootstrap(own.Get());
    EXPECT_EQ(DIVovoziDozoSettings::Active(), own.Get());
    EXPECT_EQ(boot->ResolvedSettings(), own.Get());
    DestroyBootstrap();
    // The active asset was still the one this boot object had set, so destroying the object clears
    // it.
    EXPECT_EQ(DIVovoziDozoSettings::Active(), nullptr);

    // Another component made a different asset active meanwhile: destroying this one leaves it alone.
    CreateBootstrap(own.Get());
    auto other = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    DIVovoziDozoSettings::SetActive(other.Get());
    DestroyBootstrap();
    EXPECT_EQ(DIVovoziDozoSettings::Active(), other.Get());
}

TEST_F(CoreBootstrapTest, SettingsAreLoadedFromTheResourcesFolderWhenTheSceneNamesNone)
{
    const std::string root = host.DataFolder() + "/WithSettings";
    std::filesystem::create_directories(root);
    {
        // The inner block closes the stream, so the text is fully written before the resources
        // folder is searched.
        std::ofstream file(root + "/DIVovoziDozoSettings.json");
        // Only _registerSaveSystem differs from its default. A missing save system next to a
        // present save service therefore shows that the file was really read.
        file << R"({"$type": "DIVovoziDozo.DIVovoziDozoSettings", "_registerSaveSystem": false})";
    }
    // Replaces the empty folder chosen in SetUp, and must happen before the bootstrap looks for
    // its settings.
    Engine::Assets::Resources::SetRoot(root);

    CreateBootstrap(nullptr);

    ASSERT_NE(DIVovoziDozoSettings::Active(), nullptr);
    EXPECT_FALSE(DIVovoziDozoSettings::Active()->RegisterSaveSystem());
    EXPECT_EQ(Find<SaveSystem::ISaveSystem>(), nullptr);
    EXPECT_NE(Find<ISaveService>(), nullptr);
}

TEST_F(CoreBootstrapTest, SaveSystemUsesTheSettingsConfiguration)
{
    auto settings = Engine::Assets::Asset::Create<DIVovoziDozoSettings>();
    settings->_saveSystemConfig._defaultSlotDisplayName = "Slot A";
    settings->_saveSystemConfig._metadataKey = "custom/meta";
    CreateBootstrap(settings.Get());

    // The cast to the concrete class is needed to reach Configuration(), which the test reads
    // through SaveSystemService.
    auto system = std::dynamic_pointer_cast<SaveSystem::SaveSystemService>(Find<SaveSystem::ISaveSystem>());
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(system->Configuration().DefaultSlotDisplayName(), "Slot A");
    EXPECT_EQ(system->Configuration().MetadataKey(), "custom/meta");
}

TEST_F(CoreBootstrapTest, StartPublishesBootCompletedOnce)
{
    int completed = 0;
    // Subscribed before the boot object exists, so that an event published too early, during
    // creation, would be counted as well.
    EventBus::Subscribe<CoreBootstrap::BootCompleted>([&completed](const CoreBootstrap::BootCompleted&)
                                                      { ++completed; });
    CreateBootstrap(nullptr);
    EXPECT_EQ(completed, 0) << "creation registers; the start step publishes";
    // One step would be enough to publish; the further ones show that the event is not repeated on
    // later frames.
    host.Step(3);
    EXPECT_EQ(completed, 1);
}

} // namespace
} // namespace DIVovoziDozo
