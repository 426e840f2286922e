/*
 * Turns a button click into a new, opened popup. While enabled, the component listens to the
 * Button on its own object; the click handler and outside callers share OpenPopup, which makes a
 * fresh copy of the template per call and returns its KitPopup.
 */
#include "platform/ui/KitPopupOpener.h"

#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"

namespace Engine::UI
{

KitPopup* KitPopupOpener::OpenPopup()
{
    World::Template* popupTemplate = _popupTemplate.Get();
    if (popupTemplate == nullptr)
    {
        Core::Log::Warning("[UI] KitPopupOpener has no popup template '" + _popupTemplate.Name() + "'.", this);
        return nullptr;
    }
    World::Transform* parent = _parent.Get();
    // With no explicit parent the root canvas is used, not the nearest one; with no canvas either,
    // parent stays null.
    if (parent == nullptr)
        if (const UI::Canvas* canvas = Canvas())
            parent = &canvas->RootCanvas().Transform();
    World::SceneObject& copy = World::Instantiate(*popupTemplate, parent, false);
    // Inactive objects are searched too, since a template may be saved switched off and it is Open
    // that activates the popup.
    KitPopup* popup = copy.GetInChildren<KitPopup>(World::Inactive::Include);
    if (popup == nullptr)
    {
        Core::Log::Warning("[UI] Popup template '" + _popupTemplate.Name() + "' has no KitPopup.", this);
        return nullptr;
    }
    popup->Open();
    return popup;
}

void KitPopupOpener::HandleClick()
{
    OpenPopup();
}

void KitPopupOpener::OnEnable()
{
    if (Button* button = GetComponent<Button>())
    {
        // Removing first keeps a single registration, so one click opens one popup even if the
        // handler was already attached.
        button->OnClick().RemoveListener(this, &KitPopupOpener::HandleClick);
        button->OnClick().AddListener(this, &KitPopupOpener::HandleClick);
    }
}

void KitPopupOpener::OnDisable()
{
    if (Button* button = GetComponent<Button>())
        button->OnClick().RemoveListener(this, &KitPopupOpener::HandleClick);
}

const Core::FieldList& KitPopupOpener::Fields()
{
    static const Core::FieldList list =
        Core::FieldList::Of<KitPopupOpener>()
            .Add("_popupTemplate", &KitPopupOpener::_popupTemplate, Core::FieldFlags::Authored)
            .Add("_parent", &KitPopupOpener::_parent, Core::FieldFlags::Authored)
            .Method("OpenPopup", &KitPopupOpener::OpenPopup);
    return list;
}

} // namespace Engine::UI
