/*
 * Keeps one overlay of banner strips in step with the presenter's list. Sync reduces the list to a
 * text signature and compares it with the one last built; on a difference it removes the whole
 * overlay and builds a new one, rather than editing strips in place. The root and the signature
 * live in one static State, shared by the static methods.
 */
#include "platform/ads/PlaceholderBannerView.h"

#include "platform/engine/Destroy.h"
#include "platform/engine/Ref.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace Engine::Ads
{

namespace
{

constexpr Math::Color kStrip{0.12f, 0.14f, 0.20f, 1.0f};
constexpr Math::Color kText{1.0f, 1.0f, 1.0f, 1.0f};
// A phone banner's height on the 1080x1920 reference.
constexpr float kStripHeight = 150.0f;

struct State
{
    World::Ref<World::SceneObject> root;
    std::string shown;
};

State& Current()
{
    static State state;
    return state;
}

// Unit "a" at the top and "b" at the bottom give "a@top;b@bottom;". Placement is left out because
// the strips do not show it, so a change of placement alone causes no rebuild.
std::string Signature(const std::vector<PlaceholderAdPresenter::Banner>& banners)
{
    std::string signature;
    for (const auto& banner : banners)
        signature += banner.Ad.AdUnitId + (banner.Position == BannerPosition::TopCenter ? "@top;" : "@bottom;");
    return signature;
}

void AddStrip(World::SceneObject& root, const PlaceholderAdPresenter::Banner& banner)
{
    const bool top = banner.Position == BannerPosition::TopCenter;
    auto& strip = World::SceneObject::Create(top ? "TopBanner" : "BottomBanner", root);
    UI::UiRect& rect = UI::UiRect::Ensure(strip);
    // The edge value serves as both anchor and pivot height. At the top it is 1, so the strip
    // hangs down from the upper edge; at the bottom it is 0, so it grows upwards.
    const float edge = top ? 1.0f : 0.0f;
    rect.SetAnchors({0.0f, edge}, {1.0f, edge});
    rect.SetPivot({0.5f, edge});
    // The anchors already span the full width, so the zero adds nothing to it and only the height
    // is fixed.
    rect.SetSizeOffset({0.0f, kStripHeight});
    strip.AddComponent<UI::Image>()->SetColor(kStrip);
    auto& text = UI::Place(strip, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, {900.0f, kStripHeight});
    UI::AddLabel(text, "Ad banner", 48.0f, true, kText);
}

} // namespace

void PlaceholderBannerView::Sync(const PlaceholderAdPresenter& presenter)
{
    State& state = Current();
    const std::vector<PlaceholderAdPresenter::Banner> banners = presenter.Banners();
    const std::string signature = Signature(banners);
    // The root is tested too, so an overlay destroyed elsewhere is built again even if the banners
    // did not change. With no banners there is no root, and each call falls through to Remove,
    // which finds nothing to destroy.
    if (state.root && signature == state.shown)
        return;
    Remove();
    if (banners.empty())
        return;
    // No event system of its own: a banner is looked at, and the game's input must stay the game's.
    auto& root = World::SceneObject::Create("PlaceholderBanner");
    // Lets the overlay outlive scene changes, as the banners belong to the presenter and not to a
    // scene.
    World::Scenes::MarkPersistent(root);
    auto* canvas = root.AddComponent<UI::Canvas>();
    canvas->SetRenderMode(UI::CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = root.AddComponent<UI::CanvasScaler>();
    scaler->SetScaleMode(UI::CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    root.AddComponent<UI::UiRaycaster>();
    for (const auto& banner : banners)
        AddStrip(root, banner);
    state.root = &root;
    state.shown = signature;
}

World::SceneObject* PlaceholderBannerView::Root()
{
    return Current().root.Get();
}

void PlaceholderBannerView::Remove()
{
    State& state = Current();
    if (World::SceneObject* root = state.root.Get())
        World::Destroy(*root);
    // Cleared by hand because destruction may be deferred; Sync can then build the next overlay
    // straight away.
    state.root = nullptr;
    state.shown.clear();
}

} // namespace Engine::Ads
