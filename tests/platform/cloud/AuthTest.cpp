#include "CloudTestWorld.h"

#include "platform/io/File.h"

#include <sys/stat.h>

#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

const std::string kToken = "sig";

TEST(Auth, AnonymousSignInKeepsItsPlayerAcrossRestarts)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    EXPECT_FALSE(player.empty());
    EXPECT_TRUE(Auth::IsSignedIn());
    EXPECT_TRUE(Auth::SessionTokenExists());

    // A restart of the app: the process forgets everything, the device keeps its session, the service its data.
    Cloud::ResetForTests();
    world.Initialize();
    EXPECT_FALSE(Auth::IsSignedIn());
    EXPECT_TRUE(Auth::SessionTokenExists());
    EXPECT_EQ(world.SignInAnonymously(), player);
}

TEST(Auth, SignOutKeepsTheSessionUnlessCredentialsAreCleared)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    Auth::SignOut();
    EXPECT_FALSE(Auth::IsSignedIn());
    EXPECT_EQ(Auth::PlayerId(), "");
    EXPECT_EQ(world.SignInAnonymously(), player);

    Auth::SignOut(true);
    EXPECT_FALSE(Auth::SessionTokenExists());
    const std::string fresh = world.SignInAnonymously();
    EXPECT_NE(fresh, player);
}

TEST(Auth, ClearSessionTokenForgetsThePlayerWhenSignedOut)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    Auth::SignOut();
    Auth::ClearSessionToken();
    EXPECT_FALSE(Auth::SessionTokenExists());
    EXPECT_NE(world.SignInAnonymously(), player);
}

TEST(Auth, ExternalSignInFindsTheLinkedPlayer)
{
    CloudTestWorld world;
    const std::string anonymous = world.StartSignedIn();
    world.Await(Auth::LinkWithGooglePlayGamesAsync("gpg-account#1"));
    Auth::SignOut(true);
    // A later code of the same account ("#2") reaches the same player.
    world.Await(Auth::SignInWithGooglePlayGamesAsync("gpg-account#2"));
    EXPECT_EQ(Auth::PlayerId(), anonymous);
    Auth::SignOut(true);
    world.Await(Auth::SignInWithGooglePlayGamesAsync("other-account"));
    EXPECT_NE(Auth::PlayerId(), anonymous);
    Auth::SignOut(true);
    world.Await(Auth::SignInWithIosGameServiceAsync(kToken, "G:123", "https://keys", "salt", 42));
    const std::string iosPlayer = Auth::PlayerId();
    Auth::SignOut(true);
    world.Await(Auth::SignInWithIosGameServiceAsync("sig2", "G:123", "https://keys", "salt2", 43));
    EXPECT_EQ(Auth::PlayerId(), iosPlayer);
}

TEST(Auth, RefusalsCarryTheCodesTheGameChecks)
{
    struct Case
    {
        const char* name;
        // Runs after a player is signed in; gives the call whose error is checked.
        std::function<World::Task<>(CloudTestWorld&)> call;
        int code;
    };
    const std::vector<Case> cases = {
        {"sign-in while signed in", [](CloudTestWorld&) { return Auth::SignInAnonymouslyAsync(); },
         AuthenticationErrorCodes::ClientInvalidUserState},
        {"blank Google Play Games code",
         [](CloudTestWorld&)
         {
             Auth::SignOut();
             return Auth::SignInWithGooglePlayGamesAsync("  #3");
         },
         AuthenticationErrorCodes::InvalidParameters},
        {"link while signed out",
         [](CloudTestWorld&)
         {
             Auth::SignOut();
             return Auth::LinkWithGooglePlayGamesAsync("acc#1");
         },
         AuthenticationErrorCodes::ClientNoActiveSession},
        {"account linked to another player",
         [](CloudTestWorld& world)
         {
             world.Await(Auth::LinkWithGooglePlayGamesAsync("taken#1"));
             Auth::SignOut(true);
             world.SignInAnonymously();
             return Auth::LinkWithGooglePlayGamesAsync("taken#2");
         },
         AuthenticationErrorCodes::AccountAlreadyLinked},
        {"second account of one provider",
         [](CloudTestWorld& world)
         {
             world.Await(Auth::LinkWithGooglePlayGamesAsync("first#1"));
             return Auth::LinkWithGooglePlayGamesAsync("second#1");
         },
         AuthenticationErrorCodes::AccountLinkLimitExceeded},
        {"incomplete game service credentials",
         [](CloudTestWorld&) { return Auth::LinkWithIosGameServiceAsync("sig", "G:1", "https://keys", "", 42); },
         AuthenticationErrorCodes::InvalidParameters},
        {"zero game service timestamp",
         [](CloudTestWorld&)
         {
             Auth::SignOut();
             return Auth::SignInWithIosGameServiceAsync("sig", "G:1", "https://keys", "salt", 0);
         },
         AuthenticationErrorCodes::InvalidParameters},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        CloudTestWorld world;
        world.StartSignedIn();
        const auto error = world.ErrorOf(c.call(world));
        EXPECT_TRUE(Is<AuthenticationError>(error));
        EXPECT_EQ(RequestCode(error), c.code);
    }
}

TEST(Auth, RelinkingTheSameAccountIsANoOp)
{
    CloudTestWorld world;
    world.StartSignedIn();
    world.Await(Auth::LinkWithGooglePlayGamesAsync("mine#1"));
    EXPECT_EQ(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync("mine#2")), nullptr);
}

TEST(Auth, LinkLimitIsConfigurable)
{
    CloudTestWorld world;
    world.StartSignedIn();
    Auth::SetLinkLimitPerProvider(2);
    world.Await(Auth::LinkWithGooglePlayGamesAsync("a#1"));
    EXPECT_EQ(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync("b#1")), nullptr);
    EXPECT_EQ(RequestCode(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync("c#1"))),
              AuthenticationErrorCodes::AccountLinkLimitExceeded);
}

TEST(Auth, ClearingTheTokenWhileSignedInIsRefused)
{
    CloudTestWorld world;
    world.StartSignedIn();
    try
    {
        Auth::ClearSessionToken();
        ADD_FAILURE() << "no error";
    }
    catch (const AuthenticationError& error)
    {
        EXPECT_EQ(error.ErrorCode(), AuthenticationErrorCodes::ClientInvalidUserState);
    }
    EXPECT_TRUE(Auth::SessionTokenExists());
}

TEST(Auth, SignedInAndSignedOutAreRaised)
{
    CloudTestWorld world;
    std::vector<std::string> seen;
    const auto in = Auth::SignedIn.Add([&seen] { seen.push_back("in " + Auth::PlayerId()); });
    const auto out = Auth::SignedOut.Add([&seen] { seen.push_back("out"); });
    const std::string player = world.StartSignedIn();
    Auth::SignOut();
    Auth::SignedIn.Remove(in);
    Auth::SignedOut.Remove(out);
    EXPECT_EQ(seen, (std::vector<std::string>{"in " + player, "out"}));
}

TEST(Auth, SignInFailsOfflineAndLeavesThePlayerSignedOut)
{
    CloudTestWorld world;
    world.Initialize();
    CloudFaults::SetOffline(true);
    const auto error = world.ErrorOf(Auth::SignInAnonymouslyAsync());
    EXPECT_EQ(RequestCode(error), CommonErrorCodes::TransportError);
    EXPECT_FALSE(Auth::IsSignedIn());
}

TEST(Auth, TheSessionTokenIsPrivateOnTheDeviceAndOnlyHashedByTheService)
{
    CloudTestWorld world;
    world.StartSignedIn();
    const std::string tokenPath = world.dataDir + "/CloudSession/production.token";
    ASSERT_TRUE(IO::File::Exists(tokenPath));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(tokenPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string token = IO::File::ReadAllText(tokenPath);
    ASSERT_EQ(token.size(), 64u);
    // Flush the service's journal so every page is in the files read below.
    Cloud::ResetForTests();
    for (const char* file : {"/EmbeddedCloud/cloud.sqlite", "/EmbeddedCloud/cloud.sqlite-wal"})
    {
        const std::string path = world.dataDir + file;
        if (!IO::File::Exists(path))
            continue;
        const auto bytes = IO::File::ReadAllBytes(path);
        const std::string content(bytes.begin(), bytes.end());
        EXPECT_EQ(content.find(token), std::string::npos) << file;
    }
}

TEST(Auth, AnEnvironmentNameNeverLeavesTheSessionFolder)
{
    CloudTestWorld world;
    world.Initialize("../../evil");
    world.SignInAnonymously();
    EXPECT_FALSE(IO::File::Exists(world.dataDir + "/evil.token"));
    const auto files = IO::Directory::GetFiles(world.dataDir + "/CloudSession");
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("/CloudSession/env-"), std::string::npos) << files[0];
    EXPECT_TRUE(Auth::SessionTokenExists());
}

} // namespace
} // namespace Engine::Cloud::Testing
