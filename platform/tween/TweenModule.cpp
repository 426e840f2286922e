/*
 * Connects tweens to the engine by giving their enums and component names in the type registry and
 * by adding a per-frame callback that drives Tweens::Update. The id of that callback stays in
 * g_hook, so a repeated install can tell whether the hook is still present. Registration and hook
 * do not depend on each other here and can be called separately.
 */
#include "platform/tween/TweenModule.h"

#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"
#include "platform/tween/TweenComponent.h"
#include "platform/tween/Tweens.h"

#include <algorithm>

namespace Engine::Tween
{
namespace
{
// Zero means no hook has been added yet. A non-zero id alone does not prove that the hook still
// exists, because the hook list can change without this variable being told.
World::FrameHookId g_hook = 0;
} // namespace

void TweenModule::RegisterTypes()
{
    using Core::TypeRegistry;
    // The strings are separate from the C++ enumerators: renaming an enumerator leaves its
    // registered name as it was, and a new enumerator has no name until it gets an entry here.
    TypeRegistry::RegisterEnum<LoopType>(
        "Engine.Tween.LoopType", "Engine.Tween",
        {{"Restart", LoopType::Restart}, {"Yoyo", LoopType::Yoyo}, {"Incremental", LoopType::Incremental}});
    TypeRegistry::RegisterEnum<RotateMode>("Engine.Tween.RotateMode", "Engine.Tween",
                                           {{"Fast", RotateMode::Fast}, {"FastBeyond360", RotateMode::FastBeyond360}});
    TypeRegistry::RegisterEnum<Ease>("Engine.Tween.Ease", "Engine.Tween",
                                     {{"Linear", Ease::Linear},
                                      {"InSine", Ease::InSine},
                                      {"OutSine", Ease::OutSine},
                                      {"InOutSine", Ease::InOutSine},
                                      {"InQuad", Ease::InQuad},
                                      {"OutQuad", Ease::OutQuad},
                                      {"InOutQuad", Ease::InOutQuad},
                                      {"InCubic", Ease::InCubic},
                                      {"OutCubic", Ease::OutCubic},
                                      {"InOutCubic", Ease::InOutCubic},
                                      {"InQuart", Ease::InQuart},
                                      {"OutQuart", Ease::OutQuart},
                                      {"InOutQuart", Ease::InOutQuart},
                                      {"InQuint", Ease::InQuint},
                                      {"OutQuint", Ease::OutQuint},
                                      {"InOutQuint", Ease::InOutQuint},
                                      {"InExpo", Ease::InExpo},
                                      {"OutExpo", Ease::OutExpo},
                                      {"InOutExpo", Ease::InOutExpo},
                                      {"InCirc", Ease::InCirc},
                                      {"OutCirc", Ease::OutCirc},
                                      {"InOutCirc", Ease::InOutCirc},
                                      {"InElastic", Ease::InElastic},
                                      {"OutElastic", Ease::OutElastic},
                                      {"InOutElastic", Ease::InOutElastic},
                                      {"InBack", Ease::InBack},
                                      {"OutBack", Ease::OutBack},
                                      {"InOutBack", Ease::InOutBack},
                                      {"InBounce", Ease::InBounce},
                                      {"OutBounce", Ease::OutBounce},
                                      {"InOutBounce", Ease::InOutBounce},
                                      {"Flash", Ease::Flash}});
    TweenComponent::RegisterTypes();
}

void TweenModule::InstallFrameHook()
{
    const auto ids = World::FrameHooks::Ids();
    // Looking the id up in the current list makes a second install do nothing, yet lets the hook
    // be added again once it has gone. With g_hook at 5 and ids {3, 5} the call returns early;
    // with an empty list it adds a hook and overwrites g_hook. Two hooks at once would advance the
    // tweens twice a frame.
    if (g_hook != 0 && std::find(ids.begin(), ids.end(), g_hook) != ids.end())
    {
        return;
    }
    // The lambda captures nothing and reads Time when it runs, so every step gets the deltas of
    // its own frame.
    g_hook = World::FrameHooks::Add(World::FramePhase::Tweens,
                                    [] { Tweens::Update(World::Time::Delta(), World::Time::UnscaledDelta()); });
}

} // namespace Engine::Tween
