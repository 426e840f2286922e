/*
 * Runs small scenes through a test host to check how the bootstrap makes sure a gameplay scene has
 * a UI core root. A root that belongs to the scene is kept and given the popup backdrop; with no
 * root, one is created from the template. A root left over from the previous scene is first given
 * some frames to go away, and if it stays, it wins over the created one. The scenes and the
 * template are registered in SetUp, and the tests differ mainly in which scene they start and how
 * many frames they step.
 */
#include "game/shared/GameplayUICoreRootBootstrap.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/ui/UICanvasLayer.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "platform/app/TestHost.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Templates.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace QLX::Playground::UI
{
namespace
{

using DIVovoziDozo::UI::UICoreRoot;
using DIVovoziDozo::UI::UIPopupManager;
using Engine::Core::LogType;
using Engine::World::SceneObject;

const Engine::Math::Color kBackdrop{0.1f, 0.2f, 0.3f, 0.8f};

// The object is inactive while the component is added and its fields are filled, so that
// activation already finds the persistence flag and the popup manager set.
UICoreRoot& MakeRoot(SceneObject& object, bool persistent)
{
    object.SetActive(false);
    auto* root = object.AddComponent<UICoreRoot>();
    root->_dontDestroyOnLoad = persistent;
    root->_popupManager = object.AddComponent<UIPopupManager>();
    object.SetActive(true);
    return *root;
}

// Uses the same inactive-then-active order as MakeRoot, so the bootstrap starts with its template
// and style in place. Passing false leaves the template reference unset, which leads to the
// missing prefab warning.
void AddBootstrap(bool withTemplate = true)
{
    SceneObject& object = SceneObject::Create("UICoreRootBootstrap");
    object.SetActive(false);
    auto* bootstrap = object.AddComponent<GameplayUICoreRootBootstrap>();
    if (withTemplate)
        bootstrap->uiCoreRootPrefab = Engine::World::TemplateRef("GameplayUICoreRoot");
    bootstrap->popupBackdropStyle = DIVovoziDozo::UI::UIPopupBackdropStyle::CreateEnabled(kBackdrop);
    object.SetActive(true);
}

class GameplayUICoreRootBootstrapTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        DIVovoziDozo::EventBus::ResetForTests();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        // The active root is static state, so one left by an earlier test would be taken for a
        // previous scene's root here.
        UICoreRoot::ResetState();
        Engine::UI::UiSystem::Install();
        Engine::World::Templates::Register("GameplayUICoreRoot", [](SceneObject& root) { MakeRoot(root, false); });
        // This root is persistent so that it outlives the load of the next scene; the template's
        // root and the scene's own root are not.
        Engine::World::Scenes::Register("Previous", [](Engine::World::Scene&)
                                        { MakeRoot(SceneObject::Create("PreviousRoot"), true); });
        Engine::World::Scenes::Register("Gameplay", [](Engine::World::Scene&) { AddBootstrap(); });
        Engine::World::Scenes::Register("GameplayWithoutTemplate", [](Engine::World::Scene&) { AddBootstrap(false); });
        Engine::World::Scenes::Register("GameplayWithRoot",
                                        [](Engine::World::Scene&)
                                        {
                                            // The root is made before the bootstrap, so it already
                                            // exists when the bootstrap becomes active.
                                            MakeRoot(SceneObject::Create("OwnRoot"), false);
                                            AddBootstrap();
                                        });
    }
    void TearDown() override
    {
        UICoreRoot::ResetState();
        DIVovoziDozo::ServicesLocator::ResetForTests();
        DIVovoziDozo::EventBus::ResetForTests();
    }

    // A null root counts as having no backdrop. The colour is compared as well, so a style enabled
    // with some other colour does not pass.
    static bool HasBackdrop(const UICoreRoot* root)
    {
        return root != nullptr && root->PopupManager()->backdropStyle.Enabled() &&
               root->PopupManager()->backdropStyle.Color() == kBackdrop;
    }
    // Loads the gameplay scene over a persistent root of the previous scene.
    void LoadOverPreviousRoot()
    {
        host.Start("Previous");
        host.Step();
        previous = UICoreRoot::Active();
        ASSERT_NE(previous, nullptr);
        // The load is only requested here; the step after it lets the new scene come up, and
        // counts as the first frame of the bootstrap's wait.
        Engine::World::Scenes::LoadAsync("Gameplay");
        host.Step();
    }

    Engine::App::TestHost host;
    UICoreRoot* previous = nullptr;
};

TEST_F(GameplayUICoreRootBootstrapTest, TheScenesOwnRootOnlyGetsTheBackdrop)
{
    host.Start("GameplayWithRoot");
    host.Step();
    UICoreRoot* root = UICoreRoot::Active();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Object().Name(), "OwnRoot");
    EXPECT_TRUE(HasBackdrop(root));
    // Ten more frames go past the wait used for a leftover root, so a root created late would show
    // up as well.
    host.Step(10);
    EXPECT_EQ(Engine::World::FindObject("GameplayUICoreRoot"), nullptr) << "nothing created";
}

TEST_F(GameplayUICoreRootBootstrapTest, WithoutARootOneIsCreatedAtOnceWithItsScreensOff)
{
    host.Start("Gameplay");
    host.Step();
    UICoreRoot* root = UICoreRoot::Active();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Object().Name(), "GameplayUICoreRoot");
    // The created root starts with its Screen layer switched off and its Popup layer on, so popups
    // can show while screens cannot.
    ASSERT_NE(root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Screen), nullptr);
    EXPECT_FALSE(root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Screen)->Object().ActiveSelf());
    EXPECT_TRUE(root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Popup)->Object().ActiveSelf());
    EXPECT_TRUE(HasBackdrop(root));
}

TEST_F(GameplayUICoreRootBootstrapTest, APreviousRootThatGoesAwayIsReplacedAsSoonAsItIs)
{
    LoadOverPreviousRoot();
    // Three frames have passed since the load was requested, counting the helper's step, and the
    // wait still holds.
    host.Step(2);
    EXPECT_EQ(UICoreRoot::Active(), previous);
    EXPECT_EQ(Engine::World::FindObject("GameplayUICoreRoot"), nullptr) << "still waiting for the old root";
    Engine::World::Destroy(previous->Object());
    // This brings the total to five frames, short of the full wait, so the new root must come from
    // noticing that the old one is gone and not from the wait running out.
    host.Step(2);
    UICoreRoot* root = UICoreRoot::Active();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->Object().Name(), "GameplayUICoreRoot");
    EXPECT_TRUE(HasBackdrop(root));
}

TEST_F(GameplayUICoreRootBootstrapTest, APreviousRootThatStaysWinsAfterEightFrames)
{
    LoadOverPreviousRoot();
    // Six frames after the load request nothing has been created yet. The next six go past the
    // limit, where the created root gives way to the active one.
    host.Step(5);
    EXPECT_EQ(Engine::World::FindObject("GameplayUICoreRoot"), nullptr);
    host.Step(6);
    EXPECT_EQ(UICoreRoot::Active(), previous) << "the created root removed itself";
    EXPECT_FALSE(HasBackdrop(previous)) << "the active root keeps its own style";
    EXPECT_EQ(Engine::World::FindObject("GameplayUICoreRoot"), nullptr);
}

TEST_F(GameplayUICoreRootBootstrapTest, AMissingTemplateIsReported)
{
    // The capture must exist before the host starts, because the warning is logged while the scene
    // comes up.
    Engine::Core::Log::ScopedCapture log;
    host.Start("GameplayWithoutTemplate");
    host.Step();
    EXPECT_TRUE(log.Contains(LogType::Warning, "[GameplayUICoreRootBootstrap] UICoreRoot prefab missing."));
    EXPECT_EQ(UICoreRoot::Active(), nullptr);
}

} // namespace
} // namespace QLX::Playground::UI
