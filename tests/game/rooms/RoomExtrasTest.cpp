// The room's variants from addressable templates, the developer tap probe and the earlier many-agent tap-to-move.
#include "RoomsFixture.h"

#include "game/rooms/ClickDebugRaycaster.h"
#include "game/rooms/ClickToMoveAllAgents.h"
#include "game/rooms/RoomVariantAssetLoader.h"
#include "game/rooms/content/RoomScene.h"

#include "platform/anim/Animator.h"
#include "platform/anim/NavAgent.h"
#include "platform/anim/NavMesh.h"
#include "platform/assets/Addresses.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Templates.h"
#include "platform/render/Camera.h"

#include <cmath>
#include <numbers>

namespace QLX::Playground::Testing
{
namespace
{

using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::World::SceneObject;

// Gives levels 1 to 7 the same star count, so Stars7(2) seeds fourteen stars in total.
std::map<int32_t, int32_t> Stars7(int32_t stars)
{
    std::map<int32_t, int32_t> out;
    for (int32_t id = 1; id <= 7; ++id)
        out[id] = stars;
    return out;
}

// Length on the floor's plane: the mesh's height is not the point here.
float Flat(const Vector3& v)
{
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// Every log line written while it lives.
struct LogLines
{
    // The handler captures this, so the object must stay where it was built, and the destructor
    // has to unsubscribe before lines goes away.
    LogLines()
    {
        _sub = Engine::Core::Log::MessageReceived.Add(
            [this](const std::string& text, const std::string&, Engine::Core::LogType) { lines.push_back(text); });
    }
    ~LogLines() { Engine::Core::Log::MessageReceived.Remove(_sub); }
    // Counts lines, not occurrences: a line that holds the text twice still adds one. An expected
    // count of 1 therefore also proves the message was not logged again.
    int Count(const std::string& part) const
    {
        int n = 0;
        for (const auto& line : lines)
            n += line.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::vector<std::string> lines;

  private:
    Engine::Core::Subscription _sub;
};

class RoomVariantAssetLoaderTest : public RoomsTest
{
  protected:
    // The base fixture is set up first and torn down last. Addresses are reset on both sides, so
    // registrations from another test can't satisfy a lookup here, and these don't leak out.
    void SetUp() override
    {
        RoomsTest::SetUp();
        Engine::Assets::Addresses::ResetForTests();
        RegisterVariant("TestVariantFlower", "Env_Flower", 8);
        RegisterVariant("TestVariantPizza", "Env_Pizza", 15);
        // This template adds no component, which gives the loader an instance without a
        // RoomVariantId.
        Engine::World::Templates::Register("TestNoVariant", [](SceneObject&) {});
        Engine::Assets::Addresses::Register("rooms/flower", "TestVariantFlower");
        Engine::Assets::Addresses::Register("rooms/pizza", "TestVariantPizza");
        Engine::Assets::Addresses::Register("rooms/plain", "TestNoVariant");
    }
    void TearDown() override
    {
        Engine::Assets::Addresses::ResetForTests();
        RoomsTest::TearDown();
    }

    // Registers a template whose root covers seven consecutive levels, with one shelf for each. A
    // start of 8 gives levels 8 to 14, and 15 gives 15 to 21, so the two variants don't overlap
    // each other or the base room's 1 to 7.
    static void RegisterVariant(const std::string& name, const std::string& id, int32_t start)
    {
        Engine::World::Templates::Register(
            name,
            [id, start](SceneObject& root)
            {
                auto* variant = root.AddComponent<RoomVariantId>();
                variant->id = id;
                variant->startLevel = start;
                variant->endLevel = start + 6;
                for (int32_t i = 0; i < 7; ++i)
                    SceneObject::Create("Shelf", root).AddComponent<ShelfLevelNode>()->levelId = start + i;
            });
    }

    // The object is switched off while the component is added and filled, because enabling the
    // loader is what starts the load. Added to an active object, it would start with an empty
    // entry list. The caller gets a loader that is already running.
    RoomVariantAssetLoader* AddLoader(std::vector<RoomVariantAssetLoader::AddressableVariantEntry> entries)
    {
        SceneObject& object = SceneObject::Create("Loader");
        object.SetActive(false);
        auto* loader = object.AddComponent<RoomVariantAssetLoader>();
        loader->variants = std::move(entries);
        loader->logDebug = true;
        object.SetActive(true);
        return loader;
    }
};

TEST_F(RoomVariantAssetLoaderTest, EntriesLoadOneAtATimeUnderTheRootAndTheSwitcherRefreshesOnce)
{
    SeedStars(Stars7(2));
    BuildRoom({{"Env_Base", 1, 7}});
    ASSERT_EQ(switcher->VariantsCount(), 1);
    int refreshes = 0;
    // Subscribed after BuildRoom, so variants applied while the room was being built are not
    // counted.
    switcher->VariantApplied.Add([&refreshes](RoomVariantId*) { ++refreshes; });
    LogLines log;
    RoomVariantAssetLoader* loader = AddLoader({
        {"  ", "Env_Flower", true},             // blank address: skipped
        {"rooms/flower", "Env_Flower", true},   // loaded
        {"rooms/flower", " env_flower ", true}, // that id is there now (trimmed, any case): skipped
        {"rooms/missing", "Env_Dolci", true},   // no such address: failed
        {"rooms/pizza", "Env_Dolci", false},    // loaded, with a warning about its id, and left active
        {"rooms/plain", "Env_Notte", true},     // loaded, with a warning: no variant id at all
    });
    // The loader finds the switcher on its own.
    EXPECT_EQ(loader->roomVariantSwitcher.Get(), switcher);
    // Loading is spread over frames, so the host is stepped well past what six entries need before
    // the totals are read.
    host.Step(30);
    EXPECT_FALSE(loader->LoadRunning());
    // The three instances are the flower, the pizza and the plain one: a wrong or absent variant
    // id brings a warning but still counts as loaded. The switcher's count of three further down
    // is a different set, Env_Base, Env_Flower and Env_Pizza, since the plain instance has no id
    // to be listed by.
    EXPECT_EQ(loader->InstanceCount(), 3u);
    EXPECT_EQ(log.Count("LOAD_END | loaded=3 skipped=2 failed=1"), 1) << log.lines.size();
    EXPECT_EQ(log.Count("[ROOM_VARIANT_PAD] Instantiate failed for address 'rooms/missing'."), 1);
    // The text stops right after the template's name, without a closing quote, so it matches
    // whatever the instance's name has after that.
    EXPECT_EQ(log.Count("[ROOM_VARIANT_PAD] VariantId mismatch on 'TestVariantPizza"), 1);
    EXPECT_EQ(log.Count("has no RoomVariantId. expected='Env_Notte'."), 1);
    EXPECT_EQ(
        log.Count("[ROOM_VARIANT_PAD] Skip address='rooms/flower' expectedVariantId=' env_flower ' (already present)."),
        1);
    EXPECT_EQ(log.Count("step=DEBUG | Loaded address='rooms/flower'"), 1);
    EXPECT_EQ(log.Count("SWITCHER_REFRESH_REQUESTED"), 1);
    // The new variants sit under the switcher's root and are in its caches; the refresh applied once more and, with
    // the first room at the gate, the second room from the loaded template shows.
    EXPECT_EQ(switcher->VariantsCount(), 3);
    EXPECT_EQ(refreshes, 1);
    ASSERT_NE(switcher->CurrentVariant(), nullptr);
    EXPECT_EQ(switcher->CurrentVariant()->Id(), "Env_Flower");
    EXPECT_EQ(&switcher->CurrentVariant()->Transform().Parent()->Object(), roomObject);
    RoomVariantId* pizza = nullptr;
    ASSERT_TRUE(switcher->TryGetVariantById("Env_Pizza", pizza));
    // Applying a variant switches the others off; the active flag the entry asked for went with that.
    EXPECT_FALSE(pizza->Object().ActiveSelf());

    // Enabled again, it loads nothing more; destroyed, it takes its instances with it.
    loader->Object().SetActive(false);
    // The second enable is expected to log one skip and leave the instance count at three, rather
    // than load the list again.
    loader->Object().SetActive(true);
    host.Step(5);
    EXPECT_EQ(loader->InstanceCount(), 3u);
    EXPECT_EQ(log.Count("ON_ENABLE_SKIPPED"), 1);
    Engine::World::Destroy(loader->Object());
    // Stepping lets the destruction take effect before the children are counted. The one child
    // left is the base variant built at the start.
    host.Step(2);
    EXPECT_EQ(roomObject->Transform().ChildCount(), 1);
}

TEST_F(RoomVariantAssetLoaderTest, WithoutASwitcherTheLoadStopsAtOnce)
{
    LogLines log;
    // BuildRoom is not called here, so the loader finds no switcher, and the valid entry must not
    // be instantiated.
    RoomVariantAssetLoader* loader = AddLoader({{"rooms/flower", "Env_Flower", true}});
    host.Step(5);
    EXPECT_EQ(loader->InstanceCount(), 0u);
    EXPECT_EQ(log.Count("[ROOM_VARIANT_PAD] Missing RoomVariantSwitcher reference."), 1);
    EXPECT_EQ(log.Count("LOAD_ABORTED | RoomVariantSwitcher reference missing."), 1);
    // Inactive objects are searched too, because the entry asks for a switched-off instance, which
    // a plain search could miss.
    EXPECT_EQ(Engine::World::FindFirst<RoomVariantId>(Engine::World::Inactive::Include), nullptr);
}

TEST(RoomVariantAssetLoaderEntryTest, AnEntryIsValidWithAnAddress)
{
    using E = RoomVariantAssetLoader::AddressableVariantEntry;
    EXPECT_FALSE(E{}.IsValid());
    // An address of nothing but blanks is as invalid as an empty one, even with an id beside it.
    // The next check is the reverse: an empty id doesn't make an entry invalid.
    EXPECT_FALSE((E{" \t", "x", true}.IsValid()));
    EXPECT_TRUE((E{"rooms/flower", "", true}.IsValid()));
    EXPECT_TRUE(E{}.forceInactive);
}

// ---- the developer probe and the many-agent tap-to-move, in the game's own room ----

class RoomProbeTest : public RoomsTest
{
  protected:
    // The scene loads asynchronously, so frames are stepped before a test looks up objects or the
    // main camera in it.
    void OpenRoom()
    {
        Engine::World::Scenes::LoadAsync(RoomScene::SceneName, Engine::World::LoadSceneMode::Single);
        host.Step(30);
    }
    // Projects an object's position to the screen point a tap needs. The room must be open, as the
    // main camera is used without a null check. A fatal assertion can't be used in a function that
    // returns a value, hence the expectation followed by an early return.
    static Vector2 ScreenOf(const std::string& path)
    {
        auto* object = Engine::World::FindObject(path);
        EXPECT_NE(object, nullptr) << path;
        if (object == nullptr)
            return {};
        const Vector3 screen = Engine::Render::Camera::Main()->WorldToScreen(object->Transform().Position());
        return Vector2(screen.x, screen.y);
    }
};

TEST_F(RoomProbeTest, TheProbeReportsWhatAPressHitsOnlyWhileSwitchedOn)
{
    OpenRoom();
    SceneObject& object = SceneObject::Create("Probe");
    auto* probe = object.AddComponent<ClickDebugRaycaster>();
    EXPECT_FALSE(probe->enabledInBuild);
    const Vector2 shelf = ScreenOf("LibraryRoom/Variant_Env_Base/Shelf_1/Plaque/Face");
    host.Tap(shelf);
    host.Step(1);
    EXPECT_EQ(probe->ProbeCount(), 0);

    probe->enabledInBuild = true;
    // Created after the tap made while the probe was off, so the counts below cover the enabled
    // probe alone.
    LogLines log;
    host.Tap(shelf);
    host.Step(1);
    ASSERT_EQ(probe->ProbeCount(), 1);
    ASSERT_TRUE(probe->LastHit().has_value());
    EXPECT_EQ(log.Count("[ClickDebugRaycaster] screenPos=("), 1);
    // Normals are not logged until logNormal is set, which happens below.
    EXPECT_EQ(log.Count(" normal=("), 0);
    // A press on the open sky above the room hits nothing.
    probe->logNormal = true;
    EXPECT_FALSE(probe->Probe(Vector2(270.0f, 5000.0f)).has_value());
    EXPECT_EQ(log.Count(" miss."), 1);
    // Away from the shelves the picture filter changes nothing: both casts meet the same collider.
    const Vector2 floor = ScreenOf("LibraryRoom/Variant_Env_Base/Rug");
    const auto filtered = probe->Probe(floor);
    probe->useAlphaFilterOnLibraries = false;
    const auto plain = probe->Probe(floor);
    ASSERT_TRUE(filtered.has_value());
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(filtered->collider.Get(), plain->collider.Get());
    // Two of the three direct probes hit the floor and log a normal; the miss has none to log.
    EXPECT_EQ(log.Count(" normal=("), 2);
}

TEST_F(RoomProbeTest, AllAgentsWalkToARingRoundTheTappedPoint)
{
    OpenRoom();
    auto* mascot = Engine::World::FindFirst<Engine::Anim::NavAgent>();
    ASSERT_NE(mascot, nullptr);
    const Vector3 start = mascot->Transform().Position();
    std::vector<Engine::Anim::NavAgent*> agents;
    for (int i = 0; i < 3; ++i)
    {
        SceneObject& object = SceneObject::Create("Agent" + std::to_string(i));
        // The extra agents start where the mascot already stands.
        object.Transform().SetPosition(start);
        agents.push_back(object.AddComponent<Engine::Anim::NavAgent>());
    }
    host.Step(2);
    SceneObject& controllerObject = SceneObject::Create("AllAgents");
    auto* all = controllerObject.AddComponent<ClickToMoveAllAgents>();

    struct Case
    {
        const char* name;
        size_t agents;
        float radius;
        bool ring;
    };
    Engine::Anim::NavMeshHit centreHit;
    // The centre is snapped to the mesh first, so the cases that send agents to the point itself
    // can compare destinations with it directly.
    ASSERT_TRUE(Engine::Anim::NavMesh::SamplePosition(Vector3(0.0f, 0.0f, 2.5f), centreHit, 2.0f, -1));
    const Vector3 centre = centreHit.position;
    for (const Case& c : {Case{"three agents stand on a ring", 3, 1.5f, true},
                          Case{"one agent goes to the point itself", 1, 1.5f, false},
                          Case{"no radius sends all to the point", 3, 0.0f, false}})
    {
        SCOPED_TRACE(c.name);
        all->agents.clear();
        for (size_t i = 0; i < c.agents; ++i)
            all->agents.emplace_back(agents[i]);
        all->formationRadius = c.radius;
        all->MoveAgentsTo(centre);
        // Destinations are read straight after the call, with no frame stepped, so they must be
        // set by MoveAgentsTo itself.
        for (size_t i = 0; i < c.agents; ++i)
        {
            Vector3 want = centre;
            if (c.ring)
            {
                // The ring's point, snapped to the mesh (shelves stand on part of the ring).
                const float a = static_cast<float>(i) * 2.0f * std::numbers::pi_v<float> / 3.0f;
                // With three agents the angles are 0, 120 and 240 degrees, so the offsets in x and
                // z are about (1.5, 0), (-0.75, 1.3) and (-0.75, -1.3). The literal 3 and 1.5
                // repeat the values of the one case with ring set; another ring case would need
                // them taken from c.
                Engine::Anim::NavMeshHit snapped;
                ASSERT_TRUE(Engine::Anim::NavMesh::SamplePosition(
                    centre + Vector3(std::cos(a) * 1.5f, 0.0f, std::sin(a) * 1.5f), snapped, 2.0f, -1));
                want = snapped.position;
            }
            EXPECT_LT(Flat(agents[i]->Destination() - want), 0.05f) << i;
            if (c.ring)
            {
                // Unsnapped ring points lie about 2.6 apart (1.5 times the root of 3). The limit
                // of 1.0 leaves room for snapping while still catching agents sent to the same
                // spot.
                for (size_t j = 0; j < i; ++j)
                    EXPECT_GT(Flat(agents[i]->Destination() - agents[j]->Destination()), 1.0f) << i << " " << j;
            }
            EXPECT_FALSE(agents[i]->IsStopped());
        }
    }

    // A missing agent is passed over; a tap on the floor sends the rest through the real input.
    all->agents.clear();
    // The null entry comes first, so the controller has to get past it to reach the real agent.
    all->agents.emplace_back(nullptr);
    all->agents.emplace_back(agents[0]);
    all->formationRadius = 0.0f;
    host.Tap(ScreenOf("LibraryRoom/Variant_Env_Base/Rug"));
    host.Step(2);
    EXPECT_TRUE(agents[0]->HasPath());
    const Vector3 rug = Engine::World::FindObject("LibraryRoom/Variant_Env_Base/Rug")->Transform().Position();
    // The tolerance is wider than the 0.05 above because this target goes through a screen point
    // and back into the room instead of being passed in directly.
    EXPECT_LT(Flat(agents[0]->Destination() - rug), 0.3f);
}

} // namespace
} // namespace QLX::Playground::Testing
