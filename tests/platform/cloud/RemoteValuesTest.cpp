/*
 * Checks how a fetch turns the project's remote configuration and the caller's attributes into a
 * RemoteConfig with typed getters. The configuration is set on CloudProject before the fetch;
 * matching overrides are then laid over the base settings. The getters take a fallback, which also
 * answers for a value of the wrong kind.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/RemoteValues.h"

namespace Engine::Cloud::Testing
{
namespace
{

IO::JsonValue Attributes(const char* json)
{
    return IO::JsonValue::Parse(json);
}

// An Android app with build 3 meets the first two overrides, which change different keys, so
// matching must go on after the first hit. The third looks at the user attributes instead of the
// app ones.
constexpr const char* kRemote = R"({
  "settings": {"force_update_enabled": false, "min_supported_build_android": 10, "store_url_android": "market://x",
               "ads_interstitial_cooldown_seconds": 90, "ratio": 0.5, "big": 5000000000},
  "overrides": [
    {"conditions": {"app": {"platform": "Android"}}, "settings": {"force_update_enabled": true}},
    {"conditions": {"app": {"platform": "Android", "build": 3}}, "settings": {"min_supported_build_android": 12}},
    {"conditions": {"user": {"tester": true}}, "settings": {"ads_interstitial_cooldown_seconds": 0}}]
})";

TEST(RemoteValues, WithoutProjectSettingsTheConfigHasNoKeys)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // With nothing configured the fetch still succeeds; the origin tells this case apart, and the
    // getter returns its fallback of 50.
    const RemoteConfig config = world.Await(RemoteValues::FetchAsync(IO::JsonValue(), IO::JsonValue()));
    EXPECT_EQ(config.Origin(), ConfigOrigin::Default);
    EXPECT_TRUE(config.Keys().empty());
    EXPECT_EQ(config.GetInt("reward_win_3_stars", 50), 50);
}

TEST(RemoteValues, OverridesFollowTheAttributesAndWrongKindsGiveTheFallback)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetRemoteConfiguration(kRemote);

    // The user attributes come first and the app attributes second. "iOS" meets no condition, so
    // the base settings come through unchanged.
    const RemoteConfig plain =
        world.Await(RemoteValues::FetchAsync(Attributes("{}"), Attributes(R"({"platform":"iOS"})")));
    EXPECT_EQ(plain.Origin(), ConfigOrigin::Remote);
    EXPECT_FALSE(plain.GetBool("force_update_enabled", true));
    EXPECT_EQ(plain.GetInt("min_supported_build_android", 0), 10);
    EXPECT_EQ(plain.GetString("store_url_android", "none"), "market://x");
    EXPECT_EQ(plain.GetInt("ads_interstitial_cooldown_seconds", 1), 90);
    EXPECT_FLOAT_EQ(plain.GetFloat("ratio", 0), 0.5f);
    EXPECT_EQ(plain.GetLong("big", 0), 5000000000LL);
    // Absent keys and values of another kind give the fallback.
    EXPECT_EQ(plain.GetInt("missing", 7), 7);
    EXPECT_EQ(plain.GetInt("store_url_android", 7), 7);
    // 0.5 is not cut down to 0: a fractional number is another kind for GetInt.
    EXPECT_EQ(plain.GetInt("ratio", 7), 7);
    // 5000000000 is beyond the 32-bit maximum of 2147483647, so GetInt gives the fallback rather
    // than a wrapped number, while GetLong above reads it in full.
    EXPECT_EQ(plain.GetInt("big", 7), 7);
    EXPECT_EQ(plain.GetString("min_supported_build_android", "fb"), "fb");
    EXPECT_TRUE(plain.GetBool("min_supported_build_android", true));
    EXPECT_TRUE(plain.HasKey("ratio"));
    EXPECT_FALSE(plain.HasKey("missing"));

    // All three overrides apply here: the flag turns true, the build goes from 10 to 12 and the
    // cooldown from 90 to 0. The fallbacks differ from the expected values, so a missing key could
    // not pass unnoticed.
    const RemoteConfig android = world.Await(
        RemoteValues::FetchAsync(Attributes(R"({"tester":true})"), Attributes(R"({"platform":"Android","build":3})")));
    EXPECT_TRUE(android.GetBool("force_update_enabled", false));
    EXPECT_EQ(android.GetInt("min_supported_build_android", 0), 12);
    EXPECT_EQ(android.GetInt("ads_interstitial_cooldown_seconds", 1), 0);
}

TEST(RemoteValues, AFailedFetchIsARequestFailure)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetRemoteConfiguration(kRemote);
    // Going offline after the sign-in leaves the fetch as the call that meets the fault.
    CloudFaults::SetOffline(true);
    EXPECT_EQ(RequestCode(world.ErrorOf(RemoteValues::FetchAsync(IO::JsonValue(), IO::JsonValue()))),
              CommonErrorCodes::TransportError);
}

TEST(RemoteValues, NeedsASignedInPlayer)
{
    CloudTestWorld world;
    world.StartSignedIn();
    CloudProject::SetRemoteConfiguration(kRemote);
    Auth::SignOut();
    EXPECT_EQ(RequestCode(world.ErrorOf(RemoteValues::FetchAsync(IO::JsonValue(), IO::JsonValue()))),
              CommonErrorCodes::InvalidToken);
}

TEST(RemoteValues, BadConfigurationIsRefused)
{
    // The shape is checked when the configuration is set, so no world or fetch is needed. The root
    // must be an object, and so must "settings", both at the top and inside an override.
    EXPECT_THROW(CloudProject::SetRemoteConfiguration("[]"), Core::InvalidDataError);
    EXPECT_THROW(CloudProject::SetRemoteConfiguration(R"({"settings":[]})"), Core::InvalidDataError);
    EXPECT_THROW(CloudProject::SetRemoteConfiguration(R"({"overrides":[{"settings":1}]})"), Core::InvalidDataError);
}

} // namespace
} // namespace Engine::Cloud::Testing
