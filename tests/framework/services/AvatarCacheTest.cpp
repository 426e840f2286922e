/*
 * Checks how a player identity becomes an avatar sprite and how a UI binding shows it. The fixture
 * puts a fake web transport with prepared answers behind WebRequest, so downloads can be counted,
 * held back or made to fail. The cache tests call AvatarCache directly; the binding tests change
 * the player through ScriptedAuth and step the world while the image loads. Timing matters there:
 * an image is checked some frames after sign-in, whereas the placeholder must be back as soon as
 * sign-out has finished. The prepared pictures differ in size, so a texture's width tells where it
 * came from.
 */
#include "ServicesTestWorld.h"

#include "framework/services/auth/AuthSignedInEvent.h"
#include "framework/services/auth/AuthSignedOutEvent.h"
#include "framework/services/auth/AvatarCache.h"
#include "framework/services/auth/AvatarPlaceholder.h"
#include "framework/services/auth/IAuthService.h"
#include "framework/services/auth/UserAvatarBinding.h"
#include "platform/assets/Resources.h"
#include "platform/engine/CancellationTokenSource.h"
#include "platform/engine/SceneObject.h"
#include "platform/io/StandInWebTransport.h"
#include "platform/io/WebRequest.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextureImage.h"

namespace DIVovoziDozo::Services::Auth
{
namespace
{

using Services::Testing::ServicesTestWorld;
using TexturePtr = AvatarCache::TexturePtr;

// Encodes a square of one colour as PNG, so the transport can answer with real image bytes. The
// cast to size_t comes before the multiplication, which keeps the pixel count out of int
// arithmetic.
std::vector<std::uint8_t> PngOf(int size, Engine::Math::Color32 colour)
{
    std::vector<Engine::Math::Color32> pixels(static_cast<size_t>(size) * size, colour);
    return Engine::Render::Texture::FromPixels(size, size, pixels)->EncodePng();
}

// Builds an immutable identity with a fixed display name. The defaults describe a signed-in player
// who brings no texture, so a case passes the last two arguments just where it differs from that.
PlayerIdentityPtr Identity(AuthProvider provider, std::string userId, std::string url, bool authenticated = true,
                           TexturePtr texture = nullptr)
{
    return std::make_shared<const PlayerIdentity>(std::move(userId), "Player", std::move(url), provider, authenticated,
                                                  std::move(texture));
}

// A sign-in service whose current identity the test sets.
class ScriptedAuth : public IAuthService
{
  public:
    // Must be set before SignInAsync, which reads the provider through this pointer and publishes
    // the identity as it stands.
    PlayerIdentityPtr current;
    PlayerIdentityPtr Current() const override { return current; }
    bool IsAvailable() override { return true; }
    Engine::World::Task<PlayerIdentityPtr> SignInAsync(Engine::World::CancellationToken) override
    {
        // The event is what the binding reacts to. It goes out before the task is returned, and
        // that task is already complete.
        EventBus::Publish(AuthSignedInEvent(current->Provider(), current));
        return Engine::World::Task<PlayerIdentityPtr>::FromResult(current);
    }
    Engine::World::Task<> SignOutAsync(Engine::World::CancellationToken) override
    {
        // Cleared before publishing, so a subscriber that asks the service for its identity while
        // handling the event finds nobody signed in.
        current = nullptr;
        // The provider is fixed, which fits the identities these tests give this service: they are
        // all Google Play Games ones.
        EventBus::Publish(AuthSignedOutEvent(AuthProvider::GooglePlayGames));
        return Engine::World::Task<>::CompletedTask();
    }
};

// The fixture keeps its own pointer to the transport it installs, so a test can hang, release and
// count requests while the cache is using it. Installing it in SetUp puts it in place before a
// test body asks for an avatar.
class AvatarCacheTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        transport = std::make_shared<Engine::IO::StandInWebTransport>();
        Engine::IO::WebRequest::SetTransport(transport);
        transport->Respond("https://avatars.example/ada.png", 200, PngOf(4, {200, 10, 10, 255}));
        // Registered in the same capital letters as the identity that asks for it, so the case
        // turns on whether the cache accepts an upper-case scheme.
        transport->Respond("HTTPS://AVATARS.EXAMPLE/BIG.PNG", 200, PngOf(8, {10, 200, 10, 255}));
        transport->Respond("http://avatars.example/plain.png", 200, PngOf(2, {10, 10, 200, 255}));
        // Two ways to fail: an error status, and a good status whose body cannot be decoded as an
        // image. Both must end in the placeholder.
        transport->Respond("https://avatars.example/missing.png", 404, std::string("not found"));
        transport->Respond("https://avatars.example/garbage.png", 200, std::string("not an image"));
        // Passed to the cache as the fallback and compared with what comes back when there is no
        // image.
        placeholder = Engine::Assets::Resources::Load<Engine::UI::Sprite>(AvatarPlaceholder::SpritePath);
    }

    // Counts from SetUp onwards, not per call. A test that needs the share of one step takes the
    // difference from an earlier reading.
    size_t Requests() const { return transport->RequestedUrls().size(); }

    // Declared first, so it is built before the other members and destroyed after them.
    ServicesTestWorld world;
    std::shared_ptr<Engine::IO::StandInWebTransport> transport;
    AvatarCache::SpriteRef placeholder;
};

// Covers the sources of an avatar and which one wins: a texture that came with the identity beats
// the address, and so does a loader's image, while the placeholder is left when nothing gives a
// picture. Each identity is asked for twice, so one request means the second call was answered
// from the cache, and two mean a failure was not remembered.
TEST_F(AvatarCacheTest, IdentitiesTurnIntoAvatarsWithAsFewDownloadsAsPossible)
{
    ASSERT_TRUE(placeholder);
    // The pixel vector has to hold width times height entries: 9 for 3 by 3 here, 25 for the 5 by
    // 5 texture below.
    auto ownTexture = Engine::Render::Texture::FromPixels(3, 3, std::vector<Engine::Math::Color32>(9, {1, 2, 3, 255}));
    auto loaderTexture =
        Engine::Render::Texture::FromPixels(5, 5, std::vector<Engine::Math::Color32>(25, {4, 5, 6, 255}));
    int loaderCalls = 0;
    // Registered for Game Center alone, so the Google Play Games identities do not reach it, and
    // the count at the end depends on that. The lambda captures locals by reference and must not
    // run after this test has returned.
    AvatarCache::RegisterAvatarLoader(AuthProvider::GameCenter,
                                      [&](PlayerIdentityPtr identity, Engine::World::CancellationToken)
                                      {
                                          ++loaderCalls;
                                          return Engine::World::Task<TexturePtr>::FromResult(
                                              identity->UserId() == "gc-with-image" ? loaderTexture : nullptr);
                                      });
    struct Case
    {
        const char* name;
        PlayerIdentityPtr identity;
        // Width of the avatar's texture; 0 for the placeholder.
        int width;
        size_t requestsAfterTwoCalls;
    };
    // The user ids differ because a cached sprite is found by provider and user id; a repeated id
    // would be answered from an earlier case and its request count would be too low. Addresses may
    // repeat: gc-without downloads ada.png once more although g-ada has already fetched it.
    const std::vector<Case> cases = {
        {"no identity", nullptr, 0, 0},
        {"guest: no texture, no address, no loader", Identity(AuthProvider::Guest, std::string(32, 'a'), ""), 0, 0},
        {"signed out identity",
         Identity(AuthProvider::GooglePlayGames, "g-out", "https://avatars.example/ada.png", false), 0, 0},
        {"texture that came with the identity",
         Identity(AuthProvider::GooglePlayGames, "g-own", "https://avatars.example/ada.png", true, ownTexture), 3, 0},
        {"https address: one download, then the cache",
         Identity(AuthProvider::GooglePlayGames, "g-ada", "https://avatars.example/ada.png"), 4, 1},
        {"scheme in capital letters",
         Identity(AuthProvider::GooglePlayGames, "g-big", "HTTPS://AVATARS.EXAMPLE/BIG.PNG"), 8, 1},
        {"plain http", Identity(AuthProvider::GooglePlayGames, "g-plain", "http://avatars.example/plain.png"), 2, 1},
        {"a local file is never read", Identity(AuthProvider::GooglePlayGames, "g-file", "file:///etc/hostname"), 0, 0},
        {"an address that only looks like http",
         Identity(AuthProvider::GooglePlayGames, "g-odd", "httpx:/etc/hostname"), 0, 0},
        {"failed download: nothing cached, tried again",
         Identity(AuthProvider::GooglePlayGames, "g-404", "https://avatars.example/missing.png"), 0, 2},
        {"bytes that are no image",
         Identity(AuthProvider::GooglePlayGames, "g-bad", "https://avatars.example/garbage.png"), 0, 2},
        {"loader's image wins over the address",
         Identity(AuthProvider::GameCenter, "gc-with-image", "https://avatars.example/ada.png"), 5, 0},
        {"loader giving none falls through to the address",
         Identity(AuthProvider::GameCenter, "gc-without", "https://avatars.example/ada.png"), 4, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = Requests();
        for (int call = 0; call < 2; ++call)
        {
            const AvatarCache::SpriteRef sprite =
                world.Await(AvatarCache::GetAvatarSpriteAsync(c.identity, placeholder, {}));
            ASSERT_TRUE(sprite);
            // The fallback must be the very sprite that was passed in. The checks further down
            // describe sprites made from an image, so they are skipped.
            if (c.width == 0)
            {
                EXPECT_EQ(sprite, placeholder);
                continue;
            }
            ASSERT_NE(sprite->Texture(), nullptr);
            EXPECT_EQ(sprite->Texture()->Width(), c.width);
            // A sprite made from an image covers the full width of its texture and turns about its
            // middle: for ada.png the rect is 4 wide and the pivot is 0.5, 0.5.
            EXPECT_EQ(sprite->Pivot(), Engine::Math::Vector2(0.5f, 0.5f));
            EXPECT_EQ(sprite->Rect().width, static_cast<float>(c.width));
        }
        EXPECT_EQ(Requests() - before, c.requestsAfterTwoCalls);
    }
    // Two Game Center identities asked for twice make four calls, yet the loader runs twice. This
    // holds for gc-without as well: its loader gave nothing, but the image downloaded from the
    // address was cached.
    EXPECT_EQ(loaderCalls, 2) << "a loader is asked once per identity; the second call reads the cache";
}

// A key is the provider's name, a colon and the user id, as in Guest:0123. A downloaded texture is
// named "avatar:" plus its address, so the name shows where the picture came from.
TEST_F(AvatarCacheTest, CacheKeysAreProviderAndUserAndDownloadsAreNamedByAddress)
{
    EXPECT_EQ(AvatarCache::BuildKey(*Identity(AuthProvider::Guest, "0123", "")), "Guest:0123");
    EXPECT_EQ(AvatarCache::BuildKey(*Identity(AuthProvider::GooglePlayGames, "g-1", "")), "GooglePlayGames:g-1");
    const TexturePtr texture = world.Await(AvatarCache::DownloadImageAsync("https://avatars.example/ada.png", {}));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->Name(), "avatar:https://avatars.example/ada.png");
    // The same user id under two providers is two players.
    const auto gpg = world.Await(AvatarCache::GetAvatarSpriteAsync(
        Identity(AuthProvider::GooglePlayGames, "same", "https://avatars.example/ada.png"), placeholder, {}));
    // The keys are GooglePlayGames:same and GameCenter:same. If the user id alone were the key,
    // this call would return the first sprite.
    const auto gc = world.Await(AvatarCache::GetAvatarSpriteAsync(
        Identity(AuthProvider::GameCenter, "same", "http://avatars.example/plain.png"), placeholder, {}));
    EXPECT_NE(gpg, gc);
}

// The hung request is still open after three steps, so it is the cancellation that ends the task.
// The result is then a null texture, the value a caller has to check for.
TEST_F(AvatarCacheTest, ACancelledDownloadGivesNoImage)
{
    transport->Hang("https://avatars.example/ada.png");
    Engine::World::CancellationTokenSource source;
    const auto task = AvatarCache::DownloadImageAsync("https://avatars.example/ada.png", source.Token());
    world.Step(3);
    EXPECT_FALSE(task.IsCompleted());
    source.Cancel();
    EXPECT_EQ(world.Await(task), nullptr);
}

// Plain pointers to the scene object and its components. The struct owns none of them, so it must
// not be used once the scene objects are gone.
struct BindingScene
{
    Engine::World::SceneObject* object = nullptr;
    Engine::UI::Image* image = nullptr;
    Engine::UI::TextureImage* raw = nullptr;
    UserAvatarBinding* binding = nullptr;
};

// Builds a binding with two targets: an Image on its own object, which the binding has to find by
// itself, and a TextureImage on a second object, which is assigned here.
BindingScene MakeBinding(const AvatarCache::SpriteRef& placeholder)
{
    BindingScene scene;
    scene.object = &Engine::World::SceneObject::Create("Avatar");
    // Kept inactive while the components and fields are set, so the binding does not start before
    // it has its placeholder and raw target. Activating the object at the end starts it fully
    // configured.
    scene.object->SetActive(false);
    scene.image = scene.object->AddComponent<Engine::UI::Image>();
    auto& rawObject = Engine::World::SceneObject::Create("AvatarRaw");
    scene.raw = rawObject.AddComponent<Engine::UI::TextureImage>();
    scene.binding = scene.object->AddComponent<UserAvatarBinding>();
    scene.binding->_placeholderSprite = placeholder;
    scene.binding->_rawImageTarget = scene.raw;
    scene.object->SetActive(true);
    return scene;
}

TEST_F(AvatarCacheTest, TheBindingFollowsSignInAndSignOut)
{
    auto auth = std::make_shared<ScriptedAuth>();
    ServicesLocator::Register<IAuthService>(auth);
    BindingScene scene = MakeBinding(placeholder);
    EXPECT_EQ(scene.binding->_imageTarget.Get(), scene.image) << "the image on the same object is found";
    EXPECT_EQ(scene.image->GetSprite(), placeholder.Get()) << "nobody signed in";
    EXPECT_EQ(scene.raw->Texture(), placeholder->Texture());

    auth->current = Identity(AuthProvider::GooglePlayGames, "g-ada", "https://avatars.example/ada.png");
    world.Await(auth->SignInAsync({}));
    // The image is not there as soon as sign-in returns; these frames let the download finish and
    // the binding apply it.
    world.Step(5);
    ASSERT_NE(scene.image->GetSprite(), nullptr);
    EXPECT_NE(scene.image->GetSprite(), placeholder.Get());
    EXPECT_EQ(scene.image->GetSprite()->Texture()->Width(), 4);
    // Both targets must show one and the same texture, the Image through its sprite and the
    // TextureImage directly.
    EXPECT_EQ(scene.raw->Texture(), scene.image->GetSprite()->Texture());

    world.Await(auth->SignOutAsync({}));
    EXPECT_EQ(scene.image->GetSprite(), placeholder.Get()) << "switched at once, without a frame";

    // A new identity object with the same provider and user id has the same cache key. The image
    // is therefore found without a download, and the total stays at one request.
    auth->current = Identity(AuthProvider::GooglePlayGames, "g-ada", "https://avatars.example/ada.png");
    world.Await(auth->SignInAsync({}));
    world.Step(2);
    EXPECT_EQ(scene.image->GetSprite()->Texture()->Width(), 4);
    EXPECT_EQ(Requests(), 1u) << "signing in again reads the cache";
}

// The player is signed in before the binding exists, so the download starts on activation without
// an event. The binding is disabled before Release lets the answer through, and five frames give
// it time to arrive. Both targets must still be empty, so a load that was already running may not
// write to them after disabling.
TEST_F(AvatarCacheTest, ABindingDisabledDuringItsDownloadNeverAppliesTheLateImage)
{
    auto auth = std::make_shared<ScriptedAuth>();
    auth->current = Identity(AuthProvider::GooglePlayGames, "g-ada", "https://avatars.example/ada.png");
    ServicesLocator::Register<IAuthService>(auth);
    transport->Hang("https://avatars.example/ada.png");
    BindingScene scene = MakeBinding(placeholder);
    world.Step(3);
    // Null and not the placeholder: with a player signed in, the binding leaves its targets
    // untouched until the load has ended.
    EXPECT_EQ(scene.image->GetSprite(), nullptr) << "nothing applied while the download runs";
    scene.binding->SetEnabled(false);
    transport->Release("https://avatars.example/ada.png");
    world.Step(5);
    EXPECT_EQ(scene.image->GetSprite(), nullptr);
    EXPECT_EQ(scene.raw->Texture(), nullptr);
}

// Samples a few points of the shipped picture instead of comparing whole images: a clear corner, a
// bright spot a seventh of the size away from the centre and a darker one on the centre row. The
// sprite loaded in SetUp must use this same texture.
TEST_F(AvatarCacheTest, ThePlaceholderIsAGeneratedBadgeShippedByName)
{
    auto texture = Engine::Assets::Resources::Load<Engine::Render::Texture>(AvatarPlaceholder::TexturePath);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), AvatarPlaceholder::Size);
    EXPECT_EQ(texture->Height(), AvatarPlaceholder::Size);
    const int mid = AvatarPlaceholder::Size / 2;
    EXPECT_EQ(texture->Pixel(0, 0).a, 0.0f) << "transparent outside the disc";
    EXPECT_GT(texture->Pixel(mid, mid + AvatarPlaceholder::Size / 7).r, 0.9f) << "a light head";
    EXPECT_LT(texture->Pixel(mid / 4 + 8, mid).r, 0.6f) << "on a dark disc";
    EXPECT_EQ(placeholder->Texture(), texture.Get());
}

} // namespace
} // namespace DIVovoziDozo::Services::Auth
