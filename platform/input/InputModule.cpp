/*
 * Connects input to the rest of the engine: it registers the input types by name and adds a frame
 * hook that runs the input update. The hook's id is kept between calls, which is what makes a
 * second installation harmless.
 */
#include "platform/input/InputModule.h"

#include "platform/core/TypeRegistry.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/Time.h"
#include "platform/input/Action.h"
#include "platform/input/InputActionAsset.h"
#include "platform/input/InputSettings.h"
#include "platform/input/InputSystem.h"

#include <algorithm>

namespace Engine::Input
{
namespace
{
// Zero until the first installation.
World::FrameHookId g_hook = 0;
} // namespace

void InputModule::RegisterTypes()
{
    using Core::TypeRegistry;
    TypeRegistry::Register<InputSettings>("Engine.Input.InputSettings", "Engine.Input");
    // Name and value pairs are listed by hand, so a new enumerator needs an entry here as well.
    TypeRegistry::RegisterEnum<ActionPhase>("Engine.Input.ActionPhase", "Engine.Input",
                                            {{"Disabled", ActionPhase::Disabled},
                                             {"Waiting", ActionPhase::Waiting},
                                             {"Started", ActionPhase::Started},
                                             {"Performed", ActionPhase::Performed},
                                             {"Canceled", ActionPhase::Canceled}});
    TypeRegistry::RegisterEnum<ActionType>(
        "Engine.Input.ActionType", "Engine.Input",
        {{"Value", ActionType::Value}, {"Button", ActionType::Button}, {"PassThrough", ActionType::PassThrough}});
    InputActionAsset::RegisterType();
}

void InputModule::InstallFrameHook()
{
    // A test host may have removed the hook since; add it again then.
    const auto ids = World::FrameHooks::Ids();
    // A remembered id is not enough; it must still be among the installed hooks. This keeps input
    // from being updated twice per frame.
    if (g_hook != 0 && std::find(ids.begin(), ids.end(), g_hook) != ids.end())
    {
        return;
    }
    // The time is read inside the lambda, so each run passes the clock's value at that moment.
    g_hook = World::FrameHooks::Add(World::FramePhase::Input,
                                    [] { InputSystem::Update(World::Time::UnscaledGameTimeExact()); });
}

} // namespace Engine::Input
