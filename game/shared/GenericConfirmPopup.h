/*
 * Declares the confirm popup and the data object that carries its content. A caller either passes
 * a GenericConfirmPopupData as the showing's context or calls Configure on the popup, and both
 * ways store the same data. The public references and flags are the configurable side listed by
 * Fields(), while the private members hold the state of the current showing and the content kept
 * for the next.
 */
#pragma once

#include "framework/ui/UIPopup.h"
#include "platform/engine/Ref.h"

#include <any>
#include <functional>
#include <string>

namespace Engine::UI
{
class Button;
class RichTextLabel;
} // namespace Engine::UI

namespace QLX::Playground::UI
{

// It has to stay copyable, since std::any carries it as context and the popup caches a copy.
// Either callback may be empty; a press then skips the call and goes straight on to closing.
struct GenericConfirmPopupData
{
    GenericConfirmPopupData() = default;
    GenericConfirmPopupData(std::string title, std::string primaryText, std::string secondaryText,
                            std::string confirmLabel, std::string cancelLabel, std::function<void()> onConfirm,
                            std::function<void()> onCancel);

    std::string Title;
    std::string PrimaryText;
    std::string SecondaryText;
    std::string ConfirmLabel;
    std::string CancelLabel;
    std::function<void()> OnConfirm;
    std::function<void()> OnCancel;
};

// A yes/no question for the popup manager: title, main and secondary text, confirm and cancel buttons. Its content
// comes as the manager's context or through Configure; a showing without context repeats the last content.
class GenericConfirmPopup : public DIVovoziDozo::UI::UIPopup
{
  public:
    void Configure(const std::string& title, const std::string& primaryText, const std::string& secondaryText,
                   const std::string& confirmButtonText, const std::string& cancelButtonText,
                   std::function<void()> onConfirm, std::function<void()> onCancel);

    // Stays true from the first content onwards; hiding does not reset it.
    bool HasData() const { return _hasData; }

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> titleLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> primaryLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> secondaryLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> confirmLabel;
    Engine::World::Ref<Engine::UI::RichTextLabel> cancelLabel;
    Engine::World::Ref<Engine::UI::Button> confirmButton;
    Engine::World::Ref<Engine::UI::Button> cancelButton;
    Engine::World::Ref<Engine::UI::Button> cancelButtonAlt;
    bool hideSecondaryWhenEmpty = true;
    // When off, a confirm press still runs the callback but does not complete the popup, so
    // closing is left to other code. closeOnCancel works the same way for cancel.
    bool closeOnConfirm = true;
    bool closeOnCancel = true;

  protected:
    void OnShow(const std::any& context) override;
    void OnHide() override;

  private:
    void ApplyData(const GenericConfirmPopupData& data);
    void WireButtons();
    void HandleConfirm();
    void HandleCancel();

    std::function<void()> _onConfirm;
    std::function<void()> _onCancel;
    // One latch for both buttons, cleared on show and on hide.
    bool _closeTriggered = false;
    bool _hasData = false;
    // Meaningful only while _hasData is true; it includes copies of the callbacks, which therefore
    // live on after the popup hides.
    GenericConfirmPopupData _cachedData;
};

} // namespace QLX::Playground::UI
