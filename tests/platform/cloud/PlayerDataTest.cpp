/*
 * Runs the per-player key-value store end to end against a CloudTestWorld, checking what a save
 * leaves behind and which error code a refused call gives. Await takes the result of an operation
 * that should succeed, and ErrorOf takes the error of one that should fail, or null if it did not.
 * Each test builds its own world and signs a player in first, because the store refuses calls made
 * without one.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/PlayerData.h"

#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

TEST(PlayerData, SavedTextComesBackExactlyAndAbsentKeysAreLeftOut)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // Holds a newline, a two-byte UTF-8 character and a backslash escape that is six plain
    // characters, not a NUL. Parsing and rewriting the JSON anywhere on the way could change these
    // bytes.
    const std::string text = "{\"a\": 1,\n \"\xC3\xA8\": \"\\u0000\"}";
    world.Await(PlayerData::SaveAsync({{"settings_audio_v1", text}, {"k.2-x", ""}}));
    auto items = world.Await(PlayerData::LoadAsync({"settings_audio_v1", "k.2-x", "missing"}));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items.at("settings_audio_v1").Text(), text);
    EXPECT_EQ(items.at("settings_audio_v1").Key(), "settings_audio_v1");
    EXPECT_EQ(items.at("k.2-x").Text(), "");

    world.Await(PlayerData::SaveAsync({{"settings_audio_v1", "v2"}}));
    world.Await(PlayerData::DeleteAsync("k.2-x"));
    // Deleting a key that was never saved counts as success, so callers need not check for it
    // first.
    world.Await(PlayerData::DeleteAsync("never-there"));
    items = world.Await(PlayerData::LoadAsync({"settings_audio_v1", "k.2-x"}));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items.at("settings_audio_v1").Text(), "v2");
}

TEST(PlayerData, KeysOutsideTheAllowedFormAreRefused)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // The 256-character key is one past the limit; the last check of this test shows that 255 is
    // still accepted.
    const std::vector<std::string> keys = {"", std::string(256, 'a'), "a/b", "a b", "k\xC3\xA8", "x'; DROP TABLE--"};
    for (const auto& key : keys)
    {
        SCOPED_TRACE(key);
        EXPECT_EQ(RequestCode(world.ErrorOf(PlayerData::SaveAsync({{key, "v"}}))), PlayerDataErrorCodes::InvalidKey);
        EXPECT_EQ(RequestCode(world.ErrorOf(PlayerData::LoadAsync({key}))), PlayerDataErrorCodes::InvalidKey);
        EXPECT_EQ(RequestCode(world.ErrorOf(PlayerData::DeleteAsync(key))), PlayerDataErrorCodes::InvalidKey);
    }
    EXPECT_EQ(world.ErrorOf(PlayerData::SaveAsync({{std::string(255, 'a'), "v"}})), nullptr);
}

TEST(PlayerData, AValueTooLargeIsRefusedAndNothingOfTheSaveIsKept)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // "a" would be valid alone, so finding it absent afterwards shows that one value a single byte
    // over the limit rejects the whole save.
    const auto error =
        world.ErrorOf(PlayerData::SaveAsync({{"a", "small"}, {"b", std::string(PlayerData::MaxValueBytes + 1, 'x')}}));
    EXPECT_EQ(RequestCode(error), PlayerDataErrorCodes::ValueTooLarge);
    EXPECT_TRUE(world.Await(PlayerData::LoadAsync({"a"})).empty());
}

TEST(PlayerData, OnePlayerCannotReadAnothersData)
{
    CloudTestWorld world;
    world.StartSignedIn();
    world.Await(PlayerData::SaveAsync({{"save", "alice's"}}));
    Auth::SignOut(true);
    // After SignOut(true) the anonymous sign-in gives another player, who starts with no data
    // under the same key.
    world.SignInAnonymously();
    EXPECT_TRUE(world.Await(PlayerData::LoadAsync({"save"})).empty());
    world.Await(PlayerData::SaveAsync({{"save", "bob's"}}));
    world.Await(PlayerData::DeleteAsync("save"));
    EXPECT_TRUE(world.Await(PlayerData::LoadAsync({"save"})).empty());
}

TEST(PlayerData, NeedsASignedInPlayer)
{
    CloudTestWorld world;
    world.StartSignedIn();
    Auth::SignOut();
    EXPECT_EQ(RequestCode(world.ErrorOf(PlayerData::LoadAsync({"k"}))), CommonErrorCodes::InvalidToken);
    EXPECT_EQ(RequestCode(world.ErrorOf(PlayerData::SaveAsync({{"k", "v"}}))), CommonErrorCodes::InvalidToken);
}

TEST(PlayerData, IsKeptPerEnvironment)
{
    CloudTestWorld world;
    world.Initialize("development");
    world.SignInAnonymously();
    world.Await(PlayerData::SaveAsync({{"k", "dev"}}));
    // The reset lets the same world be initialised again under another environment. Neither the
    // session token nor the data of "development" may show up in "production", hence the second
    // sign-in.
    Cloud::ResetForTests();
    world.Initialize("production");
    EXPECT_FALSE(Auth::SessionTokenExists());
    world.SignInAnonymously();
    EXPECT_TRUE(world.Await(PlayerData::LoadAsync({"k"})).empty());
}

} // namespace
} // namespace Engine::Cloud::Testing
