#pragma once

#include "framework/records/AppState.h"
#include "framework/ui/UIScreenTransitionSettings.h"
#include "platform/assets/Asset.h"
#include "platform/engine/TemplateRef.h"

#include <string>
#include <vector>

namespace DIVovoziDozo::UI
{

// One screen of the UI-core table: its id, its template (whose root carries a UIScreen), and the scene-flow state it
// stands for.
struct UIScreenEntry
{
    // The id, or the template's name when the id is empty.
    std::string Id() const;

    std::string _id;
    Engine::World::TemplateRef _prefab;
    bool _mapToState = false;
    SceneFlow::AppState _state = SceneFlow::AppState::Bootstrap;
    bool _openOnBootstrap = false;

    static const Engine::Core::FieldList& Fields();
};

// The authored UI-core table: the screens, the one shown first and the animation they share.
class UICoreConfig : public Engine::Assets::Asset
{
  public:
    const std::string& InitialScreenId() const { return _initialScreenId; }
    const std::vector<UIScreenEntry>& Screens() const { return _screens; }
    const UIScreenTransitionSettings& DefaultScreenTransitions() const { return _defaultScreenTransitions; }

    // The first entry's template for the id (exact); null for an empty or unknown id.
    const Engine::World::TemplateRef* FindPrefab(const std::string& screenId) const;
    bool TryGetScreenForState(SceneFlow::AppState state, UIScreenEntry& entry) const;

    static const Engine::Core::FieldList& Fields();

    std::string _initialScreenId;
    std::vector<UIScreenEntry> _screens;
    UIScreenTransitionSettings _defaultScreenTransitions;
};

} // namespace DIVovoziDozo::UI
