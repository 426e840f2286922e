#pragma once

#include "platform/iap/IPurchasePresenter.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace Engine::Iap
{

// The model of the window's purchase confirm dialog: one request at a time (later ones wait their turn). The window
// shows Current() ("Buy <title> for <price>?") and forwards its two buttons to Confirm() and Cancel().
class ConfirmDialogPresenter : public IPurchasePresenter
{
  public:
    struct Request
    {
        std::string ProductId;
        std::string Title;
        std::string PriceText;
    };

    std::optional<Request> Current() const;
    void Confirm();
    void Cancel();

    void ConfirmPurchase(const Product& product, std::function<void(bool confirmed)> done) override;

  private:
    void Answer(bool confirmed);

    struct Pending
    {
        Request Shown;
        std::function<void(bool)> Done;
    };
    std::deque<Pending> _queue;
};

} // namespace Engine::Iap
