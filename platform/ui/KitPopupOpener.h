#pragma once

#include "platform/engine/Ref.h"
#include "platform/engine/TemplateRef.h"
#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

class KitPopup;

// On a button: a click instantiates the popup template under Parent (none = the button's root canvas) and opens its
// KitPopup. Listening only while enabled, so disabling the component stops it.
class KitPopupOpener : public UiComponent
{
  public:
    const World::TemplateRef& PopupTemplate() const { return _popupTemplate; }
    void SetPopupTemplate(World::TemplateRef popupTemplate) { _popupTemplate = std::move(popupTemplate); }
    UiRect* Parent() const { return _parent.Get(); }
    void SetParent(UiRect* parent) { _parent = parent; }

    // The opened popup, or null (unknown template, no KitPopup in it).
    KitPopup* OpenPopup();

    static const Core::FieldList& Fields();

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    void HandleClick();

    World::TemplateRef _popupTemplate;
    World::Ref<UiRect> _parent;
};

} // namespace Engine::UI
