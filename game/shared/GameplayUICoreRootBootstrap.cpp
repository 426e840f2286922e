/*
 * Finds or creates the UI core root for the scene this component is in. Enabling starts a routine
 * that looks at the active root once a frame, and disabling stops it, so a wait cut short creates
 * nothing. The routine either styles a root already in the same scene or leaves its loop and
 * instantiates the prefab; in both cases the root ends up in ApplyBackdrop.
 */
#include "game/shared/GameplayUICoreRootBootstrap.h"

#include "framework/ui/UICanvasLayer.h"
#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopupManager.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/Routines.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Wait.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground::UI
{

using DIVovoziDozo::UI::UICoreRoot;

const Engine::Core::FieldList& GameplayUICoreRootBootstrap::Fields()
{
    using B = GameplayUICoreRootBootstrap;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<B>()
                                                    .Add("uiCoreRootPrefab", &B::uiCoreRootPrefab)
                                                    .Add("popupBackdropStyle", &B::popupBackdropStyle);
    return list;
}

void GameplayUICoreRootBootstrap::OnEnable()
{
    StartRoutine(Run());
}

void GameplayUICoreRootBootstrap::OnDisable()
{
    StopAllRoutines();
}

Engine::World::Routine GameplayUICoreRootBootstrap::Run()
{
    int waitedFrames = 0;
    while (true)
    {
        UICoreRoot* active = UICoreRoot::Active();
        // With no active root there is nothing to wait for, so creation follows in the same frame.
        if (active == nullptr)
            break;
        if (active->Object().Scene() == Object().Scene())
        {
            ApplyBackdrop(active);
            co_return;
        }
        // The previous scene's root usually goes with its scene within a few frames.
        co_await Engine::World::Wait::NextFrame();
        // The counter rises after each wait: with a limit of 8, the eighth resumption makes it 8
        // and leaves the loop without another look at the active root.
        if (++waitedFrames >= kMaxWaitFrames)
            break;
    }

    const Engine::World::Template* prefab = uiCoreRootPrefab.Get();
    if (prefab == nullptr)
    {
        Engine::Core::Log::Warning("[GameplayUICoreRootBootstrap] UICoreRoot prefab missing.", this);
        co_return;
    }
    Engine::World::SceneObject& instance = Engine::World::Instantiate(*prefab);
    instance.SetName(prefab->Name());
    auto* root = instance.GetComponent<UICoreRoot>();
    if (root == nullptr)
        co_return;
    // Only the Screen layer's object is switched off, and a root without that layer is used as it
    // is.
    if (Engine::UI::UiRect* screens = root->GetLayerRoot(DIVovoziDozo::UI::UICanvasLayer::Screen))
        screens->Object().SetActive(false);
    ApplyBackdrop(root);
}

void GameplayUICoreRootBootstrap::ApplyBackdrop(UICoreRoot* root)
{
    if (root == nullptr || root->IsPendingDestroy() || root->PopupManager() == nullptr)
        return;
    root->PopupManager()->SetBackdropStyle(&popupBackdropStyle);
}

} // namespace QLX::Playground::UI
