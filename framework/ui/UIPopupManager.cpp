/*
 * Runs popups one at a time: ShowPopup queues a request or hands it to Present, which instantiates
 * the template, and completion comes back through NotifyPopupCompleted, which destroys the popup
 * and moves on to the next request. The current popup and current request are set and cleared
 * together, and count as presenting only while the popup object lives. Popups and external handles
 * feed one modal state, which UpdateModalState turns into a backdrop and switched-off raycasters.
 */
#include "framework/ui/UIPopupManager.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIPopup.h"
#include "platform/core/Fields.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/TextureImage.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

namespace DIVovoziDozo::UI
{

using Engine::World::SceneObject;

const Engine::Core::FieldList& UIPopupManager::Fields()
{
    using M = UIPopupManager;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<M>()
            .Add("ignoreRequestsWhilePopupOpen", &M::ignoreRequestsWhilePopupOpen)
            .Add("blockRaycastsWhilePopupOpen", &M::blockRaycastsWhilePopupOpen)
            .Add("blockerColor", &M::blockerColor)
            .Add("backdropStyle", &M::backdropStyle);
    return list;
}

void UIPopupManager::Initialize(UICoreRoot* root)
{
    _root = root;
}

bool UIPopupManager::IsPresenting() const
{
    // An object marked for destruction can still be reachable for a while, so a pending one
    // already counts as gone.
    return _currentRequest.has_value() && _currentPopup.IsAlive() && !_currentPopup->IsPendingDestroy();
}

bool UIPopupManager::HasOpenPopup() const
{
    return IsPresenting() || !_externalModalHandles.empty();
}

UIPopup* UIPopupManager::CurrentPopup() const
{
    return IsPresenting() ? _currentPopup.Get() : nullptr;
}

const Engine::World::Template* UIPopupManager::CurrentPrefab() const
{
    return _currentPopup && _currentRequest ? _currentRequest->Prefab : nullptr;
}

void UIPopupManager::ShowPopup(const Engine::World::Template* prefab, std::any context, Callback callback)
{
    if (prefab == nullptr)
        return;
    PopupRequest request{prefab->Root().Name(), prefab, std::move(context), std::move(callback)};
    // A popup destroyed without completing no longer counts as presented.
    if (_currentRequest && !IsPresenting())
    {
        _currentRequest.reset();
        _currentPopup = nullptr;
    }
    if (IsPresenting())
    {
        // With the ignore flag set the request ends here, and its callback is dropped with it.
        if (!ignoreRequestsWhilePopupOpen)
            _queue.push_back(std::move(request));
        return;
    }
    Present(std::move(request));
}

void UIPopupManager::Present(PopupRequest request)
{
    if (!_root || _root->GetLayerRoot(UICanvasLayer::Popup) == nullptr)
        return;
    Engine::UI::UiRect* container = _root->GetLayerRoot(UICanvasLayer::Popup);
    SceneObject& instance = Engine::World::Instantiate(*request.Prefab, container, false);
    UIPopup* popup = instance.GetComponent<UIPopup>();
    // A template whose root has no UIPopup cannot be presented, so the new instance is destroyed
    // and the request ends without its callback.
    if (popup == nullptr)
    {
        Engine::World::Destroy(instance);
        return;
    }
    // Initialize binds the manager and hides the instance, so it must come before Show, whose work
    // it would otherwise undo.
    popup->Initialize(this);
    // True is passed because _currentPopup is not set yet, and IsPresenting cannot report this
    // popup.
    UpdateModalState(true);
    popup->Show(request.Context);
    instance.Transform().MoveToLastSibling();
    _currentPopup = popup;
    _currentRequest = std::move(request);
}

void UIPopupManager::NotifyPopupCompleted(UIPopup* popup, UIPopupResult result)
{
    // Only the popup now being presented can close the current request, so a late or repeated
    // completion does nothing.
    if (popup == nullptr || !_currentRequest || _currentPopup.Get() != popup)
        return;
    // The popup still counts as open while the callback runs: a request made from it waits its turn.
    if (_currentRequest->Callback)
        _currentRequest->Callback(result);
    // The callback ran outside code that may have taken the popup away, so the reference is tested
    // again.
    if (_currentPopup)
        Engine::World::Destroy(_currentPopup->Object());
    AfterCurrentClosed();
}

void UIPopupManager::AfterCurrentClosed()
{
    // Both are cleared first, or UpdateModalState could still find the closed popup presenting.
    _currentPopup = nullptr;
    _currentRequest.reset();
    if (_queue.empty())
    {
        // False does not force the modal state off: while an external handle is open, the backdrop
        // and the blocked raycasters stay.
        UpdateModalState(false);
        return;
    }
    // Moved out before pop_front destroys the element. With B and C waiting, B is presented and C
    // becomes the front.
    PopupRequest next = std::move(_queue.front());
    _queue.pop_front();
    Present(std::move(next));
}

void UIPopupManager::OnUpdate()
{
    // A popup destroyed by other code without completing: drop it (no callback) and carry on as after a close, so
    // the backdrop and the disabled raycasters do not outlive it.
    if (_currentRequest && !IsPresenting())
        AfterCurrentClosed();
}

void UIPopupManager::UpdateModalState(bool popupAboutToShow)
{
    const bool modal = popupAboutToShow || IsPresenting() || !_externalModalHandles.empty();
    if (!modal)
    {
        DestroyBackdrop();
        RestoreRaycasters();
        return;
    }
    if (!_root || _root->GetLayerRoot(UICanvasLayer::Popup) == nullptr ||
        _root->GetLayerCanvasRoot(UICanvasLayer::Popup) == nullptr)
        return;
    BlockOtherRaycasters();
    EnsureBackdrop();
    ApplyBackdropAppearance();
}

void UIPopupManager::BlockOtherRaycasters()
{
    if (!blockRaycastsWhilePopupOpen)
        return;
    const Engine::World::Transform& container = *_root->GetLayerRoot(UICanvasLayer::Popup);
    // Inactive ones are included, so an object activated while the popup is open has its raycaster
    // off already.
    for (Engine::UI::UiRaycaster* raycaster :
         Engine::World::FindAll<Engine::UI::UiRaycaster>(Engine::World::Inactive::Include))
    {
        const Engine::World::Transform& own = raycaster->Transform();
        // Raycasters inside the popup layer must go on serving the popup, and those on an ancestor
        // of the layer are left on too.
        if (own.IsSelfOrDescendantOf(container) || container.IsSelfOrDescendantOf(own))
            continue;
        const std::int64_t id = raycaster->InstanceId();
        // The first record has to stand: a second one would store the off state set below as the
        // earlier state, and the restore would then leave the raycaster off.
        if (_blockedRaycasters.count(id) != 0)
            continue;
        _blockedRaycasters[id] = BlockedRaycaster{raycaster, raycaster->Enabled()};
        raycaster->SetEnabled(false);
    }
}

void UIPopupManager::RestoreRaycasters()
{
    for (auto& [id, record] : _blockedRaycasters)
    {
        Engine::UI::UiRaycaster* raycaster = record.raycaster.Get();
        // Only one still off as this manager left it: another component may have switched it on meanwhile.
        if (raycaster != nullptr && !raycaster->Enabled())
            raycaster->SetEnabled(record.wasEnabled);
    }
    // Emptied so that the next modal phase records the states it finds then.
    _blockedRaycasters.clear();
}

void UIPopupManager::EnsureBackdrop()
{
    Engine::UI::UiRect* canvasRect = _root->GetLayerCanvasRoot(UICanvasLayer::Popup);
    if (!_backdrop)
    {
        SceneObject& backdrop = SceneObject::Create("PopupBackdrop");
        _backdropGraphic = backdrop.AddComponent<Engine::UI::TextureImage>();
        _backdrop = &backdrop;
    }
    // Parent, stretch and sibling place are set on each call, not only at creation, so a backdrop
    // that was moved returns to the back of the popup canvas.
    _backdrop->Transform().SetParent(canvasRect, false);
    if (auto* rect = dynamic_cast<Engine::UI::UiRect*>(&_backdrop->Transform()))
        rect->StretchToFill();
    _backdrop->Transform().MoveToFirstSibling();
}

void UIPopupManager::ApplyBackdropAppearance()
{
    if (!_backdropGraphic)
        return;
    if (backdropStyle.Enabled())
    {
        _backdropGraphic->SetTexture(backdropStyle.Texture());
        _backdropGraphic->SetColor(backdropStyle.Color());
    }
    else
    {
        // Removes a texture left by an enabled style, which would otherwise show under the plain
        // colour.
        _backdropGraphic->SetTexture(nullptr);
        _backdropGraphic->SetColor(blockerColor);
    }
    // Follows the same flag as the raycaster blocking; with it off, the backdrop is only visual
    // and lets input through.
    _backdropGraphic->SetTakesRaycasts(blockRaycastsWhilePopupOpen);
}

void UIPopupManager::DestroyBackdrop()
{
    if (_backdrop)
        Engine::World::Destroy(*_backdrop);
    _backdrop = nullptr;
    _backdropGraphic = nullptr;
}

void UIPopupManager::SetBackdropStyle(const UIPopupBackdropStyle* style)
{
    // Null goes back to a disabled style, so blockerColor applies again.
    backdropStyle = style != nullptr ? *style : UIPopupBackdropStyle();
    if (_backdrop)
        ApplyBackdropAppearance();
}

int UIPopupManager::BeginExternalModal()
{
    // Handles count up from 1, which leaves 0 free to mean no handle, as UIPopupModalScope uses
    // it.
    const int handle = _nextExternalModalHandle++;
    _externalModalHandles.insert(handle);
    UpdateModalState(false);
    return handle;
}

void UIPopupManager::EndExternalModal(int handle)
{
    // An unknown or already ended handle changes nothing. With handles 1 and 2 open, ending 1
    // keeps the modal state on, because 2 is still in the set.
    if (handle <= 0 || _externalModalHandles.erase(handle) == 0)
        return;
    UpdateModalState(false);
}

void UIPopupManager::OnDestroy()
{
    // The switched-off raycasters belong to other objects and would stay off after the manager is
    // gone.
    DestroyBackdrop();
    RestoreRaycasters();
    _externalModalHandles.clear();
}

UIPopupManager::UIPopupManager() = default;
UIPopupManager::~UIPopupManager() = default;

} // namespace DIVovoziDozo::UI
