/*
 * Drives sign-in, a failing function call, a save, account linking and refused codes while
 * capturing the log, then searches the captured entries for the secrets used on the way. The
 * secrets are collected as the test goes along, because the session token and the codes come into
 * being at different steps.
 */
#include "CloudTestWorld.h"

#include "platform/cloud/Functions.h"
#include "platform/cloud/PlayerData.h"
#include "platform/core/Log.h"
#include "platform/io/File.h"
#include "platform/playgames/ServerAuthCode.h"

namespace Engine::Cloud::Testing
{
namespace
{

TEST(CloudSecrets, NoSessionTokenOrArgumentReachesTheLog)
{
    // Capturing has to begin before the world exists, or entries written during start-up and
    // sign-in would escape the search.
    Core::Log::ScopedCapture capture;
    CloudTestWorld world;
    world.StartSignedIn();
    const std::string firstToken = IO::File::ReadAllText(world.dataDir + "/CloudSession/production.token");
    // The function throws so that the error path, too, runs with the receipt among its arguments.
    CloudProject::RegisterFunction("PurchaseIap",
                                   [](const FunctionRequest&) -> IO::JsonValue { throw std::runtime_error("failed"); });
    IO::JsonValue args = IO::JsonValue::MakeObject();
    args.Set("payload", "{\"receipt\":\"SECRET-RECEIPT-TEXT\"}");
    world.ErrorOf(Functions::CallAsync("PurchaseIap", args));
    world.Await(PlayerData::SaveAsync({{"k", "SECRET-RECEIPT-TEXT"}}));
    const std::string linkCode = PlayGames::ServerAuthCode::Issue("acc");
    // A separate code for the later sign-in, since the first is used up by linking and a replayed
    // code is refused.
    const std::string signInCode = PlayGames::ServerAuthCode::Issue("acc");
    world.Await(Auth::LinkWithGooglePlayGamesAsync(linkCode));
    Auth::SignOut(true);
    world.Await(Auth::SignInWithGooglePlayGamesAsync(signInCode));
    // Refusals of a replayed or forged code do not echo it either.
    world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync(signInCode));
    world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync("acc#SECRET-CODE"));
    const std::string key = PlayGames::ServerAuthCode::Key();
    const std::string secondToken = IO::File::ReadAllText(world.dataDir + "/CloudSession/production.token");

    // Without this check an empty log would let the loop pass without testing anything.
    ASSERT_FALSE(capture.Entries().empty());
    for (const auto& entry : capture.Entries())
    {
        EXPECT_EQ(entry.text.find(firstToken), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(secondToken), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find("SECRET"), std::string::npos) << entry.text;
        // Searching for a piece of each code also catches a log line that prints it shortened or
        // in part.
        EXPECT_EQ(entry.text.find(linkCode.substr(0, 24)), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(signInCode.substr(signInCode.find('.') + 1)), std::string::npos) << entry.text;
        EXPECT_EQ(entry.text.find(key), std::string::npos) << entry.text;
    }
}

} // namespace
} // namespace Engine::Cloud::Testing
