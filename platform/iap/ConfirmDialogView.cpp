/*
 * Shows the presenter's front request as a modal dialog and passes the player's choice back.
 * Install registers a per-frame hook that calls ShowIfNeeded, which opens a dialog when a request
 * is waiting and none is on screen. The view keeps a copy of the request it shows and compares it
 * with the presenter's current one, both on each update and when a button is pressed. Closing goes
 * through TearDown, and the next dialog waits until the old one is gone.
 */
#include "platform/iap/ConfirmDialogView.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"

#include <optional>
#include <string>

namespace Engine::Iap
{
namespace
{
using Math::Color;
using Math::Vector2;

// Light text on a dark warm panel; the buttons keep the same contrast.
constexpr Color kBlocker{0.0f, 0.0f, 0.0f, 0.6f};
constexpr Color kPanel{0.16f, 0.13f, 0.11f, 1.0f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kConfirm{0.18f, 0.50f, 0.28f, 1.0f};
constexpr Color kCancel{0.38f, 0.36f, 0.34f, 1.0f};
constexpr Vector2 kPanelSize{900.0f, 720.0f};
// Touch targets well above the 120 px minimum of the reference canvas.
constexpr Vector2 kButtonSize{380.0f, 150.0f};

World::Ref<ConfirmDialogView>& ActiveRef()
{
    static World::Ref<ConfirmDialogView> active;
    return active;
}

struct Installed
{
    std::optional<World::FrameHookId> hook;
};
Installed& Installation()
{
    static Installed installed;
    return installed;
}

// Everything on the dialog sits relative to its parent's centre.
constexpr Vector2 kCentre{0.5f, 0.5f};

// Requests carry no number of their own, so a match of all three texts is what ties a dialog to
// the front of the queue.
bool SameRequest(const ConfirmDialogPresenter::Request& a, const ConfirmDialogPresenter::Request& b)
{
    return a.ProductId == b.ProductId && a.Title == b.Title && a.PriceText == b.PriceText;
}

} // namespace

std::shared_ptr<ConfirmDialogPresenter> ConfirmDialogView::Install()
{
    // Removes an earlier hook and dialog, so repeated installs don't leave two hooks polling
    // different presenters.
    Uninstall();
    auto presenter = std::make_shared<ConfirmDialogPresenter>();
    PurchasingStandIn::SetPresenter(presenter);
    // The captured pointer keeps the presenter alive for as long as the hook is registered.
    Installation().hook = World::FrameHooks::Add(World::FramePhase::Update, [presenter] { ShowIfNeeded(presenter); });
    return presenter;
}

void ConfirmDialogView::Uninstall()
{
    if (auto& hook = Installation().hook)
    {
        World::FrameHooks::Remove(*hook);
        hook.reset();
    }
    if (auto* view = ActiveRef().Get())
        view->TearDown();
}

ConfirmDialogView* ConfirmDialogView::Active()
{
    auto* view = ActiveRef().Get();
    // The reference can still yield a view whose destruction is pending, so both the component and
    // its object are checked.
    if (view == nullptr || view->IsPendingDestroy() || view->Object().IsPendingDestroy())
        return nullptr;
    return view;
}

ConfirmDialogView* ConfirmDialogView::ShowIfNeeded(const std::shared_ptr<ConfirmDialogPresenter>& presenter)
{
    if (presenter == nullptr)
        return nullptr;
    if (auto* dying = ActiveRef().Get(); dying != nullptr && Active() == nullptr)
        return nullptr; // the answered dialog goes at the end of this frame; the next one opens after it
    if (auto* view = Active())
        return view;
    auto request = presenter->Current();
    if (!request)
        return nullptr;

    auto& root = UI::CreateOverlayRoot("PurchaseConfirmDialog", kSortingOrder);
    auto* view = root.AddComponent<ConfirmDialogView>();
    view->_presenter = presenter;
    // A copy, because the front of the queue may change while this dialog is open.
    view->_shown = *request;
    view->Build();
    ActiveRef() = view;
    return view;
}

void ConfirmDialogView::Build()
{
    auto& root = Object();
    UI::AddBlocker(root, kBlocker);

    auto& panel = UI::Place(root, "Panel", kCentre, {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<UI::Image>()->SetColor(kPanel);
    auto& title = UI::Place(panel, "Title", kCentre, {0.0f, 200.0f}, {800.0f, 180.0f});
    _title = &UI::AddLabel(title, _shown.Title, 64.0f, true, kText);
    auto& price = UI::Place(panel, "Price", kCentre, {0.0f, 40.0f}, {800.0f, 110.0f});
    _price = &UI::AddLabel(price, _shown.PriceText, 60.0f, false, kText);

    // The button centres are 400 apart and each button is 380 wide, which leaves a gap of 20 and a
    // row of 780 within the panel's 900.
    auto& confirm =
        UI::AddButton(panel, "Confirm", "Confirm", kCentre, {200.0f, -220.0f}, kButtonSize, kConfirm, 56.0f, kText);
    // Capturing this relies on the button sitting below the view's own object, so that both are
    // destroyed together.
    confirm.OnClick().AddListener([this] { Answer(true); });
    _confirm = &confirm;
    auto& cancel =
        UI::AddButton(panel, "Cancel", "Cancel", kCentre, {-200.0f, -220.0f}, kButtonSize, kCancel, 56.0f, kText);
    cancel.OnClick().AddListener([this] { Answer(false); });
    _cancel = &cancel;
}

void ConfirmDialogView::Answer(bool confirmed)
{
    // The object lingers after an answer until its destruction is carried out, so a second press
    // in that time must do nothing.
    if (_answered)
        return;
    _answered = true;
    // The local copy keeps the presenter alive through the answer. Closing comes first, so the
    // purchase callback already finds this dialog on its way out.
    auto presenter = _presenter;
    TearDown();
    // Only the request this dialog shows is answered: one answered elsewhere meanwhile must not take the next one's.
    if (presenter != nullptr)
    {
        auto current = presenter->Current();
        if (current && SameRequest(*current, _shown))
        {
            if (confirmed)
                presenter->Confirm();
            else
                presenter->Cancel();
        }
    }
}

void ConfirmDialogView::OnUpdate()
{
    if (_answered)
        return;
    auto current = _presenter ? _presenter->Current() : std::nullopt;
    if (!current || !SameRequest(*current, _shown))
    {
        // Answered without this dialog (or the presenter moved on): nothing left to ask.
        _answered = true;
        TearDown();
        return;
    }
    UI::EnsureEventSystem(Object());
}

void ConfirmDialogView::TearDown()
{
    // Reached from Uninstall as well, where the request gets no answer and stays at the front of
    // the queue. The flag stops later presses and updates from acting on a closing dialog.
    _answered = true;
    if (!Object().IsPendingDestroy())
        World::Destroy(Object());
}

} // namespace Engine::Iap
