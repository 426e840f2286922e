/*
 * Switches a scene's visuals off when the gate is enabled and on again when MarkReady is called or
 * a matching event arrives, whichever is first. Both routes set _ready before revealing, so the
 * events MarkReady publishes find the gate finished when they come back through its own
 * subscription. HideVisuals records what it disables in three lists, and ShowVisuals works through
 * those lists and empties them.
 */
#include "framework/sceneflow/SceneReadyGate.h"

#include "framework/core/EventBus.h"
#include "framework/records/SceneReadyEvent.h"
#include "platform/core/Fields.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneObject.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/UiRaycaster.h"

#include <algorithm>

namespace DIVovoziDozo::SceneFlow
{

using Engine::World::Component;
using Engine::World::Inactive;
using Engine::World::Ref;
using Engine::World::SceneObject;

Engine::World::Ref<SceneReadyGate> SceneReadyGate::_active;

namespace
{

template <class T>
void DisableAll(const std::vector<SceneObject*>& roots, bool includeInactive, std::vector<Ref<Component>>& hidden)
{
    const Inactive mode = includeInactive ? Inactive::Include : Inactive::Exclude;
    for (SceneObject* root : roots)
    {
        for (T* component : root->GetAllInChildren<T>(mode, true))
        {
            // Components that were already off are not recorded, so showing cannot switch on
            // something that was off beforehand. It also handles overlapping roots: if an object
            // and its own child are both listed, the child's components are met twice but recorded
            // once.
            if (component == nullptr || !component->Enabled())
                continue;
            hidden.emplace_back(static_cast<Component*>(component));
            component->SetEnabled(false);
        }
    }
}

// Only components still switched off come back on: one that other code enabled meanwhile is that code's business.
void EnableAll(std::vector<Ref<Component>>& hidden)
{
    // A component destroyed while it was hidden reads as null through its Ref and is skipped.
    for (const Ref<Component>& component : hidden)
        if (Component* live = component.Get(); live != nullptr && !live->Enabled())
            live->SetEnabled(true);
    hidden.clear();
}

} // namespace

const Engine::Core::FieldList& SceneReadyGate::Fields()
{
    using G = SceneReadyGate;
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<G>()
                                                    .Add("_state", &G::_state)
                                                    .Add("_additionalStates", &G::_additionalStates)
                                                    .Add("_hideOnEnable", &G::_hideOnEnable)
                                                    .Add("_hideRenderers", &G::_hideRenderers)
                                                    .Add("_hideCanvases", &G::_hideCanvases)
                                                    .Add("_hideGraphicRaycasters", &G::_hideGraphicRaycasters)
                                                    .Add("_includeInactive", &G::_includeInactive)
                                                    .Add("_roots", &G::_roots);
    return list;
}

void SceneReadyGate::OnEnable()
{
    _active = this;
    _subscription = EventBus::Subscribe<SceneReadyEvent>([this](const SceneReadyEvent& e) { OnSceneReady(e); });
    // Readiness is one-shot: a gate enabled again after it was ready has nobody left to reveal the scene.
    if (_hideOnEnable && !_ready)
        HideVisuals();
}

// Hidden visuals stay hidden and the lists are kept, so a gate enabled again before it is ready
// carries on with the same record.
void SceneReadyGate::OnDisable()
{
    if (_subscription.IsValid())
        EventBus::Unsubscribe<SceneReadyEvent>(_subscription);
    _subscription = {};
    // Another gate may have taken the slot meanwhile. If A is enabled, then B, then A is disabled,
    // the slot must still point to B.
    if (_active.Get() == this)
        _active = nullptr;
}

void SceneReadyGate::MarkReady()
{
    if (_ready)
        return;
    _ready = true;
    // Revealing comes before publishing, so listeners of the event find the visuals already
    // switched on.
    ShowVisuals();
    EventBus::Publish(SceneReadyEvent(_state, false));
    // _state has just been reported, so it is skipped if the extra list names it as well: with
    // _state Home and Home among the extras, Home goes out once from these two steps.
    for (AppState state : _additionalStates)
        if (state != _state)
            EventBus::Publish(SceneReadyEvent(state, false));
}

bool SceneReadyGate::StandsFor(AppState state) const
{
    return state == _state ||
           std::find(_additionalStates.begin(), _additionalStates.end(), state) != _additionalStates.end();
}

void SceneReadyGate::OnSceneReady(const SceneReadyEvent& evt)
{
    // The bus carries ready events for other scenes too, so states this gate does not stand for
    // are ignored. Nothing is published on this route; the gate's remaining states are not
    // announced by it.
    if (_ready || !StandsFor(evt.State()))
        return;
    _ready = true;
    ShowVisuals();
}

void SceneReadyGate::HideVisuals()
{
    // A second pass would clear the lists while their components are still off, and the record
    // needed to switch them on again would be lost.
    if (_visualsHidden)
        return;
    _visualsHidden = true;
    _hiddenRenderers.clear();
    _hiddenCanvases.clear();
    _hiddenRaycasters.clear();

    std::vector<SceneObject*> roots;
    for (const auto& root : _roots)
        if (SceneObject* live = root.Get())
            roots.push_back(live);
    // The test is on the configured list, not on the live one. If roots were configured but have
    // all been destroyed, nothing is hidden, instead of the whole scene being taken as the
    // fallback.
    if (_roots.empty())
    {
        const Engine::World::Scene scene = Object().Scene();
        if (scene.IsValid())
            roots = scene.Roots();
    }
    for (SceneObject* root : roots)
    {
        // The pointers were collected before anything was switched off, so each root is checked
        // again right before its turn.
        if (root == nullptr || !root->IsAlive())
            continue;
        // DisableAll takes a list; passing one root at a time lets the check above run between
        // roots.
        const std::vector<SceneObject*> one{root};
        if (_hideRenderers)
            DisableAll<Engine::Render::Renderer>(one, _includeInactive, _hiddenRenderers);
        if (_hideCanvases)
            DisableAll<Engine::UI::Canvas>(one, _includeInactive, _hiddenCanvases);
        if (_hideGraphicRaycasters)
            DisableAll<Engine::UI::UiRaycaster>(one, _includeInactive, _hiddenRaycasters);
    }
}

void SceneReadyGate::ShowVisuals()
{
    // A gate that hid nothing, for example with _hideOnEnable false, leaves here, so MarkReady
    // still publishes its events but touches no component.
    if (!_visualsHidden)
        return;
    _visualsHidden = false;
    EnableAll(_hiddenRenderers);
    EnableAll(_hiddenCanvases);
    EnableAll(_hiddenRaycasters);
}

} // namespace DIVovoziDozo::SceneFlow
