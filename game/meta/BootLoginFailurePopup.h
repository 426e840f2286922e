#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace QLX::Playground::UI
{

// A self-contained message popup that waits, inactive, in the boot scene: one message (copied to the clipboard
// when tapped), a continue button and two cancel buttons, and one answer for its owner: the first tap on any button
// calls back once and closes it. Shown before it was configured it refuses; activated unconfigured it switches
// itself off again.
class BootLoginFailurePopup : public Engine::World::Component
{
  public:
    // Both kinds of button shown.
    void Configure(const std::string& message, std::function<void()> onContinue, std::function<void()> onCancel);
    void Configure(const std::string& message, std::function<void()> onContinue, std::function<void()> onCancel,
                   bool showContinueButton, bool showCancelButtons);
    void Show();

    bool IsConfigured() const { return _configured; }
    bool IsHandled() const { return _handled; }
    const std::string& CopyText() const { return _copyText; }

    static const Engine::Core::FieldList& Fields();

    // Scene data.
    Engine::World::Ref<Engine::UI::KitPopup> popup;
    Engine::World::Ref<Engine::UI::Canvas> popupCanvas;
    std::int32_t popupSortingOrder = 2000;
    bool forceCanvasSorting = false;
    Engine::World::Ref<Engine::UI::RichTextLabel> messageLabel;
    Engine::World::Ref<Engine::UI::Button> continueButton;
    Engine::World::Ref<Engine::UI::Button> cancelButton;
    Engine::World::Ref<Engine::UI::Button> cancelButtonAlt;

  protected:
    void OnEnable() override;

  private:
    void Answer(bool isContinue);
    void Close();
    void WireButtons();
    void SetUpCopy();

    std::function<void()> _onContinue;
    std::function<void()> _onCancel;
    Engine::World::Ref<Engine::UI::Button> _copyButton;
    std::string _copyText;
    bool _handled = false;
    bool _configured = false;
};

} // namespace QLX::Playground::UI
