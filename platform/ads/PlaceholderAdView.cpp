#include "platform/ads/PlaceholderAdView.h"

#include "platform/ads/AdsStandIn.h"
#include "platform/engine/Destroy.h"
#include "platform/engine/FrameHooks.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/StandalonePointerModule.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiEventSystem.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <cmath>
#include <optional>
#include <string>

namespace Engine::Ads
{
namespace
{
using Math::Color;
using Math::Vector2;

constexpr Color kBlocker{0.0f, 0.0f, 0.0f, 0.75f};
constexpr Color kPanel{0.12f, 0.14f, 0.20f, 1.0f};
constexpr Color kText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Color kClose{0.38f, 0.36f, 0.34f, 1.0f};
constexpr Color kReward{0.18f, 0.50f, 0.28f, 1.0f};
constexpr Vector2 kPanelSize{960.0f, 1500.0f};
// Touch targets well above the 120 px minimum of the reference canvas.
constexpr Vector2 kCloseSize{300.0f, 140.0f};
constexpr Vector2 kRewardSize{520.0f, 150.0f};

World::Ref<PlaceholderAdView>& ActiveRef()
{
    static World::Ref<PlaceholderAdView> active;
    return active;
}

std::optional<World::FrameHookId>& InstalledHook()
{
    static std::optional<World::FrameHookId> hook;
    return hook;
}

World::SceneObject& Place(World::SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                          Vector2 size)
{
    auto& object = World::SceneObject::Create(name, parent);
    auto& rect = UI::UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetSizeOffset(size);
    rect.SetAnchorOffset(offset);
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
    label->SetRichText(false);
    label->SetTakesRaycasts(false);
    return *label;
}

UI::Button& AddButton(World::SceneObject& parent, const std::string& name, const std::string& text, Vector2 anchor,
                      Vector2 offset, Vector2 size, Color color)
{
    auto& object = Place(parent, name, anchor, offset, size);
    auto* image = object.AddComponent<UI::Image>();
    image->SetColor(color);
    auto* button = object.AddComponent<UI::Button>();
    button->SetTargetGraphic(image);
    auto& caption = Place(object, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    AddLabel(caption, text, 52.0f, true);
    return *button;
}

bool SameAd(const AdPresentation& a, const AdPresentation& b)
{
    return a.Format == b.Format && a.AdUnitId == b.AdUnitId && a.Placement == b.Placement;
}

// Whole seconds left, rounded up so "1" shows until the button works; empty once it does.
std::string CountdownText(double seconds)
{
    if (!(seconds > 0.0))
        return "";
    return std::to_string(static_cast<long long>(std::ceil(seconds)));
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

std::shared_ptr<PlaceholderAdPresenter> PlaceholderAdView::Install(double closeDelaySeconds)
{
    Uninstall();
    auto presenter = std::make_shared<PlaceholderAdPresenter>(closeDelaySeconds);
    AdsStandIn::SetPresenter(presenter);
    InstalledHook() = World::FrameHooks::Add(World::FramePhase::Update,
                                             [presenter]
                                             {
                                                 presenter->Update(World::Time::UnscaledDelta());
                                                 ShowIfNeeded(presenter);
                                             });
    return presenter;
}

void PlaceholderAdView::Uninstall()
{
    if (auto& hook = InstalledHook())
    {
        World::FrameHooks::Remove(*hook);
        hook.reset();
    }
    if (auto* view = ActiveRef().Get())
        view->TearDown();
}

PlaceholderAdView* PlaceholderAdView::Active()
{
    auto* view = ActiveRef().Get();
    if (view == nullptr || view->IsPendingDestroy() || view->Object().IsPendingDestroy())
        return nullptr;
    return view;
}

PlaceholderAdView* PlaceholderAdView::ShowIfNeeded(const std::shared_ptr<PlaceholderAdPresenter>& presenter)
{
    if (presenter == nullptr)
        return nullptr;
    if (ActiveRef().Get() != nullptr && Active() == nullptr)
        return nullptr; // the closed view goes at the end of this frame; a following ad opens after it
    if (auto* view = Active())
    {
        // Brought up to date now, whichever runs first this frame: the hook's countdown step or the view's update.
        view->OnUpdate();
        return Active();
    }
    const auto& ad = presenter->Current();
    if (!ad)
        return nullptr;

    auto& root = World::SceneObject::Create("PlaceholderAd");
    World::Scenes::MarkPersistent(root);
    auto* canvas = root.AddComponent<UI::Canvas>();
    canvas->SetRenderMode(UI::CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root.AddComponent<UI::CanvasScaler>();
    scaler->SetScaleMode(UI::CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    root.AddComponent<UI::UiRaycaster>();
    EnsureEventSystem(root);
    auto* view = root.AddComponent<PlaceholderAdView>();
    view->_presenter = presenter;
    view->_shownAd = ad->Ad;
    view->Build(*ad);
    view->Refresh();
    ActiveRef() = view;
    return view;
}

void PlaceholderAdView::Build(const PlaceholderAdPresenter::FullScreenAd& ad)
{
    auto& root = Object();
    auto& blocker = World::SceneObject::Create("Blocker", root);
    UI::UiRect::Ensure(blocker).StretchToFill();
    blocker.AddComponent<UI::Image>()->SetColor(kBlocker);

    auto& panel = Place(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, kPanelSize);
    panel.AddComponent<UI::Image>()->SetColor(kPanel);
    auto& adText = Place(panel, "AdText", {0.5f, 0.5f}, {0.0f, 120.0f}, {800.0f, 300.0f});
    _adLabel = &AddLabel(adText, "Ad", 160.0f, true);
    auto& countdown = Place(panel, "Countdown", {1.0f, 1.0f}, {-340.0f, -100.0f}, {140.0f, 140.0f});
    _countdown = &AddLabel(countdown, "", 64.0f, true);

    auto& close = AddButton(panel, "Close", "Close", {1.0f, 1.0f}, {-170.0f, -100.0f}, kCloseSize, kClose);
    close.OnClick().AddListener([this] { CloseAd(); });
    _close = &close;
    if (ad.Ad.Format == AdFormat::Rewarded)
    {
        auto& reward =
            AddButton(panel, "GrantReward", "Grant reward", {0.5f, 0.0f}, {0.0f, 220.0f}, kRewardSize, kReward);
        reward.OnClick().AddListener([this] { GrantReward(); });
        _reward = &reward;
    }
}

void PlaceholderAdView::Refresh()
{
    const auto& ad = _presenter->Current();
    if (!ad)
        return;
    if (auto* label = _countdown.Get())
        label->SetText(CountdownText(ad->SecondsUntilClose));
    if (auto* close = _close.Get())
        close->SetInteractable(_presenter->CanClose());
    if (auto* reward = _reward.Get())
        reward->SetInteractable(!ad->RewardGranted);
}

void PlaceholderAdView::OnUpdate()
{
    if (_done)
        return;
    const auto* ad = _presenter ? &_presenter->Current() : nullptr;
    if (ad == nullptr || !*ad || !SameAd((*ad)->Ad, _shownAd))
    {
        // Closed without this view, or replaced by another ad (which gets its own view next frame).
        TearDown();
        return;
    }
    EnsureEventSystem(Object());
    Refresh();
}

void PlaceholderAdView::CloseAd()
{
    if (_done || _presenter == nullptr || !_presenter->CanClose())
        return;
    auto presenter = _presenter;
    TearDown();
    presenter->Close();
}

void PlaceholderAdView::GrantReward()
{
    if (_done || _presenter == nullptr)
        return;
    _presenter->GrantReward();
    Refresh();
}

void PlaceholderAdView::TearDown()
{
    _done = true;
    if (!Object().IsPendingDestroy())
        World::Destroy(Object());
}

} // namespace Engine::Ads
