#pragma once

#include "framework/core/IService.h"
#include "framework/ui/UIPopupBackdropStyle.h"
#include "framework/ui/UIPopupResult.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Color.h"

#include <any>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

namespace Engine::World
{
class Template;
}
namespace Engine::UI
{
class TextureImage;
class UiRaycaster;
} // namespace Engine::UI

namespace DIVovoziDozo::UI
{

class UICoreRoot;
class UIPopup;

// Presents modal popups on the UI root's popup layer, one at a time: later requests wait in arrival order (or are
// dropped when set to ignore them). While anything modal is open (a popup, or an external modal handle) a backdrop
// lies behind the popup layer and every other UI raycaster is off. A popup destroyed without completing is dropped
// (its callback never runs) and the next request presented. When the last modal closes, a raycaster the manager
// switched off that is still off gets back its earlier state; one that other code switched on meanwhile is left
// alone. One switched on and off again by other code counts as still off.
class UIPopupManager : public Engine::World::Component, public IService
{
  public:
    UIPopupManager();
    ~UIPopupManager() override;

    using Callback = std::function<void(UIPopupResult)>;

    struct PopupRequest
    {
        std::string Id;
        const Engine::World::Template* Prefab = nullptr;
        std::any Context;
        UIPopupManager::Callback Callback;
    };

    // The template's root carries a UIPopup; a null template is ignored.
    void ShowPopup(const Engine::World::Template* prefab, std::any context = {}, Callback callback = {});
    bool HasOpenPopup() const;
    UIPopup* CurrentPopup() const;
    // The template the current popup was made from; none while nothing is shown.
    const Engine::World::Template* CurrentPrefab() const;
    std::size_t QueuedCount() const { return _queue.size(); }

    void SetBackdropStyle(const UIPopupBackdropStyle* style);
    int BeginExternalModal();
    void EndExternalModal(int handle);
    // The backdrop object while one is up.
    Engine::World::SceneObject* Backdrop() const { return _backdrop.Get(); }

    // Set by the root when it is created.
    void Initialize(UICoreRoot* root);
    // From UIPopup::Complete.
    void NotifyPopupCompleted(UIPopup* popup, UIPopupResult result);

    static const Engine::Core::FieldList& Fields();

    bool ignoreRequestsWhilePopupOpen = false;
    bool blockRaycastsWhilePopupOpen = true;
    Engine::Math::Color blockerColor = Engine::Math::Color::Clear();
    UIPopupBackdropStyle backdropStyle;

  protected:
    void OnUpdate() override;
    void OnDestroy() override;

  private:
    struct BlockedRaycaster
    {
        Engine::World::Ref<Engine::UI::UiRaycaster> raycaster;
        bool wasEnabled = true;
    };

    bool IsPresenting() const;
    void Present(PopupRequest request);
    void AfterCurrentClosed();
    void UpdateModalState(bool popupAboutToShow);
    void BlockOtherRaycasters();
    void RestoreRaycasters();
    void EnsureBackdrop();
    void ApplyBackdropAppearance();
    void DestroyBackdrop();

    std::deque<PopupRequest> _queue;
    Engine::World::Ref<UIPopup> _currentPopup;
    std::optional<PopupRequest> _currentRequest;
    std::map<std::int64_t, BlockedRaycaster> _blockedRaycasters;
    std::set<int> _externalModalHandles;
    int _nextExternalModalHandle = 1;
    Engine::World::Ref<UICoreRoot> _root;
    Engine::World::Ref<Engine::World::SceneObject> _backdrop;
    Engine::World::Ref<Engine::UI::TextureImage> _backdropGraphic;
};

} // namespace DIVovoziDozo::UI
