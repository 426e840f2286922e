/*
 * Checks how popups take turns and how scene input is blocked while something modal is open. SetUp
 * builds a scene with two canvases and a root holding the popup manager; the tests drive the
 * manager through ShowPopup, Complete and the external modal calls. TestPopup writes its shows and
 * hides to a static log that is compared with the expected order. Popup requests and external
 * modals meet in the same state: HasOpenPopup, the backdrop and the scene's raycaster.
 */
#include "framework/ui/UIPopupManager.h"

#include "framework/core/EventBus.h"
#include "framework/core/ServicesLocator.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopup.h"
#include "framework/ui/UIPopupModalScope.h"
#include "platform/app/TestHost.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Template.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiSystem.h"

#include <gtest/gtest.h>

#include <any>
#include <string>
#include <vector>

namespace DIVovoziDozo::UI
{
namespace
{

using Engine::World::SceneObject;

std::vector<std::string>& PopupLog()
{
    static std::vector<std::string> log;
    return log;
}

// Writes "show <context>" and "hide" into the log.
class TestPopup : public UIPopup
{
  protected:
    void OnShow(const std::any& context) override
    {
        // The context must hold a std::string: any_cast throws std::bad_any_cast for another type,
        // a string literal included, which is why the tests wrap theirs in std::string.
        PopupLog().push_back("show " + (context.has_value() ? std::any_cast<std::string>(context) : ""));
    }
    void OnHide() override { PopupLog().push_back("hide"); }
};

class UIPopupManagerTest : public testing::Test
{
  protected:
    // Static state left by an earlier test is reset first, and the template and scene are
    // registered before the host starts the scene by name. The log is cleared again at the end to
    // drop entries from startup.
    void SetUp() override
    {
        EventBus::ResetForTests();
        ServicesLocator::ResetForTests();
        UICoreRoot::ResetState();
        PopupLog().clear();
        Engine::UI::UiSystem::Install();
        Engine::World::Templates::Register("TestPopup", [](SceneObject& root) { root.AddComponent<TestPopup>(); });
        Engine::World::Scenes::Register("PopupScene",
                                        [](Engine::World::Scene&)
                                        {
                                            auto& scene = SceneObject::Create("SceneCanvas");
                                            scene.AddComponent<Engine::UI::Canvas>();
                                            scene.AddComponent<Engine::UI::UiRaycaster>();
                                            // This raycaster is off before a popup opens, to show
                                            // that closing turns on again just what opening turned
                                            // off.
                                            auto& off = SceneObject::Create("OffCanvas");
                                            off.AddComponent<Engine::UI::Canvas>();
                                            off.AddComponent<Engine::UI::UiRaycaster>()->SetEnabled(false);
                                            auto& rootObject = SceneObject::Create("UICoreRoot");
                                            // Inactive while it is put together, so that the root
                                            // already has its _popupManager when the object
                                            // becomes active.
                                            rootObject.SetActive(false);
                                            auto* root = rootObject.AddComponent<UICoreRoot>();
                                            root->_popupManager = rootObject.AddComponent<UIPopupManager>();
                                            rootObject.SetActive(true);
                                        });
        host.Start("PopupScene");
        host.Step();
        manager = UICoreRoot::Active()->PopupManager();
        sceneRaycaster = Engine::World::FindObject("SceneCanvas")->GetComponent<Engine::UI::UiRaycaster>();
        offRaycaster = Engine::World::FindObject("OffCanvas")->GetComponent<Engine::UI::UiRaycaster>();
        PopupLog().clear();
    }
    void TearDown() override
    {
        UICoreRoot::ResetState();
        ServicesLocator::ResetForTests();
        EventBus::ResetForTests();
    }

    static const Engine::World::Template* Popup() { return Engine::World::Templates::Get("TestPopup"); }

    Engine::App::TestHost host;
    UIPopupManager* manager = nullptr;
    Engine::UI::UiRaycaster* sceneRaycaster = nullptr;
    Engine::UI::UiRaycaster* offRaycaster = nullptr;
};

TEST_F(UIPopupManagerTest, RequestsWaitInArrivalOrderAndCallbacksRunInThatOrder)
{
    std::vector<std::string> results;
    manager->ShowPopup(Popup(), std::string("first"),
                       [&](UIPopupResult r) { results.push_back("first " + std::to_string(static_cast<int>(r))); });
    manager->ShowPopup(Popup(), std::string("second"),
                       [&](UIPopupResult r) { results.push_back("second " + std::to_string(static_cast<int>(r))); });
    // The first request is on screen already and does not count as queued, so two requests give 1.
    EXPECT_EQ(manager->QueuedCount(), 1u);
    EXPECT_TRUE(manager->HasOpenPopup());
    EXPECT_EQ(sceneRaycaster->Enabled(), false);
    ASSERT_NE(manager->Backdrop(), nullptr);

    UIPopup* first = manager->CurrentPopup();
    first->Complete(UIPopupResult::Confirm);
    // A popup reports one result: this second Complete is ignored, otherwise results would also
    // hold "first 1". The next popup is current right after the first Complete, with no frame in
    // between.
    first->Complete(UIPopupResult::Cancel);
    manager->CurrentPopup()->Complete(UIPopupResult::Cancel);
    host.Step();

    EXPECT_EQ(results, (std::vector<std::string>{"first 0", "second 1"}));
    EXPECT_EQ(PopupLog(),
              (std::vector<std::string>{"hide", "show first", "hide", "hide", "show second", "hide", "hide"}));
    EXPECT_FALSE(manager->HasOpenPopup());
    EXPECT_EQ(manager->Backdrop(), nullptr);
    EXPECT_TRUE(sceneRaycaster->Enabled());
    EXPECT_FALSE(offRaycaster->Enabled()) << "off before the popup, off after it";
}

TEST_F(UIPopupManagerTest, IgnoringRequestsDropsThemWithoutCallback)
{
    manager->ignoreRequestsWhilePopupOpen = true;
    int dropped = 0;
    manager->ShowPopup(Popup(), std::string("a"), {});
    // Had this request been queued, completing the first popup would open it and HasOpenPopup
    // would stay true.
    manager->ShowPopup(Popup(), std::string("b"), [&](UIPopupResult) { ++dropped; });
    manager->CurrentPopup()->Complete(UIPopupResult::Confirm);
    EXPECT_FALSE(manager->HasOpenPopup());
    EXPECT_EQ(dropped, 0);
}

TEST_F(UIPopupManagerTest, ARequestMadeFromACallbackWaitsBehindTheOnesAlreadyQueued)
{
    std::vector<std::string> shown;
    // When "a" completes, "later" is already waiting, so the callback's request goes in behind it
    // and is shown once "later" completes.
    manager->ShowPopup(Popup(), std::string("a"),
                       [&](UIPopupResult) { manager->ShowPopup(Popup(), std::string("from callback"), {}); });
    manager->ShowPopup(Popup(), std::string("later"), {});
    manager->CurrentPopup()->Complete(UIPopupResult::Confirm);
    EXPECT_EQ(PopupLog().back(), "show later") << "the later request was queued first";
    manager->CurrentPopup()->Complete(UIPopupResult::Confirm);
    EXPECT_EQ(PopupLog().back(), "show from callback");
}

TEST_F(UIPopupManagerTest, PopupDestroyedWithoutCompletingIsDroppedAndTheQueueGoesOn)
{
    int callbacks = 0;
    manager->ShowPopup(Popup(), std::string("lost"), [&](UIPopupResult) { ++callbacks; });
    manager->ShowPopup(Popup(), std::string("next"), {});
    // Destroying the object skips Complete, so there is no result and the callback stays silent.
    // The two frames after it give the manager time to find its popup gone and open the next.
    Engine::World::Destroy(manager->CurrentPopup()->Object());
    host.Step(2);
    EXPECT_EQ(callbacks, 0);
    ASSERT_NE(manager->CurrentPopup(), nullptr);
    EXPECT_EQ(PopupLog().back(), "show next");
    Engine::World::Destroy(manager->CurrentPopup()->Object());
    host.Step(2);
    EXPECT_FALSE(manager->HasOpenPopup());
    EXPECT_EQ(manager->Backdrop(), nullptr);
    EXPECT_TRUE(sceneRaycaster->Enabled()) << "input comes back with nothing on screen";
}

TEST_F(UIPopupManagerTest, ExternalModalsBlockLikeAPopupAndHandlesAreNeverReused)
{
    const int handle = manager->BeginExternalModal();
    EXPECT_EQ(handle, 1);
    EXPECT_TRUE(manager->HasOpenPopup());
    EXPECT_FALSE(sceneRaycaster->Enabled());
    ASSERT_NE(manager->Backdrop(), nullptr);
    auto* backdrop = manager->Backdrop()->GetComponent<Engine::UI::TextureImage>();
    EXPECT_EQ(backdrop->Color().a, 0.0f) << "invisible by default";
    EXPECT_TRUE(backdrop->TakesRaycasts()) << "but it swallows taps";
    const UIPopupBackdropStyle dim = UIPopupBackdropStyle::CreateEnabled({0.0f, 0.0f, 0.0f, 0.6f});
    // The style reaches the backdrop already on screen: the image fetched earlier changes its
    // alpha from 0 to 0.6.
    manager->SetBackdropStyle(&dim);
    EXPECT_FLOAT_EQ(backdrop->Color().a, 0.6f);

    manager->EndExternalModal(handle);
    EXPECT_FALSE(manager->HasOpenPopup());
    EXPECT_TRUE(sceneRaycaster->Enabled());
    // Handle 1 has ended and 0 was not given out, so both calls do nothing. With reused numbers, a
    // late end for the first modal could close a newer one.
    manager->EndExternalModal(handle);
    manager->EndExternalModal(0);
    EXPECT_EQ(manager->BeginExternalModal(), 2);
}

TEST_F(UIPopupManagerTest, RestoreLeavesAloneARaycasterOtherCodeSwitchedOnMeanwhile)
{
    // A ready gate hides the scene; a modal opens; the gate reveals the scene; the modal closes.
    sceneRaycaster->SetEnabled(false);
    // The raycaster is already off when the modal opens. Writing back the state seen at that
    // moment would turn the scene off again after the gate had turned it on.
    const int handle = manager->BeginExternalModal();
    sceneRaycaster->SetEnabled(true);
    manager->EndExternalModal(handle);
    EXPECT_TRUE(sceneRaycaster->Enabled());
}

TEST_F(UIPopupManagerTest, ModalScopeHoldsAHandleWhileEnabled)
{
    auto& object = SceneObject::Create("OwnPopup");
    auto* scope = object.AddComponent<UIPopupModalScope>();
    scope->Initialize(manager);
    const int first = scope->Handle();
    // A repeated Initialize keeps the handle. Taking a second one would leave the first open after
    // the scope is disabled.
    scope->Initialize(manager);
    EXPECT_EQ(scope->Handle(), first);
    EXPECT_TRUE(manager->HasOpenPopup());
    scope->SetEnabled(false);
    EXPECT_FALSE(manager->HasOpenPopup());
    scope->SetEnabled(true);
    EXPECT_GT(scope->Handle(), first);
    // No frame follows DestroyNow, so the scope has to give its handle back during destruction, or
    // the modal would stay open without an owner.
    Engine::World::DestroyNow(object);
    EXPECT_FALSE(manager->HasOpenPopup());
}

} // namespace
} // namespace DIVovoziDozo::UI
