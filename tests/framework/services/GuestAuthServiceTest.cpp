/*
 * Checks guest sign-in and the small value types around it. A guest's id is stored in the
 * preferences at the first sign-in and reused from then on, so the tests compare ids across a
 * sign-out and a simulated restart. SeenEvents records what is published on EventBus and so shows
 * which calls had an effect. The last two tests check how PlayerIdentity treats null texts and
 * when an ExternalAuthToken is valid.
 */
#include "ServicesTestWorld.h"

#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/ExternalAuthToken.h"
#include "framework/services/auth/GuestAuthService.h"
#include "platform/core/Errors.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/prefs/Preferences.h"

namespace DIVovoziDozo::Services::Auth
{
namespace
{

using Engine::Prefs::Preferences;
using Services::Testing::ServicesTestWorld;

// Records sign-in and sign-out events as text, in the order they arrive, for as long as the object
// lives. The handlers capture this, so the destructor has to unsubscribe them; otherwise the bus
// could call into a destroyed object.
struct SeenEvents
{
    std::vector<std::string> lines;
    Engine::Core::Subscription in;
    Engine::Core::Subscription out;

    SeenEvents()
    {
        in = EventBus::Subscribe<AuthSignedInEvent>(
            [this](const AuthSignedInEvent& e)
            { lines.push_back("in " + AuthProviderName(e.Provider()) + " " + e.Identity()->UserId()); });
        out = EventBus::Subscribe<AuthSignedOutEvent>([this](const AuthSignedOutEvent& e)
                                                      { lines.push_back("out " + AuthProviderName(e.Provider())); });
    }
    ~SeenEvents()
    {
        EventBus::Unsubscribe<AuthSignedInEvent>(in);
        EventBus::Unsubscribe<AuthSignedOutEvent>(out);
    }
    // Copying is ruled out because the handlers write to the original object, and a copy would end
    // the original's subscriptions when destroyed.
    SeenEvents(const SeenEvents&) = delete;
    SeenEvents& operator=(const SeenEvents&) = delete;
};

TEST(GuestAuthService, TheGuestIdIsWrittenOnceAndSurvivesSignOutAndRestarts)
{
    ServicesTestWorld world;
    // Absent at the start, so the id found further down was stored during this test.
    EXPECT_FALSE(Preferences::HasKey("divovozidozo_guest_id"));
    auto guest = std::make_shared<GuestAuthService>();
    EXPECT_TRUE(guest->IsAvailable());
    EXPECT_EQ(guest->Current(), nullptr);

    const PlayerIdentityPtr first = world.Await(guest->SignInAsync({}));
    ASSERT_NE(first, nullptr);
    // The id is 32 lower-case hexadecimal digits, and the display name is "Guest-" followed by the
    // first eight of them.
    ASSERT_EQ(first->UserId().size(), 32u);
    EXPECT_EQ(first->UserId().find_first_not_of("0123456789abcdef"), std::string::npos) << first->UserId();
    EXPECT_EQ(first->DisplayName(), "Guest-" + first->UserId().substr(0, 8));
    EXPECT_EQ(first->AvatarUrl(), "");
    EXPECT_EQ(first->Provider(), AuthProvider::Guest);
    EXPECT_TRUE(first->IsAuthenticated());
    EXPECT_EQ(first->AvatarTexture(), nullptr);
    EXPECT_EQ(Preferences::GetString("divovozidozo_guest_id"), first->UserId());

    world.Await(guest->SignOutAsync({}));
    EXPECT_EQ(guest->Current(), nullptr);
    EXPECT_EQ(world.Await(guest->SignInAsync({}))->UserId(), first->UserId());

    // A restart: the preferences are read again from the device, a new service signs the same guest in.
    Preferences::ResetForTests();
    // A new object has no earlier identity to fall back on, so a matching id has to come from the
    // stored preference.
    auto afterRestart = std::make_shared<GuestAuthService>();
    const PlayerIdentityPtr again = world.Await(afterRestart->SignInAsync({}));
    EXPECT_EQ(again->UserId(), first->UserId());
    EXPECT_EQ(again->DisplayName(), first->DisplayName());
}

// Signing in twice publishes twice with the same id, while a second sign-out adds nothing. The two
// sign-ins and two sign-outs in the middle of the test therefore leave three lines: in, in, out.
TEST(GuestAuthService, EverySignInPublishesAndOnlyARealSignOutDoes)
{
    ServicesTestWorld world;
    auto guest = std::make_shared<GuestAuthService>();
    SeenEvents seen;
    Engine::Core::Log::ScopedCapture capture;

    world.Await(guest->SignOutAsync({}));
    EXPECT_TRUE(seen.lines.empty()) << "signing out while signed out publishes nothing";
    EXPECT_TRUE(capture.Entries().empty()) << "and logs nothing";

    const std::string id = world.Await(guest->SignInAsync({}))->UserId();
    world.Await(guest->SignInAsync({}));
    world.Await(guest->SignOutAsync({}));
    world.Await(guest->SignOutAsync({}));
    EXPECT_EQ(seen.lines, (std::vector<std::string>{"in Guest " + id, "in Guest " + id, "out Guest"}));
    EXPECT_TRUE(capture.Contains("[DIVOVOZIDOZO_AUTH_TRACE] Guest sign-in completed: " + id));
    // Three sign-outs were made, but two of them while nobody was signed in, so the request is
    // logged once.
    EXPECT_EQ(Services::Testing::LinesWith(capture, "Guest sign-out requested."),
              (std::vector<std::string>{"[DIVOVOZIDOZO_AUTH_TRACE] Guest sign-out requested."}));
}

// A token cancelled before the call must stop it before anything changes: the sign-in leaves no
// identity behind, and the sign-out leaves the existing one in place. The single event comes from
// the sign-in between them, which uses a token that is not cancelled.
TEST(GuestAuthService, AnAlreadyCancelledTokenEndsTheCallCancelled)
{
    ServicesTestWorld world;
    auto guest = std::make_shared<GuestAuthService>();
    Engine::World::CancellationTokenSource source;
    source.Cancel();
    SeenEvents seen;
    EXPECT_TRUE(guest->SignInAsync(source.Token()).IsCanceled());
    EXPECT_EQ(guest->Current(), nullptr);
    world.Await(guest->SignInAsync({}));
    EXPECT_TRUE(guest->SignOutAsync(source.Token()).IsCanceled());
    EXPECT_NE(guest->Current(), nullptr) << "a cancelled sign-out keeps the player signed in";
    EXPECT_EQ(seen.lines.size(), 1u);
}

TEST(PlayerIdentity, ANullUserIdIsAnArgumentErrorAndNullTextsBecomeEmpty)
{
    try
    {
        // The cast gives the null a C string type, so it reaches the constructor as a null text.
        // The next line runs only if no error is thrown.
        PlayerIdentity identity(static_cast<const char*>(nullptr), "name", nullptr, AuthProvider::Guest, true);
        ADD_FAILURE() << "no error";
    }
    catch (const Engine::Core::ArgumentNullError& error)
    {
        EXPECT_EQ(error.ParamName(), "userId");
    }
    // A null name or address is accepted and read back as empty text; the user id is the one text
    // that may not be null.
    const PlayerIdentity identity("u", nullptr, nullptr, AuthProvider::GooglePlayGames, false);
    EXPECT_EQ(identity.DisplayName(), "");
    EXPECT_EQ(identity.AvatarUrl(), "");
}

// Both conditions have to hold: a guest with a token fails on the provider, and Google Play Games
// with an empty token fails on the token. The Game Center case is valid with provider and token
// alone, so the further details are optional.
TEST(ExternalAuthToken, ValidOnlyWithAProviderOtherThanGuestAndAToken)
{
    struct Case
    {
        AuthProvider provider;
        std::string token;
        bool valid;
    };
    const Case cases[] = {
        {AuthProvider::Guest, "code", false},          {AuthProvider::Guest, "", false},
        {AuthProvider::GooglePlayGames, "", false},    {AuthProvider::GooglePlayGames, "code", true},
        {AuthProvider::GameCenter, "signature", true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(AuthProviderName(c.provider) + " '" + c.token + "'");
        EXPECT_EQ(ExternalAuthToken(c.provider, c.token).IsValid(), c.valid);
    }
    // Each argument has a different value, so two swapped fields would show up in the checks
    // below.
    const ExternalAuthToken gameCenter(AuthProvider::GameCenter, "sig", "team", "https://key", "salt", 42);
    EXPECT_EQ(gameCenter.TeamPlayerId(), "team");
    EXPECT_EQ(gameCenter.PublicKeyUrl(), "https://key");
    EXPECT_EQ(gameCenter.Salt(), "salt");
    EXPECT_EQ(gameCenter.Timestamp(), 42u);
}

} // namespace
} // namespace DIVovoziDozo::Services::Auth
