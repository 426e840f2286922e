#pragma once

#include "platform/ui/UiComponent.h"

namespace Engine::UI
{

// Clips the subtree to this object's rect; the graphic on the same object is drawn only when ShowMaskImage is on
// (it still takes raycasts either way). Points outside the rect do not hit the children.
class Mask : public UiComponent
{
  public:
    bool ShowMaskImage() const { return _showMaskImage; }
    void SetShowMaskImage(bool show) { _showMaskImage = show; }

    static const Core::FieldList& Fields();

  private:
    bool _showMaskImage = true;
};

} // namespace Engine::UI
