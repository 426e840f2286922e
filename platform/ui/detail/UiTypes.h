#pragma once

namespace Engine::UI::detail
{

// Every UI component, asset and enum in the type registry, and the text resources. Idempotent.
void RegisterUiTypes();
// Frame step 4: the pointer module of the current event system.
void RunEventSystems();

} // namespace Engine::UI::detail
