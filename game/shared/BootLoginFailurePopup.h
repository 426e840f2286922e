#pragma once

#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::UI
{
class Button;
class Canvas;
class KitPopup;
class RichTextLabel;
class UiRaycaster;
} // namespace Engine::UI

namespace QLX::Playground::UI
{

// A message with a continue button and up to two cancel buttons that waits, inactive, in the boot scene. It must
// be seen and usable even when the boot scene's input set-up is incomplete, so it can force one event system,
// lift its canvas above everything, limit what catches touches and switch input back on when it shows. The owner
// is called back once per Configure; tapping the message copies it to the clipboard.
class BootLoginFailurePopup : public Engine::World::Component
{
  public:
    using Callback = std::function<void()>;

    void Configure(const std::string& message, Callback onContinue, Callback onCancel);
    void Configure(const std::string& message, Callback onContinue, Callback onCancel, bool showContinueButton,
                   bool showCancelButtons);
    // Must follow Configure.
    void Show();

    bool IsConfigured() const { return _configured; }
    bool IsHandled() const { return _handled; }
    const std::string& CopyText() const { return _copyText; }
    Engine::UI::Button* CopyButton() const { return _copyButton.Get(); }

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::KitPopup> popup;
    Engine::World::Ref<Engine::UI::Canvas> popupCanvas;
    Engine::World::Ref<Engine::UI::UiRaycaster> popupRaycaster;
    std::int32_t popupSortingOrder = 2000;
    bool forceEventSystem = false;
    bool forceCanvasSorting = false;
    bool disablePopupBackgroundRaycast = true;
    bool recoverInputOnShow = true;
    Engine::World::Ref<Engine::UI::RichTextLabel> messageLabel;
    Engine::World::Ref<Engine::UI::Button> continueButton;
    Engine::World::Ref<Engine::UI::Button> cancelButton;
    Engine::World::Ref<Engine::UI::Button> cancelButtonAlt;
    bool useRaycastFilter = false;

  protected:
    void OnEnable() override;

  private:
    void SetMessage(const std::string& message);
    void SetButtonsVisible(bool showContinue, bool showCancel);
    void WireButtons();
    void SetUpTapToCopy();
    void EnsureEventSystem();
    void ResolveCanvas();
    void ApplyRaycastFilter();
    void DisableBackgroundRaycasts();
    void RecoverInput();
    void HandleContinue();
    void HandleCancel();
    void Answer(const Callback& callback);
    void CopyMessage();

    Callback _onContinue;
    Callback _onCancel;
    Engine::World::Ref<Engine::UI::Button> _copyButton;
    std::string _copyText;
    bool _handled = false;
    bool _raycastPrepared = false;
    bool _configured = false;
    bool _copySubscribed = false;
};

} // namespace QLX::Playground::UI
