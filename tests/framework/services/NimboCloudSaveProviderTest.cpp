/*
 * Checks how saves travel to and from the player's cloud data: the settings entry for the running
 * platform gives a prefix, prefix and key form a cloud key of at most 64 characters, and the blob
 * is stored under it as JSON text. The first tests cover key building and the choice of entry; the
 * fixture tests then run requests against the test world, most of them after signing in. They keep
 * two outcomes of a load apart: null when no usable copy exists, and an error when the service
 * could not answer.
 */
#include "SaveTestWorld.h"

#include "framework/services/save/CloudSaveSettings.h"
#include "framework/services/save/CloudSaveUnavailableError.h"
#include "framework/services/save/NimboCloudSaveProvider.h"
#include "framework/services/save/SaveBlobFactory.h"
#include "framework/services/save/SaveBlobSerializer.h"
#include "platform/cloud/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/engine/CancellationTokenSource.h"

#include <gtest/gtest.h>

#include <functional>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace DIVovoziDozo::Services::Save
{
namespace
{

using Engine::App::AppPlatform;
using Engine::Core::Log;
using Engine::Core::LogType;
using Testing::SaveTestWorld;

// The single entry is for Any, so the prefix applies whichever platform the test runs on.
CloudSaveSettings SettingsWithPrefix(const std::string& prefix)
{
    CloudSaveSettings settings;
    settings._platformConfigs = {CloudSavePlatformConfig{CloudSavePlatform::Any, prefix, "", true}};
    return settings;
}

std::string Repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

// The full cloud key is prefix, underscore and key, with slashes turned into underscores; an empty
// prefix adds no underscore. Above 64 characters the key part is replaced by a 32-character hash.
// For "prod/eu" and 57 letters the full key has 7 + 1 + 57 = 65 characters, so the result is
// "prod_eu_" plus the hash, 40 in all. The slot key has 31 + 32 = 63 characters and fits alone,
// but the 8 of the prefix push it to 71.
TEST(NimboCloudSaveProvider, CloudKeysFollowThePrefixAndTheLengthLimit)
{
    SaveTestWorld world;
    const std::string slotId = "0123456789abcdef0123456789abcdef";
    struct Case
    {
        const char* name;
        std::string prefix;
        std::string key;
        std::string cloudKey;
        // Also decides whether the log line about shortening must appear or must be absent. The
        // prefix limit follows from the same sum: 31 + 1 + 32 is exactly 64, while a 32-character
        // prefix would give 65 and is dropped, leaving the hash alone.
        bool shortened;
    };
    // The 32-digit parts are XXH3-128 of the whole key, lower-case hex, fixed once: keys shortened another way
    // would never be found again.
    const Case cases[] = {
        {"no prefix", "", "settings/audio/v1", "settings_audio_v1", false},
        {"prefix with a slash", "prod/eu", "settings/audio/v1", "prod_eu_settings_audio_v1", false},
        {"exactly 64 characters", "", Repeat('a', 64), Repeat('a', 64), false},
        {"65 characters", "", Repeat('a', 65), "0dc78c94087c01d94210684e19d24745", true},
        {"65 characters with a prefix", "prod/eu", Repeat('b', 57), "prod_eu_f4b6d75b319706919cd9a1ff778151aa", true},
        {"slot key without prefix", "", "divovozidozo/save-system/slots/" + slotId,
         "divovozidozo_save-system_slots_" + slotId, false},
        {"slot key with prefix", "prod/eu", "divovozidozo/save-system/slots/" + slotId,
         "prod_eu_36ca9c27a4ba922d9c346e02f116cbe2", true},
        {"31-character prefix still fits beside the hash", Repeat('q', 31), "settings/audio/v1/and/more/text/here",
         Repeat('q', 31) + "_a27f738bc0d8cbac60755b065ce84480", true},
        {"32-character prefix: the hash alone", Repeat('p', 32), "settings/audio/v1/and/more/text/here",
         "12cae5ea88362062b120a89f6db93caa", true},
        {"empty key", "", "", "", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CloudSaveSettings settings = SettingsWithPrefix(c.prefix);
        NimboCloudSaveProvider provider(&settings);
        Log::ScopedCapture capture;
        EXPECT_EQ(provider.BuildCloudKey(c.key), c.cloudKey);
        // The limit is checked for short keys too, and the second call shows that the same key can
        // be built again from the same provider.
        EXPECT_LE(provider.BuildCloudKey(c.key).size(), 64u);
        EXPECT_EQ(capture.Contains(LogType::Log, "[SAVEDATA] CloudKey shortened original="), c.shortened);
        if (c.shortened)
        {
            EXPECT_TRUE(capture.Contains(LogType::Log, " key=" + c.cloudKey));
        }
    }
}

TEST(NimboCloudSaveProvider, ThePlatformEntryIsTheFirstThatMatches)
{
    using P = CloudSavePlatform;
    struct Case
    {
        const char* name;
        // Order matters: the list is searched from the front, so an Any entry placed first hides a
        // more exact Android entry behind it.
        std::vector<std::pair<P, const char*>> entries;
        AppPlatform running;
        const char* prefix;
    };
    const Case cases[] = {
        {"Android among iOS, Android, Any",
         {{P::iOS, "ios"}, {P::Android, "android"}, {P::Any, "any"}},
         AppPlatform::Android,
         "android"},
        {"Any before Android", {{P::Any, "any"}, {P::Android, "android"}}, AppPlatform::Android, "any"},
        {"iOS only on iOS", {{P::iOS, "ios"}, {P::Any, "any"}}, AppPlatform::iOS, "ios"},
        {"desktop takes Any", {{P::iOS, "ios"}, {P::Android, "android"}, {P::Any, "any"}}, AppPlatform::Linux, "any"},
        {"nothing matches: defaults", {{P::iOS, "ios"}}, AppPlatform::Linux, ""},
        {"empty list: defaults", {}, AppPlatform::Android, ""},
        {"unknown platform value matches nothing", {{static_cast<P>(7), "x"}}, AppPlatform::Android, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudSaveSettings settings;
        // Drops whatever entries new settings start with, so that only the case's own list is
        // searched.
        settings._platformConfigs.clear();
        for (const auto& [platform, prefix] : c.entries)
            settings._platformConfigs.push_back(CloudSavePlatformConfig{platform, prefix, "", true});
        const CloudSavePlatformConfig resolved = settings.ResolveForPlatform(c.running);
        EXPECT_EQ(resolved.keyPrefix, c.prefix);
        // An empty prefix marks the cases where no entry matched, which works because no entry in
        // the table has an empty prefix. The defaults must then be for Any, with the push on
        // sign-in switched on.
        if (std::string(c.prefix).empty())
        {
            EXPECT_EQ(resolved.platform, P::Any);
            EXPECT_TRUE(resolved.autoPushOnSignIn);
        }
    }

    // The provider takes the running platform's entry when it is built.
    SaveTestWorld world;
    // Has to come before the provider is built, because the entry is chosen in the constructor.
    Engine::App::App::SetPlatformOverride(AppPlatform::Android);
    CloudSaveSettings settings;
    settings._platformConfigs = {CloudSavePlatformConfig{P::iOS, "ios", "", true},
                                 CloudSavePlatformConfig{P::Android, "droid/v2", "", true}};
    NimboCloudSaveProvider provider(&settings);
    // KeyPrefix returns the prefix as configured, with its slash; the slash is replaced only when
    // a cloud key is built.
    EXPECT_EQ(provider.KeyPrefix(), "droid/v2");
    EXPECT_EQ(provider.BuildCloudKey("k"), "droid_v2_k");
    EXPECT_THROW(NimboCloudSaveProvider(nullptr), Engine::Core::ArgumentNullError);
}

class NimboCloudSaveProviderTest : public testing::Test
{
  protected:
    SaveTestWorld world;
    // Must stay above the provider, which is constructed with this object's address. The prefix
    // "prod/eu" is why key "k" is stored as "prod_eu_k" throughout these tests.
    CloudSaveSettings settings = SettingsWithPrefix("prod/eu");
    NimboCloudSaveProvider provider{&settings};
};

// Follows one blob through save, load and delete. The stored text is also read through PlayerData
// directly, so a mistake made in the same way by SaveAsync and LoadAsync would still show.
TEST_F(NimboCloudSaveProviderTest, ABlobRoundTripsThroughThePlayersCloudData)
{
    world.SignInToCloud();
    const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":5}", 2);
    Log::ScopedCapture capture;
    EXPECT_TRUE(world.Await(provider.SaveAsync("settings/audio/v1", blob)));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[SAVEDATA] CloudSave start key=prod_eu_settings_audio_v1"));
    EXPECT_TRUE(capture.Contains(LogType::Log, "[SAVEDATA] CloudSave ok key=prod_eu_settings_audio_v1"));

    // Stored under the cloud key as the blob's JSON text.
    auto items = world.Await(Engine::Cloud::PlayerData::LoadAsync({"prod_eu_settings_audio_v1"}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at("prod_eu_settings_audio_v1").Text(), SaveBlobSerializer::ToJson(blob));

    const SaveBlobPtr back = world.Await(provider.LoadAsync("settings/audio/v1"));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(*back, *blob);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[SAVEDATA] CloudLoad ok key=prod_eu_settings_audio_v1"));

    EXPECT_TRUE(world.Await(provider.DeleteAsync("settings/audio/v1")));
    // After a delete the load gives null and logs a miss at the ordinary level: a copy that does
    // not exist is a normal answer, not a failure.
    EXPECT_EQ(world.Await(provider.LoadAsync("settings/audio/v1")), nullptr);
    EXPECT_TRUE(capture.Contains(LogType::Log, "[SAVEDATA] CloudLoad miss key=prod_eu_settings_audio_v1"));
}

TEST_F(NimboCloudSaveProviderTest, BadCloudCopiesReadAsAbsent)
{
    world.SignInToCloud();
    const SaveBlobPtr blob = SaveBlobFactory::Create("{\"coins\":5}", 0);
    std::string tampered = SaveBlobSerializer::ToJson(blob);
    // Changes one digit after serializing, so the text still parses but no longer agrees with
    // itself.
    tampered.replace(tampered.find('5'), 1, "9");
    struct Case
    {
        const char* name;
        std::string stored;
        LogType type;
        const char* line;
    };
    // The null result is the same for each case, but the log line tells them apart. Text that
    // cannot be parsed gives a warning. An object without a payload parses, so the load is logged
    // as ok, and yet no blob is returned.
    const Case cases[] = {
        {"empty value", "", LogType::Log, "[SAVEDATA] CloudLoad empty key=prod_eu_k"},
        {"not JSON", "garbage", LogType::Warning, "[SAVEDATA] CloudLoad failed key=prod_eu_k error=JsonError msg="},
        {"no payload", "{\"hash\":\"AB\"}", LogType::Log, "[SAVEDATA] CloudLoad ok key=prod_eu_k"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written past the provider, straight to the cloud key, because the provider would only
        // store well-formed blobs. Each case overwrites the one before.
        world.Await(Engine::Cloud::PlayerData::SaveAsync({{"prod_eu_k", c.stored}}));
        Log::ScopedCapture capture;
        EXPECT_EQ(world.Await(provider.LoadAsync("k")), nullptr);
        EXPECT_TRUE(capture.Contains(c.type, c.line));
    }
    // A hand-edited copy is absent without a line of its own, and stays in the cloud.
    world.Await(Engine::Cloud::PlayerData::SaveAsync({{"prod_eu_k", tampered}}));
    Log::ScopedCapture capture;
    EXPECT_EQ(world.Await(provider.LoadAsync("k")), nullptr);
    EXPECT_FALSE(capture.Contains("CloudLoad ok"));
    // Rejecting a copy must not delete or repair it, so the stored text is compared with what was
    // put there.
    EXPECT_EQ(world.Await(Engine::Cloud::PlayerData::LoadAsync({"prod_eu_k"})).at("prod_eu_k").Text(), tampered);
}

// LoadAsync must fail with an error here, since null already means that there is no copy; a caller
// taking an outage for an empty cloud could overwrite a good save. SaveAsync and DeleteAsync have
// no such double meaning and report failure as false.
TEST_F(NimboCloudSaveProviderTest, AFailedRequestIsAFailureNotAMissingCopy)
{
    using Engine::Cloud::CloudFaults;
    using Engine::Cloud::CloudOperation;
    using Engine::Cloud::Fault;
    const SaveBlobPtr blob = SaveBlobFactory::Create("{}", 0);
    {
        // No cloud session.
        Log::ScopedCapture capture;
        // The world has not signed in yet, so this block has to stay ahead of SignInToCloud.
        EXPECT_TRUE(Testing::Is<CloudSaveUnavailableError>(world.ErrorOf(provider.LoadAsync("k"))));
        EXPECT_FALSE(world.Await(provider.SaveAsync("k", blob)));
        EXPECT_FALSE(world.Await(provider.DeleteAsync("k")));
        EXPECT_TRUE(capture.Contains(LogType::Warning, "[SAVEDATA] CloudLoad failed key=prod_eu_k error="));
        EXPECT_TRUE(capture.Contains(LogType::Warning, "[SAVEDATA] CloudSave failed key=prod_eu_k error="));
        EXPECT_TRUE(capture.Contains(LogType::Warning, "[SAVEDATA] CloudDelete failed key=prod_eu_k error="));
    }
    world.SignInToCloud();
    // A valid copy is stored before the faults are armed, so a null result could not be explained
    // by missing data.
    world.Await(Engine::Cloud::PlayerData::SaveAsync({{"prod_eu_k", SaveBlobSerializer::ToJson(blob)}}));
    struct Case
    {
        const char* name;
        std::function<void()> arm;
        // Game time to let pass before the failure arrives. It is zero for faults that answer at
        // once, and one second more than the request time-out when the answer is lost.
        double secondsToAnswer;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"offline", [] { CloudFaults::SetOffline(true); }, 0, "error=RequestFailedError msg="},
        {"service error",
         [] { CloudFaults::Inject(CloudOperation::PlayerDataLoad, Fault::Request(500, "Injected."), 1); }, 0,
         "error=RequestFailedError msg=Injected."},
        {"answer lost, then the request time-out",
         [] { CloudFaults::Inject(CloudOperation::PlayerDataLoad, Fault::CarriedOutThenTimeout(), 1); },
         CloudFaults::DefaultRequestTimeoutSeconds + 1, "request timed out"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Log::ScopedCapture capture;
        c.arm();
        // The fault is armed before the request starts. The steps then let the request get under
        // way, and only after that does the clock move, so the time-out runs while the load is
        // pending.
        auto load = provider.LoadAsync("k");
        world.Step(3);
        world.AdvanceSeconds(c.secondsToAnswer);
        const auto error = world.ErrorOf(load);
        EXPECT_TRUE(Testing::Is<CloudSaveUnavailableError>(error));
        EXPECT_TRUE(capture.Contains(LogType::Warning, c.line));
        // Needed before the next load: the offline switch would otherwise still be on and make it
        // fail as well.
        CloudFaults::Reset();
        // The copy is there all along.
        EXPECT_NE(world.Await(provider.LoadAsync("k")), nullptr);
    }
}

TEST_F(NimboCloudSaveProviderTest, ArgumentsAndCancellationAreRefusedBeforeAnyRequest)
{
    world.SignInToCloud();
    // Taken after signing in, so that loads made up to then do not count; only the difference
    // matters at the end.
    const int loadsBefore = Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::PlayerDataLoad);
    const SaveBlobPtr blob = SaveBlobFactory::Create("{}", 0);
    // ErrorOf receives the returned task, so argument errors must arrive through the task. Thrown
    // directly from the call, they would leave the test before ErrorOf ran.
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(world.ErrorOf(provider.LoadAsync(""))), "key");
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(world.ErrorOf(provider.SaveAsync("", blob))), "key");
    EXPECT_EQ(Testing::ParamOf<Engine::Core::ArgumentError>(world.ErrorOf(provider.SaveAsync("k", nullptr))), "blob");
    Engine::World::CancellationTokenSource cancelled;
    cancelled.Cancel();
    // Asked at once, without awaiting: a token cancelled beforehand must give a task that is
    // already cancelled when it is returned.
    EXPECT_TRUE(provider.LoadAsync("k", cancelled.Token()).IsCanceled());
    EXPECT_TRUE(provider.SaveAsync("k", blob, cancelled.Token()).IsCanceled());
    EXPECT_EQ(Engine::Cloud::CloudFaults::CallCount(Engine::Cloud::CloudOperation::PlayerDataLoad), loadsBefore);
}

} // namespace
} // namespace DIVovoziDozo::Services::Save
