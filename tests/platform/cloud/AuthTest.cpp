/*
 * Tests player sign-in, sign-out and account linking against an embedded cloud service that keeps
 * its data under the test world's folder. Each test works in a CloudTestWorld of its own, calls
 * Auth, and then looks at the player id, the stored session token or the error code.
 * Cloud::ResetForTests followed by Initialize plays the part of an app restart. Await is used for
 * calls that must succeed, while ErrorOf hands back a call's error, or nullptr when there was
 * none.
 */
#include "CloudTestWorld.h"

#include "platform/io/File.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/playgames/ServerAuthCode.h"

#include <sys/stat.h>

#include <vector>

namespace Engine::Cloud::Testing
{
namespace
{

const std::string kToken = "sig";

// A one-time code as the Play Games stand-in hands it out for the account.
std::string Code(const std::string& account)
{
    // Callers ask for a new code before each further sign-in or link, because a code can be
    // redeemed only once.
    return PlayGames::ServerAuthCode::Issue(account);
}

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
    // A restart leaves the player signed out but with a token, and the next anonymous sign-in uses
    // that token to return the same player instead of making a new one.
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

    // Passing true removes the token as well, so nothing ties the next anonymous sign-in to the
    // earlier player.
    Auth::SignOut(true);
    EXPECT_FALSE(Auth::SessionTokenExists());
    const std::string fresh = world.SignInAnonymously();
    EXPECT_NE(fresh, player);
}

TEST(Auth, ClearSessionTokenForgetsThePlayerWhenSignedOut)
{
    CloudTestWorld world;
    const std::string player = world.StartSignedIn();
    // Signing out comes first, because clearing the token while signed in throws.
    Auth::SignOut();
    Auth::ClearSessionToken();
    EXPECT_FALSE(Auth::SessionTokenExists());
    EXPECT_NE(world.SignInAnonymously(), player);
}

TEST(Auth, ExternalSignInFindsTheLinkedPlayer)
{
    CloudTestWorld world;
    const std::string anonymous = world.StartSignedIn();
    world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("gpg-account")));
    // Drops the device's session too, so only the link made above can lead back to the anonymous
    // player.
    Auth::SignOut(true);
    // A later code of the same account reaches the same player.
    world.Await(Auth::SignInWithGooglePlayGamesAsync(Code("gpg-account")));
    EXPECT_EQ(Auth::PlayerId(), anonymous);
    Auth::SignOut(true);
    world.Await(Auth::SignInWithGooglePlayGamesAsync(Code("other-account")));
    EXPECT_NE(Auth::PlayerId(), anonymous);
    Auth::SignOut(true);
    world.Await(Auth::SignInWithIosGameServiceAsync(kToken, "G:123", "https://keys", "salt", 42));
    const std::string iosPlayer = Auth::PlayerId();
    Auth::SignOut(true);
    // The signature, salt and timestamp are new while G:123 is unchanged, so the player found must
    // not depend on the values that differ per sign-in.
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
             // Signs out so that the blank code is the reason for the refusal; signing in while
             // signed in is an error of its own, as the case above shows.
             Auth::SignOut();
             return Auth::SignInWithGooglePlayGamesAsync("   ");
         },
         AuthenticationErrorCodes::InvalidParameters},
        {"link while signed out",
         [](CloudTestWorld&)
         {
             Auth::SignOut();
             return Auth::LinkWithGooglePlayGamesAsync(Code("acc"));
         },
         AuthenticationErrorCodes::ClientNoActiveSession},
        {"account linked to another player",
         [](CloudTestWorld& world)
         {
             // Links the account to the first player, then clears the session so that the
             // anonymous sign-in makes a second player, who asks for the same account.
             world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("taken")));
             Auth::SignOut(true);
             world.SignInAnonymously();
             return Auth::LinkWithGooglePlayGamesAsync(Code("taken"));
         },
         AuthenticationErrorCodes::AccountAlreadyLinked},
        {"second account of one provider",
         [](CloudTestWorld& world)
         {
             // One account per provider is the limit unless it is changed, so the second link is
             // one too many.
             world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("first")));
             return Auth::LinkWithGooglePlayGamesAsync(Code("second"));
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
        // Every case gets its own world and a newly signed-in player, since several cases sign out
        // or leave links behind.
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
    world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("mine")));
    // This is a new code for an account the player already holds, so it does not count against the
    // limit of one.
    EXPECT_EQ(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync(Code("mine"))), nullptr);
}

TEST(Auth, LinkLimitIsConfigurable)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // With a limit of 2, accounts a and b are accepted and c is refused as the third.
    Auth::SetLinkLimitPerProvider(2);
    world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("a")));
    EXPECT_EQ(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync(Code("b"))), nullptr);
    EXPECT_EQ(RequestCode(world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync(Code("c")))),
              AuthenticationErrorCodes::AccountLinkLimitExceeded);
}

// A cheating client that knows another player's Play Games account id tries to open that player's cloud account:
// with the id in clear, with a genuine code whose payload it rewrote, with a code signed by a key of its own, and by
// replaying a code it captured. None of them reaches the victim's player.
TEST(Auth, ForgedOrReplayedPlayGamesCodesOpenNothing)
{
    CloudTestWorld world;
    const std::string victim = world.StartSignedIn();
    world.Await(Auth::LinkWithGooglePlayGamesAsync(Code("victim-account")));
    Auth::SignOut(true);

    const std::string genuine = Code("attacker-account");
    // A code is a payload and a signature joined by a dot; this takes the part after the dot.
    const std::string attackerSignature = genuine.substr(genuine.find('.') + 1);
    const std::string victimPayload = Code("victim-account").substr(0, genuine.find('.'));
    // The made-up key is in force only while this one code is issued, and the key is set again
    // before the next code is made.
    std::string ownKeyCode;
    {
        PlayGames::PlayGamesStandIn::SetAuthCodeKey("a key the cheater made up");
        ownKeyCode = Code("victim-account");
        PlayGames::PlayGamesStandIn::SetAuthCodeKey("");
    }
    const std::string captured = Code("victim-account");
    // Redeeming the code once proves that it works, so its refusal in the loop below comes from
    // having been used.
    world.Await(Auth::SignInWithGooglePlayGamesAsync(captured));
    ASSERT_EQ(Auth::PlayerId(), victim);
    Auth::SignOut(true);

    struct Case
    {
        const char* name;
        std::string code;
    };
    const std::vector<Case> cases = {
        {"account id in clear", "victim-account#1"},
        {"payload rewritten under a genuine signature", victimPayload + "." + attackerSignature},
        {"signed with another key", ownKeyCode},
        {"replayed after it was redeemed", captured},
        {"signature dropped", victimPayload},
        {"not hex", "zz." + attackerSignature},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each code is tried on both routes to an account: signing in, then linking from a new
        // anonymous player. Both have to fail with the same error code.
        const auto signIn = world.ErrorOf(Auth::SignInWithGooglePlayGamesAsync(c.code));
        EXPECT_TRUE(Is<AuthenticationError>(signIn));
        EXPECT_EQ(RequestCode(signIn), AuthenticationErrorCodes::InvalidParameters);
        EXPECT_FALSE(Auth::IsSignedIn());
        // Linking the victim's account to a player of the cheater's own is refused the same way.
        world.SignInAnonymously();
        const auto link = world.ErrorOf(Auth::LinkWithGooglePlayGamesAsync(c.code));
        EXPECT_EQ(RequestCode(link), AuthenticationErrorCodes::InvalidParameters);
        EXPECT_NE(Auth::PlayerId(), victim);
        // Clears the session so that the next case starts signed out and its anonymous sign-in
        // makes another new player.
        Auth::SignOut(true);
    }
}

TEST(Auth, PlayGamesCodesAreRedeemedOnceAcrossRestarts)
{
    CloudTestWorld world;
    world.Initialize();
    const std::string code = Code("restarting-account");
    world.Await(Auth::SignInWithGooglePlayGamesAsync(code));
    const std::string player = Auth::PlayerId();
    Auth::SignOut(true);
    Cloud::ResetForTests();
    world.Initialize();
    // The service's record of redeemed codes has to outlast the restart, or the old code would
    // work again here. The new code below then shows that the account still leads to its player.
    EXPECT_EQ(RequestCode(world.ErrorOf(Auth::SignInWithGooglePlayGamesAsync(code))),
              AuthenticationErrorCodes::InvalidParameters);
    world.Await(Auth::SignInWithGooglePlayGamesAsync(Code("restarting-account")));
    EXPECT_EQ(Auth::PlayerId(), player);
}

TEST(Auth, ClearingTheTokenWhileSignedInIsRefused)
{
    CloudTestWorld world;
    world.StartSignedIn();
    // ClearSessionToken throws directly instead of returning a task, so the error is caught here
    // and not through ErrorOf.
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
    // Reads the player id inside the handler, so the test also requires the id to be set before
    // SignedIn is raised.
    const auto in = Auth::SignedIn.Add([&seen] { seen.push_back("in " + Auth::PlayerId()); });
    const auto out = Auth::SignedOut.Add([&seen] { seen.push_back("out"); });
    const std::string player = world.StartSignedIn();
    Auth::SignOut();
    // Both handlers refer to the local vector, so they are removed before it goes out of scope.
    Auth::SignedIn.Remove(in);
    Auth::SignedOut.Remove(out);
    EXPECT_EQ(seen, (std::vector<std::string>{"in " + player, "out"}));
}

TEST(Auth, SignInFailsOfflineAndLeavesThePlayerSignedOut)
{
    CloudTestWorld world;
    world.Initialize();
    // Goes offline only after initialization, so the transport error belongs to the sign-in call.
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
    // The struct keyword is needed because stat is also the name of the function called below. The
    // empty braces zero the fields.
    struct stat info
    {
    };
    ASSERT_EQ(::stat(tokenPath.c_str(), &info), 0);
    // The mask drops the file type bits, and 0600 means read and write for the owner and nothing
    // for anyone else.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string token = IO::File::ReadAllText(tokenPath);
    ASSERT_EQ(token.size(), 64u);
    // Flush the service's journal so every page is in the files read below.
    Cloud::ResetForTests();
    // SQLite's write-ahead log can hold pages that are not yet in the main file, so both are
    // searched for the token text. The log may be gone once the database is closed, hence the skip
    // for a missing file.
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
    // Used unchanged as a file name, this would climb out of the session folder.
    world.Initialize("../../evil");
    world.SignInAnonymously();
    EXPECT_FALSE(IO::File::Exists(world.dataDir + "/evil.token"));
    const auto files = IO::Directory::GetFiles(world.dataDir + "/CloudSession");
    // Exactly one file may exist, and its name has to begin with env- rather than with the
    // environment name as given.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_NE(files[0].find("/CloudSession/env-"), std::string::npos) << files[0];
    EXPECT_TRUE(Auth::SessionTokenExists());
}

} // namespace
} // namespace Engine::Cloud::Testing
