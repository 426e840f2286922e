#pragma once

#include "platform/engine/Ref.h"
#include "platform/iap/ConfirmDialogPresenter.h"
#include "platform/ui/UiComponent.h"

#include <memory>

namespace Engine::UI
{
class Button;
class TextLabel;
} // namespace Engine::UI

namespace Engine::Iap
{

// The window's purchase confirm dialog: draws the presenter's current request on its own overlay canvas in the
// persistent scene (a dimmed full-screen blocker, a panel with the product title, its price and "Confirm" /
// "Cancel" buttons), answers the presenter from the buttons and then destroys itself. The next queued request gets a
// new dialog on the following frame.
class ConfirmDialogView : public UI::UiComponent
{
  public:
    // Above every game canvas.
    static constexpr int kSortingOrder = 30000;

    // For the windowed game: makes a presenter, hands it to the purchasing stand-in and adds the frame hook that
    // opens a dialog whenever the presenter holds a request. Installing again replaces the earlier hook.
    static std::shared_ptr<ConfirmDialogPresenter> Install();
    static void Uninstall();

    // Opens a dialog for the presenter's current request unless one is already up; the open dialog otherwise.
    static ConfirmDialogView* ShowIfNeeded(const std::shared_ptr<ConfirmDialogPresenter>& presenter);
    // The dialog on screen, if any.
    static ConfirmDialogView* Active();

    const ConfirmDialogPresenter::Request& Shown() const { return _shown; }
    UI::Button* ConfirmButton() const { return _confirm.Get(); }
    UI::Button* CancelButton() const { return _cancel.Get(); }
    UI::TextLabel* TitleLabel() const { return _title.Get(); }
    UI::TextLabel* PriceLabel() const { return _price.Get(); }

  protected:
    void OnUpdate() override;

  private:
    void Build();
    void Answer(bool confirmed);
    void TearDown();

    std::shared_ptr<ConfirmDialogPresenter> _presenter;
    ConfirmDialogPresenter::Request _shown;
    bool _answered = false;
    World::Ref<UI::Button> _confirm;
    World::Ref<UI::Button> _cancel;
    World::Ref<UI::TextLabel> _title;
    World::Ref<UI::TextLabel> _price;
};

} // namespace Engine::Iap
