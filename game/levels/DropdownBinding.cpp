/*
 * Puts two dropdown widgets behind one small interface by sending each call through Active(),
 * which picks the widget anew each time. Without a widget, reads give 0 and writes do nothing.
 * Fill the options before setting the value, because SetValue clamps against the options present
 * at that moment.
 */
#include "game/levels/DropdownBinding.h"

#include "platform/ui/Dropdown.h"
#include "platform/ui/RichDropdown.h"

#include <algorithm>

namespace QLX::Playground
{

DropdownBinding::DropdownBinding() = default;

DropdownBinding::DropdownBinding(Engine::UI::Dropdown* dropdown) : _dropdown(dropdown) {}

DropdownBinding::DropdownBinding(Engine::UI::RichDropdown* dropdown) : _tmpDropdown(dropdown) {}

Engine::UI::DropdownBase* DropdownBinding::Active() const
{
    if (Engine::UI::Dropdown* dropdown = _dropdown.Get())
        return dropdown;
    return _tmpDropdown.Get();
}

bool DropdownBinding::IsValid() const
{
    return Active() != nullptr;
}

int DropdownBinding::Value() const
{
    const Engine::UI::DropdownBase* dropdown = Active();
    return dropdown != nullptr ? dropdown->Value() : 0;
}

void DropdownBinding::SetValue(int value)
{
    Engine::UI::DropdownBase* dropdown = Active();
    if (dropdown == nullptr)
        return;
    const int count = static_cast<int>(dropdown->Options().size());
    // The empty case is split off because std::clamp with an upper bound of -1 has undefined
    // behaviour. With 3 options, 7 becomes 2 and -1 becomes 0.
    dropdown->SetValue(count == 0 ? 0 : std::clamp(value, 0, count - 1));
    dropdown->RefreshCaption();
}

int DropdownBinding::OptionCount() const
{
    const Engine::UI::DropdownBase* dropdown = Active();
    return dropdown != nullptr ? static_cast<int>(dropdown->Options().size()) : 0;
}

void DropdownBinding::SetOptions(const std::vector<std::string>& entries)
{
    Engine::UI::DropdownBase* dropdown = Active();
    if (dropdown == nullptr)
        return;
    std::vector<Engine::UI::DropdownOption> options;
    for (const std::string& entry : entries)
    {
        Engine::UI::DropdownOption option;
        option.text = entry;
        options.push_back(std::move(option));
    }
    dropdown->SetOptions(std::move(options));
    // The text at the selected index may have changed even though the index has not.
    dropdown->RefreshCaption();
}

} // namespace QLX::Playground
