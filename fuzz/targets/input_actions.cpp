// An input-action description as a settings file might hold it: read, enabled, and every interaction and processor
// it names built and driven through a press and a release.
#include "fuzz/FuzzSupport.h"
#include "platform/core/Log.h"
#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"
#include "platform/input/InputSettings.h"
#include "platform/input/detail/Interaction.h"
#include "platform/input/detail/Processor.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace
{

using namespace Engine::Input;

// Errors thrown while parsing or building pass through to the caller's Guard, which ends the whole
// input there.
void Drive(const std::string& interactions, const std::string& processors)
{
    // Built once and shared by all inputs in the process, so nothing here may change it.
    static const auto settings = std::make_shared<InputSettings>();
    for (const detail::NameAndParameters& spec : detail::NameAndParameters::ParseList(interactions, "fuzz"))
    {
        std::unique_ptr<detail::Interaction> interaction = detail::CreateInteraction(spec, "fuzz");
        if (interaction == nullptr)
            continue;
        detail::Transitions out;
        double time = 0.0;
        // Two full presses and releases, then a half press that grows to full. Process runs at
        // 0.0, 0.1 up to 0.5 and Tick halfway between, at 0.05 up to 0.55, so time never runs
        // backwards.
        for (float actuation : {1.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f})
        {
            interaction->Process(actuation, time, *settings, out);
            interaction->Tick(time + 0.05, *settings, out);
            time += 0.1;
        }
        // The sequence ends at actuation 1, so Reset is called while the control is still held.
        interaction->Reset();
    }
    for (const detail::Processor& processor : detail::Processor::ParseList(processors, "fuzz"))
        processor.Apply(Engine::Math::Vector2(1.0f, -1.0f));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Declared outside the Guard so that it lasts through parsing, driving and unwinding.
    Engine::Core::Log::ScopedCapture quiet;
    Fuzz::Guard(
        [&]
        {
            std::unique_ptr<ActionAsset> asset = ActionAsset::FromJson(Fuzz::Text(data, size));
            asset->Enable();
            for (Action* action : asset->AllActions())
            {
                // Actions and their bindings carry separate lists, so both are driven.
                Drive(action->Interactions(), action->Processors());
                for (const InputBinding& binding : action->Bindings())
                    Drive(binding.interactions, binding.processors);
            }
            asset->Disable();
        });
    return 0;
}
