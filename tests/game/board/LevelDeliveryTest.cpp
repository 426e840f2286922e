/*
 * Checks the two ways a level configuration gets to the board. The first is a push to the active
 * loaders, where the last pushed config is also kept for loaders enabled later. The second is a
 * store that parks a profile or a finished config until somebody takes it, once. Loader tests
 * record each delivery as name and seed, so a single list shows both order and repeats; store
 * tests compare values and addresses to show that copies are handed out.
 */
#include "game/board/LevelRuntimeLoader.h"
#include "game/board/RuntimeLevelConfigStore.h"

#include "game/levels/LevelGenProfile.h"
#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "tests/game/board/BoardSceneFixture.h"
#include "tests/game/board/BoardTestBooks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace QLX::Runtime;
using namespace BoardTestBooks;

namespace
{

// The seed serves as a label by which tests recognise a config. Start and goal are the same
// layout, and all per-slot vectors are as long as the slot count.
std::shared_ptr<const LevelRuntimeConfig> Config(int seed, int slots = 2)
{
    std::vector<BookMeta> books;
    for (int i = 0; i < slots; ++i)
    {
        books.push_back(Book(i));
    }
    const auto catalog = Numbered(books);
    const auto n = static_cast<size_t>(slots);
    return std::make_shared<const LevelRuntimeConfig>(LevelRuntimeConfig::Params{
        .seed = seed,
        .dimensions = BoardDimensions(1, 1, slots),
        .primaryRule = RuleId::ColorPalette,
        .secondaryRule = RuleId::None,
        .timeSeconds = 30,
        .libraryId = "LIB",
        .catalog = catalog,
        .startLayout = Identity(n),
        .goalLayout = Identity(n),
        .visuals = std::vector<BookVisualDescriptor>(n),
        .lockedBooks = std::vector<bool>(n, false),
        .blockedSlots = std::vector<bool>(n, false),
    });
}

class LoaderFixture : public BoardSceneTest
{
  protected:
    void SetUp() override
    {
        BoardSceneTest::SetUp();
        LoadScene([] {});
    }

    // A loader on a new object of its own, created disabled so a test decides when it is enabled.
    LevelRuntimeLoader& MakeLoader(const std::string& name)
    {
        auto& object = Engine::World::SceneObject::Create(name);
        object.SetActive(false);
        auto* loader = object.AddComponent<LevelRuntimeLoader>();
        // Subscribed before the loader is first enabled, so a config applied at that moment is
        // recorded too. For example, loader "a" receiving seed 1 adds "a:1".
        loader->LevelConfigured.Add([this, name](const LevelRuntimeLoader::ConfigPtr& config)
                                    { seen.push_back(name + ":" + std::to_string(config->Seed())); });
        return *loader;
    }

    // Switches the whole object, while some tests call SetEnabled on the component alone. Both
    // take the loader out of the active list and put it back.
    static void Enable(LevelRuntimeLoader& loader) { loader.Object().SetActive(true); }
    static void Disable(LevelRuntimeLoader& loader) { loader.Object().SetActive(false); }

    std::vector<std::string> seen;
};

} // namespace

TEST_F(LoaderFixture, PushReachesEnabledLoadersInEnableOrder)
{
    auto& first = MakeLoader("first");
    auto& second = MakeLoader("second");
    // Enabled in the reverse of their creation order, to show that delivery follows enabling.
    Enable(second);
    Enable(first);
    LevelRuntimeLoader::PushPreview(Config(1));
    EXPECT_EQ(seen, (std::vector<std::string>{"second:1", "first:1"}));
    EXPECT_EQ(first.CurrentConfig()->Seed(), 1);
    EXPECT_EQ(LevelRuntimeLoader::ActiveLoaders().size(), 2u);
}

TEST_F(LoaderFixture, LoaderEnabledLaterAppliesTheLastPush)
{
    LevelRuntimeLoader::PushPreview(Config(4));
    Engine::Core::Log::ScopedCapture capture;
    // A null push is reported as an error and otherwise ignored: it neither reaches a loader nor
    // replaces seed 4 as the last config.
    LevelRuntimeLoader::PushPreview(nullptr);
    EXPECT_TRUE(
        capture.Contains(Engine::Core::LogType::Error, "[LevelRuntimeLoader] Received null config in PushPreview."));
    auto& late = MakeLoader("late");
    Enable(late);
    EXPECT_EQ(seen, (std::vector<std::string>{"late:4"}));
}

TEST_F(LoaderFixture, DisabledLoaderKeepsItsConfigAndRejoinsAtTheEnd)
{
    auto& a = MakeLoader("a");
    auto& b = MakeLoader("b");
    Enable(a);
    Enable(b);
    LevelRuntimeLoader::PushPreview(Config(1));
    a.SetEnabled(false);
    // Reaches only b. The loader a keeps seed 1 until it is enabled again, when it catches up with
    // seed 2 at once.
    LevelRuntimeLoader::PushPreview(Config(2));
    EXPECT_EQ(a.CurrentConfig()->Seed(), 1);
    a.SetEnabled(true);
    EXPECT_EQ(LevelRuntimeLoader::ActiveLoaders().back(), &a);
    LevelRuntimeLoader::PushPreview(Config(3));
    // The entry "a:2" comes from enabling, not from a push. By then a stands behind b in the list,
    // so the third push reports b first.
    EXPECT_EQ(seen, (std::vector<std::string>{"a:1", "b:1", "b:2", "a:2", "b:3", "a:3"}));
}

TEST_F(LoaderFixture, LoaderEnabledDuringAPushIsReachedTwice)
{
    auto& host = MakeLoader("host");
    auto& guest = MakeLoader("guest");
    host.LevelConfigured.Add(
        [&](const LevelRuntimeLoader::ConfigPtr&)
        {
            // Only the host is active on the first call, so the guest is enabled once. Without the
            // check a later delivery to the host would enable it again.
            if (LevelRuntimeLoader::ActiveLoaders().size() == 1)
            {
                Enable(guest);
            }
        });
    Enable(host);
    LevelRuntimeLoader::PushPreview(Config(8));
    // The pushed config is stored before the loaders are visited, so the guest gets it on being
    // enabled. It also joins the list that is still being walked and is reached there a second
    // time. Handlers must therefore cope with the same config twice.
    EXPECT_EQ(seen, (std::vector<std::string>{"host:8", "guest:8", "guest:8"}));
}

TEST(RuntimeLevelConfigStore, EachItemIsHandedOutOnce)
{
    RuntimeLevelConfigStore::ResetState();
    LevelGenProfile profile;
    profile.shelves = 5;
    profile.libraryId = "LIBRARY_TIER05";
    profile.timeQuantization.x = 20;
    RuntimeLevelConfigStore::Set(&profile, 7);
    // Changed after parking: the item handed out still has 5 shelves, so the store made its copy
    // inside Set.
    profile.shelves = 9;

    std::shared_ptr<LevelGenProfile> out;
    int32_t seed = -1;
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsume(out, seed));
    EXPECT_EQ(seed, 7);
    ASSERT_NE(out, nullptr);
    EXPECT_NE(out.get(), &profile);
    EXPECT_EQ(out->shelves, 5);
    EXPECT_EQ(out->libraryId, "LIBRARY_TIER05");
    EXPECT_EQ(out->timeQuantization.x, 20);
    // The first call emptied the store. A failed call also overwrites its outputs, with null and
    // 0, so no values from the earlier success linger.
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsume(out, seed));
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(seed, 0);

    // The casts choose between the overloads, as a bare nullptr would fit more than one. A null
    // item parks nothing, and the seed 3 passed with it is not kept either.
    RuntimeLevelConfigStore::Set(static_cast<const LevelGenProfile*>(nullptr), 3);
    RuntimeLevelConfigStore::Set(static_cast<const LevelRuntimeConfig*>(nullptr));
    std::shared_ptr<LevelRuntimeConfig> config;
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsumeRuntime(config));
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsume(out, seed));
}

TEST(RuntimeLevelConfigStore, ParkingAProfileDropsAParkedConfigButNotTheReverse)
{
    struct Case
    {
        const char* name;
        bool configFirst;
        bool expectConfig;
    };
    // Parking a profile removes a waiting config, while parking a config leaves the profile alone.
    // The profile with seed 3 can thus be taken in both orders, the config only if it came second.
    for (const Case& c : {Case{"config then profile", true, false}, Case{"profile then config", false, true}})
    {
        SCOPED_TRACE(c.name);
        RuntimeLevelConfigStore::ResetState();
        LevelGenProfile profile;
        const auto parked = Config(11);
        if (c.configFirst)
        {
            RuntimeLevelConfigStore::Set(parked);
            RuntimeLevelConfigStore::Set(&profile, 3);
        }
        else
        {
            RuntimeLevelConfigStore::Set(&profile, 3);
            RuntimeLevelConfigStore::Set(parked);
        }
        std::shared_ptr<LevelRuntimeConfig> config;
        EXPECT_EQ(RuntimeLevelConfigStore::TryConsumeRuntime(config), c.expectConfig);
        std::shared_ptr<LevelGenProfile> out;
        int32_t seed = 0;
        EXPECT_TRUE(RuntimeLevelConfigStore::TryConsume(out, seed));
        EXPECT_EQ(seed, 3);
    }
}

TEST(RuntimeLevelConfigStore, HandedOutConfigIsIndependentOfTheParkedOne)
{
    RuntimeLevelConfigStore::ResetState();
    const auto original = Config(5, 3);
    RuntimeLevelConfigStore::Set(original);
    std::shared_ptr<LevelRuntimeConfig> out;
    ASSERT_TRUE(RuntimeLevelConfigStore::TryConsumeRuntime(out));
    EXPECT_NE(out.get(), original.get());
    EXPECT_EQ(out->Seed(), 5);
    EXPECT_EQ(out->StartLayout(), original->StartLayout());
    // Equal contents at different addresses show that the layout itself was copied, so a change to
    // the received config cannot reach the original, which the test still holds.
    EXPECT_NE(out->StartLayout().data(), original->StartLayout().data());
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsumeRuntime(out));
}
