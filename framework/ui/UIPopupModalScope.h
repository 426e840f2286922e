#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

namespace DIVovoziDozo::UI
{

class UIPopupManager;

// Put on a popup shown outside the manager: while enabled it holds one external modal handle on the manager, so the
// manager shows its backdrop and blocks the other raycasters.
class UIPopupModalScope : public Engine::World::Component
{
  public:
    UIPopupModalScope();
    ~UIPopupModalScope() override;

    // Nothing when already bound to that manager with a handle; otherwise gives back the old handle and takes one.
    void Initialize(UIPopupManager* popupManager);
    int Handle() const { return _modalHandle; }

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void Acquire();
    void Release();

    Engine::World::Ref<UIPopupManager> _popupManager;
    int _modalHandle = 0;
};

} // namespace DIVovoziDozo::UI
