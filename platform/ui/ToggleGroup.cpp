/*
 * Holds references to the registered toggles and switches the others off when one goes on. The
 * calls run both ways: a toggle reports to the group, and the group calls back into the setters of
 * the others, which query the group again before they settle.
 */
#include "platform/ui/ToggleGroup.h"

#include "platform/core/Fields.h"
#include "platform/ui/Toggle.h"

#include <algorithm>

namespace Engine::UI
{

void ToggleGroup::Register(Toggle& toggle)
{
    // Drops references to destroyed toggles first; the check after it makes repeated registration
    // harmless.
    std::erase_if(_toggles, [](const World::Ref<Toggle>& t) { return !t; });
    if (std::none_of(_toggles.begin(), _toggles.end(), [&](const World::Ref<Toggle>& t) { return t == &toggle; }))
        _toggles.emplace_back(&toggle);
}

void ToggleGroup::Unregister(Toggle& toggle)
{
    std::erase_if(_toggles, [&](const World::Ref<Toggle>& t) { return !t || t == &toggle; });
}

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify)
{
    // Iterates over a copy because a change handler may register or unregister toggles, which
    // would invalidate iterators into the member list.
    const auto toggles = _toggles;
    for (const auto& t : toggles)
    {
        Toggle* other = t.Get();
        if (other == nullptr || other == &toggle)
            continue;
        if (notify)
            other->SetIsOn(false);
        else
            other->SetOnSilently(false);
    }
}

bool ToggleGroup::AnyTogglesOn() const
{
    return std::any_of(_toggles.begin(), _toggles.end(), [](const World::Ref<Toggle>& t) { return t && t->IsOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const
{
    std::vector<Toggle*> on;
    for (const auto& t : _toggles)
        if (t && t->IsOn())
            on.push_back(t.Get());
    return on;
}

void ToggleGroup::SetAllTogglesOff(bool notify)
{
    const bool allow = _allowSwitchOff;
    // Lifted for the duration of the loop, since otherwise the last toggle on would turn itself
    // back on. The previous setting is restored afterwards.
    _allowSwitchOff = true;
    const auto toggles = _toggles;
    for (const auto& t : toggles)
    {
        if (!t)
            continue;
        if (notify)
            t->SetIsOn(false);
        else
            t->SetOnSilently(false);
    }
    _allowSwitchOff = allow;
}

const Core::FieldList& ToggleGroup::Fields()
{
    static const Core::FieldList list = Core::FieldList::Of<ToggleGroup>().Add(
        "_allowSwitchOff", &ToggleGroup::_allowSwitchOff, Core::FieldFlags::Authored);
    return list;
}

} // namespace Engine::UI
