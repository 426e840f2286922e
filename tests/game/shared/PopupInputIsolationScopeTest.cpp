/*
 * Checks a component that switches off raycasters outside a popup while the popup is open.
 * Initialize takes a lock on the raycasters it finds, except the allowed one and those on or under
 * the scope's own object; Release gives the locks back. Lock counts and the enabled state before
 * the first lock are kept in static records shared by all scopes, so nested popups can close in
 * either order. A raycaster returns to its recorded state only when its last lock goes. The
 * records are reset around each test.
 */
#include "game/shared/PopupInputIsolationScope.h"

#include "platform/app/TestHost.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRaycaster.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground::UI
{
namespace
{

using Engine::UI::UiRaycaster;
using Engine::World::SceneObject;

// Raycaster a starts enabled and b disabled. The pair tells a true restore from one that simply
// switches everything on.
class PopupInputIsolationScopeTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        PopupInputIsolationScope::ResetForTests();
        Engine::World::Scenes::Register("IsolationScene", [](Engine::World::Scene&) {});
        host.Start("IsolationScene");
        host.Step();
        a = MakeCanvas("A", true);
        b = MakeCanvas("B", false);
    }
    void TearDown() override { PopupInputIsolationScope::ResetForTests(); }

    // Each raycaster gets a canvas of its own. With a parent it lands in that object's tree, which
    // is how a raycaster inside a popup is made.
    static UiRaycaster* MakeCanvas(const std::string& name, bool enabled, SceneObject* parent = nullptr)
    {
        SceneObject& object = SceneObject::Create(name);
        if (parent != nullptr)
            object.Transform().SetParent(&parent->Transform(), false);
        object.AddComponent<Engine::UI::Canvas>();
        auto* raycaster = object.AddComponent<UiRaycaster>();
        raycaster->SetEnabled(enabled);
        return raycaster;
    }
    // A popup object with its own canvas raycaster and the scope on it.
    struct Popup
    {
        PopupInputIsolationScope* scope = nullptr;
        UiRaycaster* own = nullptr;
    };
    static Popup MakePopup(const std::string& name)
    {
        Popup popup;
        popup.own = MakeCanvas(name, true);
        popup.scope = popup.own->Object().AddComponent<PopupInputIsolationScope>();
        return popup;
    }
    // No record is read as zero, so an untouched raycaster and one whose locks are all released
    // look the same here.
    static int Count(const UiRaycaster* raycaster)
    {
        const auto state = PopupInputIsolationScope::StateOf(*raycaster);
        return state ? state->LockCount : 0;
    }

    Engine::App::TestHost host;
    UiRaycaster* a = nullptr;
    UiRaycaster* b = nullptr;
};

TEST_F(PopupInputIsolationScopeTest, OneScopeLocksEverythingButThePopupAndGivesBackTheOldStates)
{
    Popup popup = MakePopup("Popup");
    popup.scope->Initialize(popup.own);
    EXPECT_TRUE(popup.scope->IsActive());
    EXPECT_FALSE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(popup.own->Enabled());
    EXPECT_EQ(Count(a), 1);
    // A raycaster that was already off is counted too, so that its original state is on record for
    // the release.
    EXPECT_EQ(Count(b), 1);
    EXPECT_EQ(Count(popup.own), 0);
    // Stops the test if there is no record, before the next line reads through the optional.
    ASSERT_TRUE(PopupInputIsolationScope::StateOf(*a).has_value());
    EXPECT_TRUE(PopupInputIsolationScope::StateOf(*a)->OriginalEnabled);
    EXPECT_FALSE(PopupInputIsolationScope::StateOf(*b)->OriginalEnabled);

    popup.scope->Release();
    EXPECT_FALSE(popup.scope->IsActive());
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled()) << "it was off before the popup";
    // The records themselves are gone, not just down to a count of zero.
    EXPECT_EQ(PopupInputIsolationScope::LockedCount(), 0u);
}

// Popup over popup, released in either order: the raycaster locked by both comes back only with the last scope,
// in the state it had before the first.
class NestedScopes : public PopupInputIsolationScopeTest, public testing::WithParamInterface<bool>
{
};

TEST_P(NestedScopes, TheLastReleaseRestoresTheStateBeforeTheFirstLock)
{
    const bool outerFirst = GetParam();
    Popup outer = MakePopup("Outer");
    outer.scope->Initialize(outer.own);
    Popup inner = MakePopup("Inner");
    inner.scope->Initialize(inner.own);

    EXPECT_FALSE(a->Enabled());
    EXPECT_EQ(Count(a), 2);
    EXPECT_EQ(Count(b), 2);
    EXPECT_FALSE(outer.own->Enabled()) << "the inner popup isolates itself from the outer one";
    // Only the inner scope locks this one, as the outer scope exempts its own object. The inner
    // raycaster has no lock at all: it was made after the outer scope took its locks.
    EXPECT_EQ(Count(outer.own), 1);
    EXPECT_TRUE(inner.own->Enabled());

    Popup& first = outerFirst ? outer : inner;
    Popup& second = outerFirst ? inner : outer;
    // One lock is left on a and b, so their counts go from 2 to 1 and both stay off whichever
    // scope goes first. The outer popup's own raycaster depends on the order, so it is checked
    // only after both releases.
    first.scope->Release();
    EXPECT_FALSE(a->Enabled());
    EXPECT_EQ(Count(a), 1);
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(Count(b), 1);

    second.scope->Release();
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(b->Enabled());
    EXPECT_TRUE(outer.own->Enabled());
    EXPECT_TRUE(inner.own->Enabled());
    EXPECT_EQ(PopupInputIsolationScope::LockedCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EitherOrder, NestedScopes, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& info)
                         { return info.param ? std::string("OuterFirst") : std::string("InnerFirst"); });

TEST_F(PopupInputIsolationScopeTest, InitializeTwiceTakesOneFreshLockSet)
{
    Popup popup = MakePopup("Popup");
    popup.scope->Initialize(popup.own);
    // The second call gives back the first set before taking a new one. Otherwise the count would
    // be 2, or a would be recorded as off because the first call had disabled it.
    popup.scope->Initialize(popup.own);
    EXPECT_EQ(Count(a), 1);
    EXPECT_EQ(Count(b), 1);
    EXPECT_FALSE(a->Enabled());
    EXPECT_TRUE(PopupInputIsolationScope::StateOf(*a)->OriginalEnabled) << "not the state the first call left";
    popup.scope->Release();
    EXPECT_TRUE(a->Enabled());
}

TEST_F(PopupInputIsolationScopeTest, RaycastersInsideThePopupAreNeverLocked)
{
    Popup popup = MakePopup("Popup");
    UiRaycaster* child = MakeCanvas("Child", true, &popup.own->Object());
    // The allowed raycaster lies outside the popup here, which separates the two exemptions: a is
    // spared by being passed in, the others by their place in the tree.
    popup.scope->Initialize(a);
    EXPECT_TRUE(a->Enabled()) << "the allowed raycaster";
    EXPECT_TRUE(popup.own->Enabled()) << "the scope's own object";
    EXPECT_TRUE(child->Enabled()) << "under the scope's object";
    EXPECT_FALSE(b->Enabled());
    EXPECT_EQ(Count(child), 0);
    // Going from a to no allowed raycaster also shows that a second Initialize works out the
    // exemptions afresh.
    popup.scope->Initialize(nullptr);
    EXPECT_FALSE(a->Enabled()) << "no allowed raycaster: only the popup's own tree stays";
    EXPECT_TRUE(child->Enabled());
    popup.scope->Release();
    EXPECT_TRUE(a->Enabled());
}

TEST_F(PopupInputIsolationScopeTest, ReleaseWithoutInitializeDoesNothing)
{
    Popup popup = MakePopup("Popup");
    popup.scope->Release();
    EXPECT_TRUE(a->Enabled());
    // Nothing was recorded, so there is nothing to restore, and b must not be switched on.
    EXPECT_FALSE(b->Enabled());
    EXPECT_FALSE(popup.scope->IsActive());
}

TEST_F(PopupInputIsolationScopeTest, ARaycasterSwitchedOnMeanwhileStaysOn)
{
    // The scene's ready gate turns B on while the popup is open; closing the popup must not switch it off again.
    Popup popup = MakePopup("Popup");
    popup.scope->Initialize(popup.own);
    // The record for b says it was off. Release must not write that back over a raycaster which
    // something else has enabled since.
    b->SetEnabled(true);
    popup.scope->Release();
    EXPECT_TRUE(b->Enabled());
    EXPECT_TRUE(a->Enabled());
}

TEST_F(PopupInputIsolationScopeTest, ANestedScopeLeavesAlonePopupsReEnabledBetween)
{
    Popup outer = MakePopup("Outer");
    outer.scope->Initialize(outer.own);
    // The outer scope still holds its lock on a. The inner scope therefore only raises the count
    // to 2; switching a raycaster off belongs to its first lock.
    a->SetEnabled(true);
    Popup inner = MakePopup("Inner");
    inner.scope->Initialize(inner.own);
    EXPECT_TRUE(a->Enabled()) << "already counted by another scope: its state is left alone";
    EXPECT_EQ(Count(a), 2);
    inner.scope->Release();
    outer.scope->Release();
    EXPECT_TRUE(a->Enabled());
}

TEST_F(PopupInputIsolationScopeTest, DisablingOrDestroyingTheScopeReleases)
{
    Popup popup = MakePopup("Popup");
    popup.scope->Initialize(popup.own);
    // Disabling the scope gives the locks back at once, without a frame step, while the
    // destruction further down is checked after one.
    popup.scope->SetEnabled(false);
    EXPECT_TRUE(a->Enabled());
    EXPECT_FALSE(popup.scope->IsActive());

    popup.scope->SetEnabled(true);
    // The scope can be used again after being disabled, but it needs a new Initialize to take its
    // locks.
    popup.scope->Initialize(popup.own);
    EXPECT_FALSE(a->Enabled());
    Engine::World::Destroy(popup.own->Object());
    host.Step();
    EXPECT_TRUE(a->Enabled());
    EXPECT_EQ(PopupInputIsolationScope::LockedCount(), 0u);
}

TEST_F(PopupInputIsolationScopeTest, DestroyedAndLateRaycastersAreSkipped)
{
    Popup popup = MakePopup("Popup");
    popup.scope->Initialize(popup.own);
    UiRaycaster* late = MakeCanvas("Late", true);
    // The raycaster goes away while it is locked, so Release has to pass over its entry and still
    // deal with the others.
    Engine::World::Destroy(a->Object());
    host.Step();
    popup.scope->Release();
    // The lock set is fixed when Initialize runs. A raycaster made later is not part of it, so it
    // stays on throughout and has no record.
    EXPECT_TRUE(late->Enabled()) << "made after the scope acquired: never locked";
    EXPECT_EQ(Count(late), 0);
    EXPECT_FALSE(b->Enabled());
}

} // namespace
} // namespace QLX::Playground::UI
