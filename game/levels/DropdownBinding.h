#pragma once

#include "platform/engine/Ref.h"

#include <string>
#include <vector>

namespace Engine::UI
{
class DropdownBase;
class Dropdown;
class RichDropdown;
} // namespace Engine::UI

namespace QLX::Playground
{

// Either of the toolkit's two dropdown kinds behind one face, with a selected index always clamped to the options.
// When both are set the plain dropdown wins.
class DropdownBinding
{
  public:
    DropdownBinding();
    explicit DropdownBinding(Engine::UI::Dropdown* dropdown);
    explicit DropdownBinding(Engine::UI::RichDropdown* dropdown);

    bool IsValid() const;
    // The selected index; 0 without a dropdown.
    int Value() const;
    // Clamped to 0..OptionCount-1 (0 without options); shows the caption. Nothing without a dropdown.
    void SetValue(int value);
    int OptionCount() const;
    // One text option per entry, in order, keeping the selected index.
    void SetOptions(const std::vector<std::string>& entries);

  private:
    Engine::UI::DropdownBase* Active() const;

    Engine::World::Ref<Engine::UI::Dropdown> _dropdown;
    Engine::World::Ref<Engine::UI::RichDropdown> _tmpDropdown;
};

} // namespace QLX::Playground
