/*
 * Shows a login failure message and reports the player's choice to its owner through callbacks.
 * Configure stores the callbacks, text and button visibility and must come first; Show then
 * prepares input and canvas as the flags ask, activates the object and opens the popup. A button
 * press goes through Answer, which calls the matching callback and closes. The _configured flag
 * guards both Show and OnEnable, while _handled limits each Configure to one answer.
 */
#include "game/shared/BootLoginFailurePopup.h"

#include "framework/core/EventSystemUtility.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/StackTrace.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"

#include <set>

namespace QLX::Playground::UI
{

const Engine::Core::FieldList& BootLoginFailurePopup::Fields()
{
    using P = BootLoginFailurePopup;
    static const Engine::Core::FieldList list =
        Engine::Core::FieldList::Of<P>()
            .Add("popup", &P::popup)
            .Add("popupCanvas", &P::popupCanvas)
            .Add("popupRaycaster", &P::popupRaycaster)
            .Add("popupSortingOrder", &P::popupSortingOrder)
            .Add("forceEventSystem", &P::forceEventSystem)
            .Add("forceCanvasSorting", &P::forceCanvasSorting)
            .Add("disablePopupBackgroundRaycast", &P::disablePopupBackgroundRaycast)
            .Add("recoverInputOnShow", &P::recoverInputOnShow)
            .Add("messageLabel", &P::messageLabel)
            .Add("continueButton", &P::continueButton)
            .Add("cancelButton", &P::cancelButton)
            .Add("cancelButtonAlt", &P::cancelButtonAlt)
            .Add("useRaycastFilter", &P::useRaycastFilter);
    return list;
}

void BootLoginFailurePopup::OnEnable()
{
    // Configure works on the inactive object and sets this flag, so the activation inside Show
    // passes here.
    if (_configured)
        return;
    // A scene that has the popup active by mistake must not show an empty, unanswerable message.
    Engine::Core::Log::Warning("[BootLoginFailurePopup] Activated without Configure. Disabling.", this);
    Engine::Core::Log::Warning("[BootLoginFailurePopup] Activate stack:\n" + Engine::Core::StackTrace::Current(), this);
    Object().SetActive(false);
}

void BootLoginFailurePopup::Configure(const std::string& message, Callback onContinue, Callback onCancel)
{
    // Shows the continue button and both cancel buttons, as far as they are assigned.
    Configure(message, std::move(onContinue), std::move(onCancel), true, true);
}

void BootLoginFailurePopup::Configure(const std::string& message, Callback onContinue, Callback onCancel,
                                      bool showContinueButton, bool showCancelButtons)
{
    _onContinue = std::move(onContinue);
    _onCancel = std::move(onCancel);
    // Clearing this arms the popup again, so one instance can be configured and answered
    // repeatedly.
    _handled = false;
    _configured = true;
    SetMessage(message);
    SetButtonsVisible(showContinueButton, showCancelButtons);
    WireButtons();
    SetUpTapToCopy();
}

void BootLoginFailurePopup::SetMessage(const std::string& message)
{
    Engine::UI::RichTextLabel* label = messageLabel.Get();
    if (label == nullptr)
    {
        // Without a label the raw message is still kept, so CopyText has something to return.
        _copyText = message;
        return;
    }
    label->SetText(message);
    // The label must catch touches, or the tap that copies the message would never reach its
    // button.
    label->SetTakesRaycasts(true);
    // Read back from the label, so the copied text is what the label reports rather than the
    // argument.
    _copyText = label->Text();
}

void BootLoginFailurePopup::SetButtonsVisible(bool showContinue, bool showCancel)
{
    const auto apply = [](Engine::UI::Button* button, bool visible)
    {
        if (button != nullptr && button->Object().ActiveSelf() != visible)
            button->Object().SetActive(visible);
    };
    apply(continueButton.Get(), showContinue);
    apply(cancelButton.Get(), showCancel);
    apply(cancelButtonAlt.Get(), showCancel);
}

void BootLoginFailurePopup::WireButtons()
{
    // A fresh click event drops every earlier listener, those set in the scene too: these buttons answer the
    // owner only.
    for (Engine::UI::Button* button : {continueButton.Get(), cancelButton.Get(), cancelButtonAlt.Get()})
        if (button != nullptr)
            button->SetOnClick(Engine::UI::UiEvent<>{});
    // Listeners are added only after the events were replaced, so a second Configure does not make
    // one press call a handler twice.
    if (Engine::UI::Button* button = continueButton.Get())
        button->OnClick().AddListener(this, &BootLoginFailurePopup::HandleContinue);
    for (Engine::UI::Button* button : {cancelButton.Get(), cancelButtonAlt.Get()})
        if (button != nullptr)
            button->OnClick().AddListener(this, &BootLoginFailurePopup::HandleCancel);
}

// Makes the message label act as a button. Unlike the answer buttons, its click event is not
// replaced, so _copySubscribed is what keeps repeated Configure calls from adding CopyMessage
// again.
void BootLoginFailurePopup::SetUpTapToCopy()
{
    Engine::UI::RichTextLabel* label = messageLabel.Get();
    if (label == nullptr)
        return;
    if (!_copyButton)
    {
        // A button already on the label is reused with its own transition and target; only a newly
        // added one is set up here.
        Engine::UI::Button* button = label->GetComponent<Engine::UI::Button>();
        if (button == nullptr)
        {
            button = label->Object().AddComponent<Engine::UI::Button>();
            button->SetTransition(Engine::UI::SelectableTransition::None);
            button->SetTargetGraphic(label);
        }
        _copyButton = button;
        // A newly found button has no listener from this popup yet, so the subscription below has
        // to run for it.
        _copySubscribed = false;
    }
    if (!_copySubscribed)
    {
        _copyButton->OnClick().AddListener(this, &BootLoginFailurePopup::CopyMessage);
        _copySubscribed = true;
    }
}

void BootLoginFailurePopup::Show()
{
    if (!_configured)
    {
        Engine::Core::Log::Warning("[BootLoginFailurePopup] Show called before Configure. Ignoring.", this);
        Engine::Core::Log::Warning("[BootLoginFailurePopup] Show stack:\n" + Engine::Core::StackTrace::Current(), this);
        return;
    }
    // This comes before activation, so an event system is in place by the time the popup appears.
    if (forceEventSystem)
        EnsureEventSystem();
    Object().SetActive(true);
    if (forceCanvasSorting)
    {
        ResolveCanvas();
        if (Engine::UI::Canvas* canvas = popupCanvas.Get())
        {
            // The sorting order is meant for this canvas alone, so it needs its own sorting before
            // the number is set.
            canvas->SetOwnSorting(true);
            canvas->SetSortingOrder(popupSortingOrder);
        }
        if (Engine::UI::UiRaycaster* raycaster = popupRaycaster.Get())
            raycaster->SetEnabled(true);
    }
    if (Engine::UI::KitPopup* kit = popup.Get())
        kit->Open();
    // The filter runs once per instance, and before the background step: it may turn raycasts on
    // for graphics inside buttons, and the next step still switches off those named
    // PopupBackground.
    if (useRaycastFilter && !_raycastPrepared)
        ApplyRaycastFilter();
    if (disablePopupBackgroundRaycast)
        DisableBackgroundRaycasts();
    if (recoverInputOnShow)
        RecoverInput();
}

void BootLoginFailurePopup::EnsureEventSystem()
{
    DIVovoziDozo::EventSystemUtility::EnsureSingleEventSystem();
    Engine::UI::UiEventSystem* system = Engine::UI::UiEventSystem::Current();
    // The second helper is tried only when the first left no current system; if that fails too,
    // there is nothing to configure.
    if (system == nullptr)
        system = DIVovoziDozo::EventSystemUtility::EnsurePrimaryExists();
    if (system == nullptr)
        return;
    // An existing pointer module is kept, and the standalone one is added only when none is found.
    if (system->GetComponent<Engine::UI::PointerModule>() == nullptr)
        system->Object().AddComponent<Engine::UI::StandalonePointerModule>();
    system->SetEnabled(true);
}

void BootLoginFailurePopup::ResolveCanvas()
{
    // References set beforehand win. The search includes inactive objects because the popup itself
    // may still be inactive.
    if (!popupCanvas)
        popupCanvas = GetInParent<Engine::UI::Canvas>(Engine::World::Inactive::Include);
    if (!popupRaycaster && popupCanvas)
        popupRaycaster = popupCanvas->GetComponent<Engine::UI::UiRaycaster>();
}

// Collects the graphics that may catch touches, then sets every graphic under the popup by
// membership. With a backdrop, a title, the message label and a continue button holding an icon,
// the label, the button's graphic and the icon stay touchable while the backdrop and title do not.
void BootLoginFailurePopup::ApplyRaycastFilter()
{
    std::set<const Engine::UI::Graphic*> allowed;
    for (Engine::UI::Button* button : {continueButton.Get(), cancelButton.Get(), cancelButtonAlt.Get()})
        if (button != nullptr)
            for (Engine::UI::Graphic* graphic :
                 button->Object().GetAllInChildren<Engine::UI::Graphic>(Engine::World::Inactive::Include))
                allowed.insert(graphic);
    if (Engine::UI::RichTextLabel* label = messageLabel.Get())
        allowed.insert(label);
    // Hidden graphics are included, so a button that is inactive now is already right when a later
    // Configure shows it.
    for (Engine::UI::Graphic* graphic :
         Object().GetAllInChildren<Engine::UI::Graphic>(Engine::World::Inactive::Include))
        graphic->SetTakesRaycasts(allowed.count(graphic) != 0);
    _raycastPrepared = true;
}

void BootLoginFailurePopup::DisableBackgroundRaycasts()
{
    // Starting from the canvas also reaches backgrounds that lie outside the popup's own object.
    const Engine::World::SceneObject& root = popupCanvas ? popupCanvas->Object() : Object();
    for (Engine::UI::Image* image : root.GetAllInChildren<Engine::UI::Image>(Engine::World::Inactive::Include))
        if (image->Object().Name() == "PopupBackground")
            image->SetTakesRaycasts(false);
}

// Switches on input parts that already exist and, unlike EnsureEventSystem, creates none. Without
// any event system it returns before the canvas and raycaster are enabled.
void BootLoginFailurePopup::RecoverInput()
{
    ResolveCanvas();
    Engine::UI::UiEventSystem* system = Engine::UI::UiEventSystem::Current();
    if (system == nullptr)
    {
        // An inactive event system may not be the current one, so the search includes inactive
        // objects and takes the first found.
        const auto all = Engine::World::FindAll<Engine::UI::UiEventSystem>(Engine::World::Inactive::Include);
        if (!all.empty())
            system = all.front();
    }
    if (system == nullptr)
        return;
    system->Object().SetActive(true);
    system->SetEnabled(true);
    // Made current only after its object and component are on, so later lookups through Current
    // find a working system.
    Engine::UI::UiEventSystem::SetCurrent(system);
    if (auto* module = system->GetComponent<Engine::UI::StandalonePointerModule>())
    {
        module->SetEnabled(true);
        module->Object().SetActive(true);
    }
    if (Engine::UI::Canvas* canvas = popupCanvas.Get())
        canvas->SetEnabled(true);
    if (Engine::UI::UiRaycaster* raycaster = popupRaycaster.Get())
        raycaster->SetEnabled(true);
}

void BootLoginFailurePopup::HandleContinue()
{
    Answer(_onContinue);
}

void BootLoginFailurePopup::HandleCancel()
{
    Answer(_onCancel);
}

void BootLoginFailurePopup::Answer(const Callback& callback)
{
    if (_handled)
        return;
    // Set before the callback runs, so another press during it is ignored.
    _handled = true;
    // A copy: the owner may configure the popup again from inside its callback.
    const Callback call = callback;
    // An empty callback is allowed; the popup then just closes.
    if (call)
        call();
    if (Engine::UI::KitPopup* kit = popup.Get())
        kit->Close();
    else
        Object().SetActive(false);
}

void BootLoginFailurePopup::CopyMessage()
{
    Engine::UI::Clipboard::SetText(_copyText);
    Engine::Core::Log::Info("[BootLoginFailurePopup] Copied login report to clipboard.", this);
}

} // namespace QLX::Playground::UI
