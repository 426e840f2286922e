#include "platform/iap/ConfirmDialogView.h"

#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/iap/PurchasingStandIn.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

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

// A child rect anchored at the parent's centre, `centre` pixels from it.
World::SceneObject& Place(World::SceneObject& parent, const std::string& name, Vector2 centre, Vector2 size)
{
    auto& object = World::SceneObject::Create(name, parent);
    auto& rect = UI::UiRect::Ensure(object);
    rect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(centre);
    return object;
}

UI::TextLabel& AddLabel(World::SceneObject& object, const std::string& text, float size, bool bold)
{
    auto* label = object.AddComponent<UI::TextLabel>();
    label->SetText(text);
    label->SetFontSize(size);
    label->SetFontStyle(bold ? UI::FontStyle::Bold : UI::FontStyle::Normal);
    label->SetAlignment(UI::TextAlignment::MiddleCenter);
    label->SetColor(kText);
    // Rich text off: product names come from data and must show as written.
    label->SetRichText(false);
    label->SetTakesRaycasts(false);
    return *label;
}

UI::Button& AddButton(World::SceneObject& parent, const std::string& name, const std::string& text, Vector2 centre,
                      Color color)
{
    auto& object = Place(parent, name, centre, kButtonSize);
    auto* image = object.AddComponent<UI::Image>();
    image->SetColor(color);
    auto* button = object.AddComponent<UI::Button>();
    button->SetTargetGraphic(image);
    auto& caption = Place(object, "Label", {0.0f, 0.0f}, kButtonSize);
    AddLabel(caption, text, 56.0f, true);
    return *button;
}

bool SameRequest(const ConfirmDialogPresenter::Request& a, const ConfirmDialogPresenter::Request& b)
{
    return a.ProductId == b.ProductId && a.Title == b.Title && a.PriceText == b.PriceText;
}

// Without an event system nothing could press the buttons; a scene's own one takes precedence. Checked again
// every frame: the one this view relied on may have gone with its scene or another overlay.
void EnsureEventSystem(World::SceneObject& root)
{
    if (UI::UiEventSystem::Current() != nullptr || root.GetComponent<UI::UiEventSystem>() != nullptr)
        return;
    root.AddComponent<UI::UiEventSystem>();
    if (root.GetComponent<UI::StandalonePointerModule>() == nullptr)
        root.AddComponent<UI::StandalonePointerModule>();
}

} // namespace

std::shared_ptr<ConfirmDialogPresenter> ConfirmDialogView::Install()
{
    Uninstall();
    auto presenter = std::make_shared<ConfirmDialogPresenter>();
    PurchasingStandIn::SetPresenter(presenter);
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

    auto& root = World::SceneObject::Create("PurchaseConfirmDialog");
    World::Scenes::MarkPersistent(root);
    auto* canvas = root.AddComponent<UI::Canvas>();
    canvas->SetRenderMode(UI::CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root.AddComponent<UI::CanvasScaler>();
    scaler->SetScaleMode(UI::CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    root.AddComponent<UI::UiRaycaster>();
    EnsureEventSystem(root);
    auto* view = root.AddComponent<ConfirmDialogView>();
    view->_presenter = presenter;
    view->_shown = *request;
    view->Build();
    ActiveRef() = view;
    return view;
}

void ConfirmDialogView::Build()
{
    auto& root = Object();
    auto& blocker = World::SceneObject::Create("Blocker", root);
    UI::UiRect::Ensure(blocker).StretchToFill();
    blocker.AddComponent<UI::Image>()->SetColor(kBlocker);

    auto& panel = Place(root, "Panel", {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<UI::Image>()->SetColor(kPanel);
    auto& title = Place(panel, "Title", {0.0f, 200.0f}, {800.0f, 180.0f});
    _title = &AddLabel(title, _shown.Title, 64.0f, true);
    auto& price = Place(panel, "Price", {0.0f, 40.0f}, {800.0f, 110.0f});
    _price = &AddLabel(price, _shown.PriceText, 60.0f, false);

    auto& confirm = AddButton(panel, "Confirm", "Confirm", {200.0f, -220.0f}, kConfirm);
    confirm.OnClick().AddListener([this] { Answer(true); });
    _confirm = &confirm;
    auto& cancel = AddButton(panel, "Cancel", "Cancel", {-200.0f, -220.0f}, kCancel);
    cancel.OnClick().AddListener([this] { Answer(false); });
    _cancel = &cancel;
}

void ConfirmDialogView::Answer(bool confirmed)
{
    if (_answered)
        return;
    _answered = true;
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
    EnsureEventSystem(Object());
}

void ConfirmDialogView::TearDown()
{
    _answered = true;
    if (!Object().IsPendingDestroy())
        World::Destroy(Object());
}

} // namespace Engine::Iap
