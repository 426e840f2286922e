/*
 * Takes one popup from binding to completion: the manager initializes it hidden, shows it with a
 * context, and hears back through Complete. Visibility is held in two places that change together,
 * the group's alpha and input flags and the object's active state. Initialize must come before
 * Complete for a result to reach a manager, since the back reference is set there.
 */
#include "framework/ui/UIPopup.h"

#include "framework/ui/UIPopupManager.h"
#include "platform/core/Fields.h"
#include "platform/engine/SceneObject.h"

namespace DIVovoziDozo::UI
{

const Engine::Core::FieldList& UIPopup::Fields()
{
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<UIPopup>().Add("_canvasGroup", &UIPopup::_canvasGroup);
    return list;
}

UIPopupManager* UIPopup::Manager() const
{
    return _manager.Get();
}

void UIPopup::EnsureCanvasGroup()
{
    if (_canvasGroup)
        return;
    // A group already on the object is reused, and one is added only when none is found.
    _canvasGroup = GetComponent<Engine::UI::UiGroup>();
    if (!_canvasGroup)
        _canvasGroup = Object().AddComponent<Engine::UI::UiGroup>();
}

void UIPopup::Initialize(UIPopupManager* manager)
{
    _manager = manager;
    // The group comes first, because the hide skips alpha and input flags without one.
    EnsureCanvasGroup();
    HideImmediate();
}

void UIPopup::Show(const std::any& context)
{
    Object().SetActive(true);
    EnsureCanvasGroup();
    if (_canvasGroup)
    {
        _canvasGroup->SetAlpha(1.0f);
        _canvasGroup->SetInteractable(true);
        _canvasGroup->SetBlocksRaycasts(true);
    }
    OnShow(context);
}

void UIPopup::HideImmediate()
{
    OnHide();
    if (_canvasGroup)
    {
        _canvasGroup->SetAlpha(0.0f);
        _canvasGroup->SetInteractable(false);
        _canvasGroup->SetBlocksRaycasts(false);
    }
    Object().SetActive(false);
}

void UIPopup::Complete(UIPopupResult result)
{
    // Hidden before the report, since the manager runs the requester's callback and then destroys
    // this object.
    HideImmediate();
    if (UIPopupManager* manager = _manager.Get())
        manager->NotifyPopupCompleted(this, result);
}

UIPopup::UIPopup() = default;
UIPopup::~UIPopup() = default;

} // namespace DIVovoziDozo::UI
