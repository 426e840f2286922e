/*
 * Pins down which objects and components a search returns, and in what order. The fixture builds a
 * small tree over two scenes plus a persistent object, with one inactive branch, and each marker
 * carries a name so results can be compared as lists of strings. Global searches, lookups by name,
 * path and tag, and searches up or down from one object all run on that same tree.
 */
#include "Recorder.h"

#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Transform.h"

using namespace Engine;
using namespace Engine::World;
using Strings = std::vector<std::string>;

namespace
{

class Marker : public Component
{
  public:
    explicit Marker(std::string n = "") : name(std::move(n)) {}
    std::string name;
};

// Lets the tests show that a search for Marker also finds derived types, while a search for
// SubMarker finds only these.
class SubMarker : public Marker
{
  public:
    using Marker::Marker;
};

// Keeps the order of the results, since the order is part of what the tests check.
Strings Names(const std::vector<Marker*>& found)
{
    Strings names;
    for (Marker* m : found)
        names.push_back(m->name);
    return names;
}

// Persistent: P. Scene A: A1 (A1a (A1a1), A1b inactive (A1b1)), A2. Scene B (additive): B1.
class FindTest : public EngineTest
{
  protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        LoadScene("A",
                  [](Scene&)
                  {
                      auto& a1 = SceneObject::Create("A1");
                      a1.AddComponent<Marker>("A1");
                      auto& a1a = SceneObject::Create("A1a", a1);
                      a1a.AddComponent<SubMarker>("A1a");
                      // A second marker on the same object shows that components of one object are
                      // listed in the order they were added.
                      a1a.AddComponent<Marker>("A1a-second");
                      SceneObject::Create("A1a1", a1a).AddComponent<Marker>("A1a1");
                      auto& a1b = SceneObject::Create("A1b", a1);
                      a1b.AddComponent<Marker>("A1b");
                      SceneObject::Create("A1b1", a1b).AddComponent<Marker>("A1b1");
                      // Only A1b is switched off; A1b1 stays active itself but is inactive in the
                      // hierarchy, so default searches skip both.
                      a1b.SetActive(false);
                      auto& a2 = SceneObject::Create("A2");
                      a2.AddComponent<Marker>("A2");
                      a2.SetTag("Player");
                  });
        LoadScene(
            "B", [](Scene&) { SceneObject::Create("B1").AddComponent<Marker>("B1"); }, LoadSceneMode::Additive);
        // Created last but expected first in the lists, because persistent objects come before
        // those of the loaded scenes.
        auto& p = SceneObject::Create("P");
        p.AddComponent<Marker>("P");
        Scenes::MarkPersistent(p);
    }
};

} // namespace

TEST_F(FindTest, GlobalFindsFollowTheFindOrder)
{
    // Within a scene the walk is depth first with parents before children, so A1a1 comes before
    // A2. Scenes follow in load order.
    EXPECT_EQ(Names(FindAll<Marker>()), (Strings{"P", "A1", "A1a", "A1a-second", "A1a1", "A2", "B1"}));
    EXPECT_EQ(Names(FindAll<Marker>(Inactive::Include)),
              (Strings{"P", "A1", "A1a", "A1a-second", "A1a1", "A1b", "A1b1", "A2", "B1"}));
    EXPECT_EQ(FindFirst<Marker>()->name, "P");
    EXPECT_EQ(FindFirst<SubMarker>()->name, "A1a");
    EXPECT_EQ(FindFirst<Recorder>(Inactive::Include), nullptr);
}

TEST_F(FindTest, PendingDestroyObjectsAreSkippedWithTheirSubtrees)
{
    // Destroy only marks the object here. Searches skip it and its child A1a1 at once, even with
    // inactive objects included, though the hierarchy changes only in the next frame.
    Destroy(*FindObject("A1a"));
    EXPECT_EQ(Names(FindAll<Marker>(Inactive::Include)), (Strings{"P", "A1", "A1b", "A1b1", "A2", "B1"}));
    EXPECT_EQ(FindObject("A1a1"), nullptr);
    // Still listed under its parent until the flush.
    EXPECT_EQ(FindObject("A1")->Transform().ChildCount(), 2);
    Step();
    EXPECT_EQ(FindObject("A1")->Transform().ChildCount(), 1);
}

TEST_F(FindTest, ObjectAndTagLookups)
{
    struct Case
    {
        const char* query;
        const char* expected; // object name or null
    };
    // A plain name matches at any depth, and a path is followed from a root. An inactive object
    // gives null either way, as A1b and the path through it show.
    const Case kByName[] = {{"A1a1", "A1a1"},         {"A1b", nullptr}, {"A1/A1a/A1a1", "A1a1"},
                            {"A1/A1b/A1b1", nullptr}, {"", nullptr},    {"Nope", nullptr}};
    for (const Case& c : kByName)
    {
        SCOPED_TRACE(c.query);
        SceneObject* found = FindObject(c.query);
        // Both sides turn null into the same text, so a missing object is reported as a failed
        // comparison and not dereferenced.
        EXPECT_EQ(found != nullptr ? found->Name() : std::string("(none)"),
                  c.expected != nullptr ? c.expected : "(none)");
    }
    EXPECT_EQ(FindByTag("Player")->Name(), "A2");
    EXPECT_EQ(FindByTag(""), nullptr);
    EXPECT_EQ(FindByTag("Unused"), nullptr);
}

TEST_F(FindTest, HierarchySearches)
{
    SceneObject& a1 = *FindObject("A1");
    EXPECT_EQ(Names(a1.GetAllInChildren<Marker>()), (Strings{"A1", "A1a", "A1a-second", "A1a1"}));
    // The false argument leaves out A1's own components, so the result starts with its children.
    EXPECT_EQ(Names(a1.GetAllInChildren<Marker>(Inactive::Include, false)),
              (Strings{"A1a", "A1a-second", "A1a1", "A1b", "A1b1"}));
    EXPECT_EQ(a1.GetInChildren<Marker>()->name, "A1");
    EXPECT_EQ(a1.GetInChildren<Marker>(Inactive::Exclude, false)->name, "A1a");

    // Reaches an inactive object, unlike FindObject, which would return null for this name.
    SceneObject& a1b1 = *a1.FindDescendant("A1b1");
    // Exclude skips the inactive object and its inactive parent, not the active grandparent.
    EXPECT_EQ(a1b1.GetInParent<Marker>()->name, "A1");
    EXPECT_EQ(a1b1.GetInParent<Marker>(Inactive::Include)->name, "A1b1");
    EXPECT_EQ(FindObject("A1a1")->GetInParent<SubMarker>()->name, "A1a");

    // The search starts below the object, so it does not find itself unless the second argument is
    // true.
    EXPECT_EQ(a1.FindDescendant("A1"), nullptr);
    EXPECT_EQ(a1.FindDescendant("A1", true), &a1);
    EXPECT_EQ(a1.FindDescendantsIgnoreCase("a1B1").size(), 1u);
    EXPECT_NE(a1.Transform().FindChildIgnoreCase("a1a"), nullptr);
    EXPECT_EQ(a1.Transform().FindChild("a1a"), nullptr);
    EXPECT_EQ(a1.Transform().FindByPath("A1a/A1a1")->Name(), "A1a1");
    // A trailing slash makes the path match nothing; it is not ignored.
    EXPECT_EQ(a1.Transform().FindByPath("A1a/"), nullptr);

    // GetComponent ignores active and enabled state, finds bases and stops at the first.
    SceneObject& a1a = *a1.FindDescendant("A1a");
    EXPECT_EQ(a1a.GetComponent<Marker>()->name, "A1a");
    // Counts the SubMarker and the plain Marker, because both are Markers.
    EXPECT_EQ(a1a.GetComponents<Marker>().size(), 2u);
    SubMarker* sub = nullptr;
    // The type to look for is taken from the pointer that is passed in.
    EXPECT_TRUE(a1a.TryGetComponent(sub));
    EXPECT_EQ(FindObject("A2")->GetComponent<SubMarker>(), nullptr);
}
