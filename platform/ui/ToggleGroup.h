#pragma once

#include "platform/engine/Ref.h"
#include "platform/ui/UiComponent.h"

#include <vector>

namespace Engine::UI
{

class Toggle;

// At most one of its toggles is on; with AllowSwitchOff off, the last one on cannot be switched off.
class ToggleGroup : public UiComponent
{
  public:
    bool AllowSwitchOff() const { return _allowSwitchOff; }
    void SetAllowSwitchOff(bool allow) { _allowSwitchOff = allow; }

    void Register(Toggle& toggle);
    void Unregister(Toggle& toggle);
    // Switches the others off (with their notifications when `notify`).
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    void SetAllTogglesOff(bool notify = true);

    static const Core::FieldList& Fields();

  private:
    bool _allowSwitchOff = false;
    std::vector<World::Ref<Toggle>> _toggles;
};

} // namespace Engine::UI
