/*
 * Queues purchase questions and answers the front one, first in, first out.
 */
#include "platform/iap/ConfirmDialogPresenter.h"

#include "platform/iap/Product.h"

namespace Engine::Iap
{

std::optional<ConfirmDialogPresenter::Request> ConfirmDialogPresenter::Current() const
{
    if (_queue.empty())
        return std::nullopt;
    return _queue.front().Shown;
}

void ConfirmDialogPresenter::Confirm()
{
    Answer(true);
}

void ConfirmDialogPresenter::Cancel()
{
    Answer(false);
}

void ConfirmDialogPresenter::Answer(bool confirmed)
{
    if (_queue.empty())
        return;
    // The request leaves the queue before its callback runs, so a callback that asks or answers
    // another purchase doesn't meet this one again.
    auto done = std::move(_queue.front().Done);
    _queue.pop_front();
    if (done)
        done(confirmed);
}

void ConfirmDialogPresenter::ConfirmPurchase(const Product& product, std::function<void(bool confirmed)> done)
{
    // The product id serves as title when no localized one exists; without metadata the price
    // stays blank.
    Request shown{product.Definition().Id, product.Definition().Id, ""};
    if (const auto& m = product.Metadata())
    {
        if (!m->LocalizedTitle.empty())
            shown.Title = m->LocalizedTitle;
        shown.PriceText = m->LocalizedPriceString;
    }
    _queue.push_back({std::move(shown), std::move(done)});
}

} // namespace Engine::Iap
