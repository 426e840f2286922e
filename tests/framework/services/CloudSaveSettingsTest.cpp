/*
 * Checks that cloud save settings can be read from a JSON asset that writes platforms by name, and
 * what a default-constructed object holds. The first test writes the file into the world's data
 * directory, points Resources at it and loads it by name; the second needs no files.
 */
#include "SaveTestWorld.h"

#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/SaveModule.h"
#include "platform/assets/Resources.h"
#include "platform/io/Directory.h"
#include "platform/io/File.h"
#include "platform/io/Path.h"

#include <gtest/gtest.h>

namespace DIVovoziDozo::Services::Save
{
namespace
{

TEST(CloudSaveSettings, LoadsFromAnAuthoredFileWithPlatformsByName)
{
    Testing::SaveTestWorld world;
    // Must come before the load, because the file names its class in $type.
    SaveModule::RegisterTypes();
    SaveModule::RegisterTypes(); // a second call changes nothing
    const std::string root = Engine::IO::Path::Combine(world.dataDir, "Resources");
    Engine::IO::Directory::Create(root);
    Engine::IO::File::WriteAllText(Engine::IO::Path::Combine(root, "CloudSave.json"),
                                   R"({"$type": "DIVovoziDozo.Services.Save.CloudSaveSettings",
                                       "_requireAuthentication": false,
                                       "_platformConfigs": [
                                         {"platform": "iOS", "keyPrefix": "ios/v1"},
                                         {"platform": "Android", "keyPrefix": "droid", "autoPushOnSignIn": false}]})");
    // Resources is shared state. It is cleared before the new root is set, and again at the end so
    // that later tests do not read from this directory.
    Engine::Assets::Resources::ResetForTests();
    Engine::Assets::Resources::SetRoot(root);

    auto settings = Engine::Assets::Resources::Load<CloudSaveSettings>("CloudSave");
    ASSERT_TRUE(settings);
    EXPECT_FALSE(settings->RequireAuthentication());
    const CloudSavePlatformConfig android = settings->ResolveForPlatform(Engine::App::AppPlatform::Android);
    EXPECT_EQ(android.keyPrefix, "droid");
    EXPECT_FALSE(android.autoPushOnSignIn);
    EXPECT_EQ(settings->ResolveForPlatform(Engine::App::AppPlatform::iOS).keyPrefix, "ios/v1");
    // The file has no entry for Linux, so the answer is an empty prefix and not that of another
    // platform.
    EXPECT_EQ(settings->ResolveForPlatform(Engine::App::AppPlatform::Linux).keyPrefix, "");
    Engine::Assets::Resources::ResetForTests();
}

// Asking for Android still gives a result, because the single default entry is meant for any
// platform.
TEST(CloudSaveSettings, DefaultsHoldOneEntryForAnyPlatformWithoutPrefix)
{
    const CloudSaveSettings settings;
    EXPECT_TRUE(settings.RequireAuthentication());
    ASSERT_EQ(settings._platformConfigs.size(), 1u);
    EXPECT_EQ(settings._platformConfigs[0].platform, CloudSavePlatform::Any);
    EXPECT_EQ(settings.ResolveForPlatform(Engine::App::AppPlatform::Android).keyPrefix, "");
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
