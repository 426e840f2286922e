#include "platform/playgames/PlayGames.h"
#include "platform/core/Errors.h"
#include "platform/engine/MainThread.h"
#include "platform/playgames/PlayGamesStandIn.h"
#include "platform/playgames/ServerAuthCode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace Engine::PlayGames;
using Engine::World::MainThread;

namespace
{

class PlayGamesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        MainThread::BindCurrentThread();
        MainThread::ResetForTests();
        PlayGamesStandIn::ResetForTests();
    }
    void TearDown() override
    {
        PlayGamesStandIn::ResetForTests();
        MainThread::ResetForTests();
    }
    // Stands in for the frame loop: callbacks queued for the main thread run in the drain, so a
    // test sees no queued answer until it steps.
    static void Step(int frames = 1)
    {
        for (int i = 0; i < frames; ++i)
        {
            MainThread::BeginFrame();
            MainThread::Drain();
        }
    }
    // The callback writes to a local by reference, so an answer has to arrive within this single
    // step or not at all.
    static std::optional<SignInStatus> SignInManually()
    {
        std::optional<SignInStatus> got;
        PlayGames::Instance().ManuallyAuthenticate([&](SignInStatus s) { got = s; });
        Step();
        return got;
    }
    // Keeps two results apart: an empty string means the request was answered without a code,
    // nullopt means it was not answered.
    static std::optional<std::string> RequestCode(bool forceRefresh = false)
    {
        std::optional<std::string> got;
        PlayGames::Instance().RequestServerSideAccess(forceRefresh, [&](const std::string& c) { got = c; });
        Step();
        return got;
    }
};

// Availability is left as the reset in SetUp leaves it. Both kinds of sign-in then answer with an
// error, and the code request still answers, with an empty string, so callers are not left
// waiting.
TEST_F(PlayGamesTest, OnTheDesktopThePluginIsUnavailable)
{
    PlayGames::Activate();
    EXPECT_EQ(SignInManually(), SignInStatus::InternalError);
    std::optional<SignInStatus> automatic;
    PlayGames::Instance().Authenticate([&](SignInStatus s) { automatic = s; });
    Step();
    EXPECT_EQ(automatic, SignInStatus::InternalError);
    EXPECT_FALSE(PlayGames::Instance().IsAuthenticated());
    EXPECT_FALSE(PlayGames::Instance().GetLocalUser().has_value());
    EXPECT_EQ(RequestCode(), std::optional<std::string>(""));
}

TEST_F(PlayGamesTest, ManualSignInOutcomes)
{
    struct Case
    {
        std::optional<SignInStatus> scripted;
        std::optional<SignInStatus> answered;
        bool authenticated;
    };
    // The last row scripts a plugin that stays silent: the callback is not called and the player
    // stays signed out.
    const Case kCases[] = {
        {SignInStatus::Success, SignInStatus::Success, true},
        {SignInStatus::Canceled, SignInStatus::Canceled, false},
        {SignInStatus::InternalError, SignInStatus::InternalError, false},
        {std::nullopt, std::nullopt, false},
    };
    for (const Case& c : kCases)
    {
        PlayGamesStandIn::ResetForTests();
        PlayGamesStandIn::SetAvailable(true);
        PlayGamesStandIn::SetManualOutcome(c.scripted);
        EXPECT_EQ(SignInManually(), c.answered);
        EXPECT_EQ(PlayGames::Instance().IsAuthenticated(), c.authenticated);
        EXPECT_EQ(PlayGames::Instance().GetLocalUser().has_value(), c.authenticated);
    }
    // The reset at the top of each pass clears the counter, so only the last case is counted; it
    // also shows that an unanswered attempt counts.
    EXPECT_EQ(PlayGamesStandIn::ManualSignIns(), 1);
}

TEST_F(PlayGamesTest, SignedInPlayerHasIdNameAvatarAndServerCodes)
{
    PlayGamesStandIn::SetAvailable(true);
    PlayGamesStandIn::SetUser(LocalUser{"g-42", "Ada", nullptr, "https://avatars.example/ada.png"});
    PlayGamesStandIn::SetServerCodeAccount("g-42");
    // This refused request still enters the request log checked below, but not the count of issued
    // codes.
    EXPECT_EQ(RequestCode(), std::optional<std::string>("")) << "no code before sign-in";
    ASSERT_EQ(SignInManually(), SignInStatus::Success);
    const auto user = PlayGames::Instance().GetLocalUser();
    ASSERT_TRUE(user.has_value());
    EXPECT_EQ(user->Id, "g-42");
    EXPECT_EQ(user->UserName, "Ada");
    EXPECT_EQ(user->Image, nullptr);
    EXPECT_EQ(user->AvatarUrl, "https://avatars.example/ada.png");
    // Codes are one-time: each is fresh, and each proves the account it was issued for under the sign-in key.
    PlayGamesStandIn::SetAuthCodeKey("test-sign-in-key");
    const auto first = RequestCode(true);
    const auto second = RequestCode(false);
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    EXPECT_EQ(ServerAuthCode::Verify(*first), std::optional<std::string>("g-42"));
    EXPECT_EQ(ServerAuthCode::Verify(*second), std::optional<std::string>("g-42"));
    EXPECT_EQ(first->find("g-42"), std::string::npos) << "the code does not carry the account id in clear";
    EXPECT_EQ(PlayGamesStandIn::ServerCodesIssued(), 2);
    // Verification uses the key in force now, not the one the code was issued under, so a code
    // that verified a moment ago is rejected.
    PlayGamesStandIn::SetAuthCodeKey("another-key");
    EXPECT_EQ(ServerAuthCode::Verify(*first), std::nullopt);
    // Three requests so far, in call order: the refused one with false, then true, then false.
    // Only the last two issued a code, hence the count of 2 above.
    EXPECT_EQ(PlayGamesStandIn::ServerAccessRequests(), (std::vector<bool>{false, true, false}));
    // With answers switched off the callback stays silent, so the result is nullopt rather than
    // the empty string of a refusal.
    PlayGamesStandIn::SetServerCodeAnswers(false);
    EXPECT_EQ(RequestCode(), std::nullopt);
}

TEST_F(PlayGamesTest, AutomaticSignInReusesAnExistingSession)
{
    PlayGamesStandIn::SetAvailable(true);
    // The scripted outcome contradicts the existing session on purpose: a Success below can only
    // come from the session, not from the script.
    PlayGamesStandIn::SetAutomaticOutcome(SignInStatus::Canceled);
    PlayGamesStandIn::SetAuthenticated(true);
    EXPECT_TRUE(PlayGames::Instance().IsAuthenticated());
    std::optional<SignInStatus> got;
    PlayGames::Instance().Authenticate([&](SignInStatus s) { got = s; });
    EXPECT_FALSE(got.has_value()) << "never inside the call";
    Step();
    EXPECT_EQ(got, SignInStatus::Success);
}

// No outcome is scripted, and the default one signs in successfully when a user is set, so the
// missing user alone causes the error.
TEST_F(PlayGamesTest, ASignInWithoutAUserFails)
{
    PlayGamesStandIn::SetAvailable(true);
    PlayGamesStandIn::SetUser(std::nullopt);
    EXPECT_EQ(SignInManually(), SignInStatus::InternalError);
}

TEST_F(PlayGamesTest, CallbacksCanComeFromAWorkerThread)
{
    PlayGamesStandIn::SetAvailable(true);
    PlayGamesStandIn::SetCallbackThread(CallbackThread::Worker);
    std::atomic<bool> done{false};
    // Not atomic itself: it is written before done is set and read after done is loaded, which
    // makes the read well ordered.
    std::thread::id on;
    PlayGames::Instance().ManuallyAuthenticate(
        [&](SignInStatus)
        {
            on = std::this_thread::get_id();
            done = true;
        });
    Step();
    // Nothing else here waits for the worker, so the test counts on its callback having finished
    // once this reset returns. The lambda refers to locals and must not outlive them.
    PlayGamesStandIn::ResetForTests();
    ASSERT_TRUE(done.load());
    EXPECT_NE(on, std::this_thread::get_id());
}

TEST_F(PlayGamesTest, ClientConfigurationExistsOnlyInOlderPluginShapes)
{
    EXPECT_FALSE(PlayGames::HasClientConfiguration());
    // While the configuration is absent, creating the builder already throws, before any option is
    // set.
    EXPECT_THROW(PlayGamesClientConfiguration::Builder(), Engine::Core::NotSupportedError);
    PlayGamesStandIn::SetClientConfigurationPresent(true);
    PlayGames::InitializeInstance(PlayGamesClientConfiguration::Builder().RequestServerAuthCode(true).Build());
    const auto config = PlayGamesStandIn::InitializedConfiguration();
    ASSERT_TRUE(config.has_value());
    EXPECT_TRUE(config->RequestsServerAuthCode());
    // The true passed to RequestServerAuthCode comes back as ForceRefresh; making the call at all
    // is what requests the code. Email was not asked for and stays off.
    EXPECT_TRUE(config->ForceRefresh());
    EXPECT_FALSE(config->RequestsEmail());
}

TEST_F(PlayGamesTest, DebugLogAndWebClientIdAreScriptable)
{
    PlayGames::SetDebugLog(true);
    EXPECT_TRUE(PlayGamesStandIn::DebugLogEnabled());
    // The web client id counts as initialized after a reset, so a test has to script its absence.
    EXPECT_TRUE(PlayGames::WebClientIdInitialized());
    PlayGamesStandIn::SetWebClientIdInitialized(false);
    EXPECT_FALSE(PlayGames::WebClientIdInitialized());
}

} // namespace
