/*
 * Builds a private set of input actions from the JSON description, caches raw pointers to its maps
 * and actions, and passes Board notifications on to registered receivers. The asset owns the
 * actions, so the cached pointers are good only while it lives. AddCallbacks records the
 * subscriptions it makes for a receiver, and RemoveCallbacks uses that record to undo them.
 * Dispose, which the destructor also runs, unhooks the receivers before it frees the asset.
 */
#include "game/board/QLXGameplay.h"

#include "platform/core/Errors.h"
#include "platform/input/Action.h"
#include "platform/input/ActionAsset.h"
#include "platform/input/ActionMap.h"

#include <algorithm>

namespace QLX::Runtime
{

using Engine::Input::Action;
using Engine::Input::ActionMap;
using Engine::Input::CallbackContext;

namespace
{
// Turns a missing action into an exception during construction, so callers can take the
// reference's address without a null check.
Action& Require(ActionMap& map, const char* name)
{
    Action* action = map.FindAction(name);
    if (action == nullptr)
    {
        throw Engine::Core::KeyNotFoundError("Cannot find action '" + map.Name() + "/" + name + "' in 'QLXGameplay'.");
    }
    return *action;
}
} // namespace

QLXGameplay::QLXGameplay()
{
    asset = Engine::Input::ActionAsset::FromJson(Json());
    // The lookups that follow dereference the map at once, so a missing one has to fail here
    // rather than come back null.
    m_Board = asset->FindActionMap("Board", true);
    m_Board_Point = &Require(*m_Board, "Point");
    m_Board_PrimaryPress = &Require(*m_Board, "PrimaryPress");
    m_Board_PrimaryRelease = &Require(*m_Board, "PrimaryRelease");
    m_Board_DragDelta = &Require(*m_Board, "DragDelta");
    m_Board_Hold = &Require(*m_Board, "Hold");
    m_Board_SecondaryTap = &Require(*m_Board, "SecondaryTap");
    m_QoL = asset->FindActionMap("QoL", true);
    m_QoL_Hint = &Require(*m_QoL, "Hint");
    m_QoL_Undo = &Require(*m_QoL, "Undo");
    m_QoL_SmartSwapToggle = &Require(*m_QoL, "SmartSwapToggle");
    m_MetaUI = asset->FindActionMap("MetaUI", true);
    m_MetaUI_Pause = &Require(*m_MetaUI, "Pause");
    m_MetaUI_Retry = &Require(*m_MetaUI, "Retry");
    m_MetaUI_Confirm = &Require(*m_MetaUI, "Confirm");
    m_MetaUI_Cancel = &Require(*m_MetaUI, "Cancel");
    _actions = asset->AllActions();
}

QLXGameplay::~QLXGameplay()
{
    Dispose();
}

void QLXGameplay::Dispose()
{
    // RemoveCallbacks shortens this list by one on each pass, which ends the loop. It must run
    // before the asset is reset, because unsubscribing goes through action pointers that the asset
    // keeps alive.
    while (!m_BoardActionsCallbackInterfaces.empty())
    {
        RemoveCallbacks(m_BoardActionsCallbackInterfaces.back());
    }
    _actions.clear();
    asset.reset();
    // With the pointers null and the lists empty, a second Dispose from the destructor finds
    // nothing to do, and BoardActions::Enable and Disable become no-ops.
    m_Board = m_QoL = m_MetaUI = nullptr;
    m_Board_Point = m_Board_PrimaryPress = m_Board_PrimaryRelease = m_Board_DragDelta = m_Board_Hold = nullptr;
    m_Board_SecondaryTap = m_QoL_Hint = m_QoL_Undo = m_QoL_SmartSwapToggle = nullptr;
    m_MetaUI_Pause = m_MetaUI_Retry = m_MetaUI_Confirm = m_MetaUI_Cancel = nullptr;
}

std::vector<Action*> QLXGameplay::Actions() const
{
    return _actions;
}

// Walks the stored list itself, while Actions() returns a copy; Dispose clears the list and so
// invalidates these iterators.
std::vector<Action*>::const_iterator QLXGameplay::begin() const
{
    return _actions.begin();
}

std::vector<Action*>::const_iterator QLXGameplay::end() const
{
    return _actions.end();
}

// The order must match kMethods in AddCallbacks, which pairs the two by index: slot 3 is DragDelta
// here and OnDragDelta there.
std::vector<Action*> QLXGameplay::BoardSix() const
{
    return {m_Board_Point,     m_Board_PrimaryPress, m_Board_PrimaryRelease,
            m_Board_DragDelta, m_Board_Hold,         m_Board_SecondaryTap};
}

void QLXGameplay::AddCallbacks(IBoardActions* instance)
{
    // Registering a receiver twice would deliver each notification to it twice. The asset test
    // turns away calls made after Dispose.
    if (instance == nullptr || asset == nullptr ||
        std::find(m_BoardActionsCallbackInterfaces.begin(), m_BoardActionsCallbackInterfaces.end(), instance) !=
            m_BoardActionsCallbackInterfaces.end())
    {
        return;
    }
    m_BoardActionsCallbackInterfaces.push_back(instance);
    using Method = void (IBoardActions::*)(const CallbackContext&);
    static constexpr Method kMethods[] = {&IBoardActions::OnPoint,          &IBoardActions::OnPrimaryPress,
                                          &IBoardActions::OnPrimaryRelease, &IBoardActions::OnDragDelta,
                                          &IBoardActions::OnHold,           &IBoardActions::OnSecondaryTap};
    Registration registration;
    registration.receiver = instance;
    const auto actions = BoardSix();
    for (size_t i = 0; i < actions.size(); ++i)
    {
        Action* action = actions[i];
        const Method method = kMethods[i];
        // Holds the receiver as a raw pointer, so the receiver must outlive its registration. Six
        // actions with three events each give 18 subscriptions per receiver.
        auto call = [instance, method](const CallbackContext& context) { (instance->*method)(context); };
        // Braced initialisers run left to right, so the handles are stored as started, performed,
        // canceled; RemoveCallbacks depends on those positions.
        registration.hooks.push_back(
            {action, {action->Started.Add(call), action->Performed.Add(call), action->Canceled.Add(call)}});
    }
    _registrations.push_back(std::move(registration));
}

void QLXGameplay::RemoveCallbacks(IBoardActions* instance)
{
    auto found = std::find(m_BoardActionsCallbackInterfaces.begin(), m_BoardActionsCallbackInterfaces.end(), instance);
    if (instance == nullptr || found == m_BoardActionsCallbackInterfaces.end())
    {
        return;
    }
    m_BoardActionsCallbackInterfaces.erase(found);
    auto registration = std::find_if(_registrations.begin(), _registrations.end(),
                                     [instance](const Registration& r) { return r.receiver == instance; });
    if (registration == _registrations.end())
    {
        return;
    }
    for (auto& [action, subscriptions] : registration->hooks)
    {
        // Each handle goes back to the event that issued it.
        action->Started.Remove(subscriptions[0]);
        action->Performed.Remove(subscriptions[1]);
        action->Canceled.Remove(subscriptions[2]);
    }
    _registrations.erase(registration);
}

void QLXGameplay::BoardActions::Enable() const
{
    if (auto* map = Get())
        map->Enable();
}

void QLXGameplay::BoardActions::Disable() const
{
    if (auto* map = Get())
        map->Disable();
}

bool QLXGameplay::BoardActions::Enabled() const
{
    auto* map = Get();
    return map != nullptr && map->Enabled();
}

} // namespace QLX::Runtime
