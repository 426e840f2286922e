/*
 * Ties one external modal handle to the time a component is enabled. The handle doubles as the
 * state, with 0 for none, so repeated enabling, disabling or destroying neither takes a second
 * handle nor ends one twice.
 */
#include "framework/ui/UIPopupModalScope.h"

#include "framework/ui/UIPopupManager.h"

namespace DIVovoziDozo::UI
{

void UIPopupModalScope::Initialize(UIPopupManager* popupManager)
{
    if (_popupManager.Get() == popupManager && _modalHandle != 0)
        return;
    // Must precede the new reference, since the old handle means something only to the manager
    // that issued it.
    Release();
    _popupManager = popupManager;
    Acquire();
}

void UIPopupModalScope::OnEnable()
{
    Acquire();
}

void UIPopupModalScope::OnDisable()
{
    Release();
}

void UIPopupModalScope::OnDestroy()
{
    Release();
}

void UIPopupModalScope::Acquire()
{
    if (_modalHandle == 0 && _popupManager)
        _modalHandle = _popupManager->BeginExternalModal();
}

void UIPopupModalScope::Release()
{
    if (_modalHandle != 0 && _popupManager)
        _popupManager->EndExternalModal(_modalHandle);
    _modalHandle = 0;
}

UIPopupModalScope::UIPopupModalScope() = default;
UIPopupModalScope::~UIPopupModalScope() = default;

} // namespace DIVovoziDozo::UI
