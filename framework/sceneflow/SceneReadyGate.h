#pragma once

#include "framework/records/AppState.h"
#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <vector>

namespace DIVovoziDozo::SceneFlow
{

class SceneReadyEvent;

// Keeps a scene invisible and unclickable (renderers, canvases and UI raycasters switched off) until its own code
// calls MarkReady, then shows it again and reports the states it stands for with SceneReadyEvent. A ready record
// from the bus for one of its states (the flow host's time-out among them) reveals the scene too. Readiness is
// one-shot. Showing switches on only what the gate switched off, and only what is still off: one that other code
// switched on meanwhile is left alone. The gate cannot tell "still off" from "switched on and off again by other
// code", so the latter is switched on too.
class SceneReadyGate : public Engine::World::Component
{
  public:
    // The most recently enabled gate, or null.
    static SceneReadyGate* Active() { return _active.Get(); }

    void MarkReady();
    bool IsReady() const { return _ready; }
    bool VisualsHidden() const { return _visualsHidden; }

    static const Engine::Core::FieldList& Fields();

    AppState _state = AppState::Home;
    std::vector<AppState> _additionalStates;
    bool _hideOnEnable = true;
    bool _hideRenderers = true;
    bool _hideCanvases = true;
    bool _hideGraphicRaycasters = true;
    bool _includeInactive = true;
    // Empty: every root object of the gate's own scene.
    std::vector<Engine::World::Ref<Engine::World::SceneObject>> _roots;

    static void ResetState() { _active = nullptr; }

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnSceneReady(const SceneReadyEvent& evt);
    bool StandsFor(AppState state) const;
    void HideVisuals();
    void ShowVisuals();

    std::vector<Engine::World::Ref<Engine::World::Component>> _hiddenRenderers;
    std::vector<Engine::World::Ref<Engine::World::Component>> _hiddenCanvases;
    std::vector<Engine::World::Ref<Engine::World::Component>> _hiddenRaycasters;
    bool _ready = false;
    bool _visualsHidden = false;
    Engine::Core::Subscription _subscription;

    // Weak: an object destroyed without its callbacks (an engine reset) reads as none.
    static Engine::World::Ref<SceneReadyGate> _active;
};

} // namespace DIVovoziDozo::SceneFlow
