#pragma once

#include "framework/records/AppState.h"
#include "platform/engine/TemplateRef.h"

#include <string>

namespace Engine::Core
{
class FieldList;
}

namespace DIVovoziDozo
{

// The popup the scene-flow host may show when a transition fails or is cancelled, held inside the framework
// settings asset.
class SceneTransitionFailureUiSettings
{
  public:
    bool AutoShowPopup() const { return _autoShowPopup; }
    bool ShowOnCancellation() const { return _showOnCancellation; }
    // A template whose root carries a UIPopup.
    const Engine::World::TemplateRef& FailurePopupPrefab() const { return _failurePopupPrefab; }
    // "{reason}" stands for the failure's reason.
    const std::string& GenericErrorMessage() const { return _genericErrorMessage; }
    const std::string& CancelledMessage() const { return _cancelledMessage; }
    bool RetryOnConfirm() const { return _retryOnConfirm; }
    SceneFlow::AppState FallbackState() const { return _fallbackState; }

    static const Engine::Core::FieldList& Fields();

    bool _autoShowPopup = false;
    bool _showOnCancellation = false;
    Engine::World::TemplateRef _failurePopupPrefab;
    std::string _genericErrorMessage = "Unable to load the requested scene.\n{reason}";
    std::string _cancelledMessage = "Loading cancelled.";
    bool _retryOnConfirm = true;
    SceneFlow::AppState _fallbackState = SceneFlow::AppState::Home;
};

} // namespace DIVovoziDozo
