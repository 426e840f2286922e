/*
 * Checks what Instantiate copies, how it rewires references and when the clone gets its callbacks.
 * References to objects within the copied tree must point at their copies, while those to objects
 * outside it stay as they are. Linker and Slot describe their members through field lists, which
 * lets the tests cover single references, lists and nested records. Recorder traces show the order
 * of callbacks, and templates serve as originals that live outside the scenes.
 */
#include "Recorder.h"

#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Templates.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::World;
using Math::Quaternion;
using Math::Vector3;

namespace
{

// Has a field list of its own so that a reference inside a nested record is remapped too, not just
// those directly on the component.
struct Slot
{
    Ref<SceneObject> occupant;
    int32_t index = 0;

    static const Core::FieldList& Fields()
    {
        static const Core::FieldList list =
            Core::FieldList::Of<Slot>().Add("occupant", &Slot::occupant).Add("index", &Slot::index);
        return list;
    }
};

class Linker : public Component
{
  public:
    Ref<SceneObject> inside;
    Ref<SceneObject> outside;
    Ref<Linker> peer;
    std::vector<Ref<SceneObject>> list;
    Slot slot;
    int32_t authored = 0;
    int32_t runtime = 0;
    // Left out of the field list, so it counts only the OnCreate calls of its own instance.
    int created = 0;

    static const Core::FieldList& Fields()
    {
        // The list is built once, on first use. runtime is the one field added with the Named
        // flag, and a clone does not take it over: it starts at its default.
        static const Core::FieldList list = Core::FieldList::Of<Linker>()
                                                .Add("inside", &Linker::inside)
                                                .Add("outside", &Linker::outside)
                                                .Add("peer", &Linker::peer)
                                                .Add("list", &Linker::list)
                                                .Add("slot", &Linker::slot)
                                                .Add("authored", &Linker::authored)
                                                .Add("runtime", &Linker::runtime, Core::FieldFlags::Named);
        return list;
    }

  protected:
    void OnCreate() override { ++created; }
};

class InstantiateTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        Trace().clear();
        // The objects the tests create need an active scene to live in.
        LoadScene("Main", [](Scene&) {});
    }
};

} // namespace

TEST_F(InstantiateTest, CloneRemapsReferencesInsideAndKeepsThoseOutside)
{
    auto& outsider = SceneObject::Create("Outsider");
    auto& root = SceneObject::Create("Root");
    auto& child = SceneObject::Create("Child", root);
    auto* a = root.AddComponent<Linker>();
    auto* b = child.AddComponent<Linker>();
    a->inside = &child;
    a->outside = &outsider;
    a->peer = b;
    // Mixes an inside, an outside and an empty reference, so each element has to be handled on its
    // own and the empty one must stay empty.
    a->list = {&child, &outsider, nullptr};
    a->slot.occupant = &root;
    a->slot.index = 7;
    a->authored = 5;
    a->runtime = 9;
    // Together with a->peer this makes a cycle. Each clone must point at the other clone,
    // whichever of the two is copied first.
    b->peer = a;

    SceneObject& clone = Instantiate(root);
    auto* ca = clone.GetComponent<Linker>();
    SceneObject* cloneChild = &clone.Transform().GetChild(0).Object();
    auto* cb = cloneChild->GetComponent<Linker>();
    ASSERT_NE(ca, nullptr);
    ASSERT_NE(cb, nullptr);
    // Only the root's name gets the suffix; the child keeps its own.
    EXPECT_EQ(clone.Name(), "Root(Clone)");
    EXPECT_EQ(cloneChild->Name(), "Child");

    struct Case
    {
        const char* name;
        const void* actual;
        const void* expected;
    };
    // Pointers are held as void so that SceneObject and Linker rows fit one table. Both sides of a
    // row have the same type, so equal addresses mean the same object.
    const Case kCases[] = {
        {"inside", ca->inside.Get(), cloneChild},
        {"outside", ca->outside.Get(), &outsider},
        {"peer", ca->peer.Get(), cb},
        {"peer back", cb->peer.Get(), ca},
        {"list inside", ca->list[0].Get(), cloneChild},
        {"list outside", ca->list[1].Get(), &outsider},
        {"list none", ca->list[2].Get(), nullptr},
        {"record", ca->slot.occupant.Get(), &clone},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, c.expected);
    }
    EXPECT_EQ(ca->slot.index, 7);
    EXPECT_EQ(ca->authored, 5);
    // The original holds 9, so 0 shows the value was left behind, while authored and the slot's
    // index came across.
    EXPECT_EQ(ca->runtime, 0);
    // The original is untouched.
    EXPECT_EQ(a->inside.Get(), &child);
    EXPECT_EQ(ca->created, 1);
}

TEST_F(InstantiateTest, CloneCopiesFlagsAndRunsCallbacksOnlyWhenActive)
{
    struct Case
    {
        const char* name;
        bool originalActive;
        bool parentActive;
        bool componentEnabled;
        std::vector<std::string> expected;
    };
    const Case kCases[] = {
        {"active", true, true, true, {"r.Create", "r.Enable"}},
        {"disabled component", true, true, false, {"r.Create"}},
        {"inactive original", false, true, true, {}},
        {"inactive parent", true, false, true, {}},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        auto& original = SceneObject::Create("Original");
        // Kept inactive while the recorder is added, so its enabled flag is set before the object
        // first becomes active.
        original.SetActive(false);
        AddRecorder(original, "r").SetEnabled(c.componentEnabled);
        original.SetActive(c.originalActive);
        auto& parent = SceneObject::Create("Parent");
        parent.SetActive(c.parentActive);
        // Drops whatever the original recorded when it was activated, so the comparison sees only
        // the clone's callbacks.
        Trace().clear();
        SceneObject& clone = Instantiate(original, &parent.Transform());
        EXPECT_EQ(Trace(), c.expected);
        // The clone keeps the original's own flag even under an inactive parent. There it reads
        // active, but gets no callbacks because the hierarchy is inactive.
        EXPECT_EQ(clone.ActiveSelf(), c.originalActive);
        EXPECT_EQ(clone.GetComponent<Recorder>()->Enabled(), c.componentEnabled);
        EXPECT_EQ(clone.GetComponent<Recorder>()->label, "r");
        // Takes the clone with it as a child, so the next row starts without leftovers.
        DestroyNow(parent);
        DestroyNow(original);
    }
}

TEST_F(InstantiateTest, TemplatesAreBuiltOnceOutsideEveryScene)
{
    int builds = 0;
    Templates::Register("Book",
                        [&builds](SceneObject& root)
                        {
                            ++builds;
                            AddRecorder(root, "book");
                            SceneObject::Create("Cover", root).Transform().SetLocalPosition({0, 1, 0});
                        });
    Template* book = Templates::Get("Book");
    ASSERT_NE(book, nullptr);
    // The same pointer and a count of 1 show that later calls reuse the built template.
    EXPECT_EQ(Templates::Get("Book"), book);
    EXPECT_EQ(builds, 1);
    EXPECT_FALSE(book->Root().Scene().IsValid());
    EXPECT_FALSE(book->Root().ActiveInHierarchy());
    EXPECT_TRUE(book->Root().IsTemplate());
    // Including inactive objects still does not turn up the template's recorder, because the
    // template belongs to no scene.
    EXPECT_EQ(FindFirst<Recorder>(Inactive::Include), nullptr);
    EXPECT_TRUE(Trace().empty());

    SceneObject& copy = Instantiate(*book, {2, 0, 0}, Quaternion::Euler(0, 90, 0));
    EXPECT_EQ(copy.Scene(), Scenes::Active());
    EXPECT_EQ(Trace(), (std::vector<std::string>{"book.Create", "book.Enable"}));
    EXPECT_EQ(copy.Transform().Position(), Vector3(2, 0, 0));
    // The cover sits at (0, 1, 0), on the axis of the 90 degree turn, so the rotation does not
    // move it: (2, 0, 0) plus (0, 1, 0) gives (2, 1, 0). The tolerance absorbs rounding in the
    // rotation.
    Vector3 cover = copy.Transform().GetChild(0).Position();
    EXPECT_NEAR(cover.x, 2.0f, 1e-5f);
    EXPECT_NEAR(cover.y, 1.0f, 1e-5f);
    EXPECT_EQ(FindFirst<Recorder>(), copy.GetComponent<Recorder>());
    EXPECT_EQ(Templates::Get("Missing"), nullptr);
}

TEST_F(InstantiateTest, ParentingKeepsLocalOrWorldPose)
{
    auto& original = SceneObject::Create("Original");
    original.Transform().SetLocalPosition({1, 2, 3});
    auto& parent = SceneObject::Create("Parent");
    parent.Transform().SetPosition({10, 0, 0});

    struct Case
    {
        const char* name;
        bool keepWorld;
        Vector3 world;
    };
    // The parent is at x = 10. Keeping the local pose gives 10 + 1 = 11, while keeping the world
    // pose leaves x at 1, which makes the clone's local x -9.
    const Case kCases[] = {{"local pose", false, {11, 2, 3}}, {"world pose", true, {1, 2, 3}}};
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SceneObject& clone = Instantiate(original, &parent.Transform(), c.keepWorld);
        EXPECT_EQ(clone.Transform().Position(), c.world);
        EXPECT_EQ(clone.Transform().Parent(), &parent.Transform());
    }
}

TEST_F(InstantiateTest, ComponentFormReturnsTheClonesCounterpart)
{
    auto& root = SceneObject::Create("Root");
    auto* linker = root.AddComponent<Linker>();
    linker->authored = 3;
    // Clones the whole object, not just the component, and returns the copy's matching component;
    // the suffixed name below belongs to the new object.
    Linker& copy = Instantiate(*linker);
    EXPECT_NE(&copy, linker);
    EXPECT_EQ(copy.authored, 3);
    EXPECT_EQ(copy.Object().Name(), "Root(Clone)");
}
