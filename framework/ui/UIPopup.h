#pragma once

#include "framework/ui/UIPopupResult.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/UiGroup.h"

#include <any>

namespace DIVovoziDozo::UI
{

class UIPopupManager;

// Base of the popups the popup manager presents. A subclass fills itself from the context in OnShow and calls
// Complete from its buttons.
class UIPopup : public Engine::World::Component
{
  public:
    UIPopup();
    ~UIPopup() override;

    // Activates the popup, makes it opaque, interactable and raycast-blocking, then OnShow(context).
    void Show(const std::any& context);
    // OnHide, then transparent, not interactable, raycast-transparent and deactivated.
    void HideImmediate();
    // Hides at once, then reports the result to the manager that presented it (which destroys the popup). Without a
    // manager the popup is only hidden.
    void Complete(UIPopupResult result);

    UIPopupManager* Manager() const;

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::UiGroup> _canvasGroup;

  protected:
    virtual void OnShow(const std::any& context) = 0;
    virtual void OnHide() {}

  private:
    friend class UIPopupManager;
    void Initialize(UIPopupManager* manager);
    void EnsureCanvasGroup();

    Engine::World::Ref<UIPopupManager> _manager;
};

} // namespace DIVovoziDozo::UI
