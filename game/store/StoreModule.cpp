/*
 * Builds the store and daily reward screens in code and registers them with the engine. Register
 * names the component types and hands over one builder function per template. The builders share a
 * few helpers: Node makes a placed object, and Panel, Label, Icon and ButtonWith put the visible
 * parts on it. Each builder then wires the widgets it made into a controller or view component,
 * which fills them at run time. The store popup refers to its row template by name, and the scene
 * helpers at the end add the provider and the open button.
 */
#include "game/store/StoreModule.h"

#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/home/HomeSceneLinks.h"
#include "game/play/GamePlayArt.h"
#include "game/shared/QuillmereLocalizedText.h"
#include "game/store/DailyItemView.h"
#include "game/store/DailyPopupController.h"
#include "game/store/StoreArt.h"
#include "game/store/StoreCatalog.h"
#include "game/store/StoreItemView.h"
#include "game/store/StoreOpenButton.h"
#include "game/store/StorePopupController.h"
#include "game/store/StorePopupProvider.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/assets/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Templates.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/VerticalLayout.h"

#include <string>

namespace QLX::Playground::UI::Store
{
namespace
{

using Daily::DailyItemView;
using Daily::DailyPopupController;
using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::RichTextLabel;
using Engine::World::SceneObject;

// Separate from the palette in StoreArt: green, red and white have the same values there, but
// cream and gold differ, so a change of colour may be needed in both places.
const Color kCream{0.98f, 0.95f, 0.88f, 1.0f};
const Color kCard{1.0f, 0.99f, 0.96f, 1.0f};
const Color kText{0.24f, 0.16f, 0.10f, 1.0f};
const Color kGreen{0.30f, 0.69f, 0.31f, 1.0f};
const Color kWood{0.62f, 0.42f, 0.25f, 1.0f};
const Color kRed{0.84f, 0.29f, 0.24f, 1.0f};
const Color kGold{0.96f, 0.74f, 0.20f, 1.0f};
const Color kShadow{0.0f, 0.0f, 0.0f, 0.30f};
const Color kWhite{1.0f, 1.0f, 1.0f, 1.0f};

// Both anchors are the same point, so the rectangle does not stretch with its parent, and the size
// offset is its full size.
Engine::UI::UiRect& Rect(SceneObject& object, Vector2 anchor, Vector2 offset, Vector2 size)
{
    Engine::UI::UiRect& rect = Engine::UI::UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetAnchorOffset(offset);
    rect.SetSizeOffset(size);
    return rect;
}

SceneObject& Node(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size)
{
    SceneObject& object = SceneObject::Create(name, parent);
    Rect(object, anchor, offset, size);
    return object;
}

// The sprite is made for the size the object has now, so the rectangle must be set before this
// call. A later resize does not make a new sprite.
Engine::UI::Image& Panel(SceneObject& object, Color color, int radius)
{
    auto* image = object.AddComponent<Engine::UI::Image>();
    const Vector2 size = Engine::UI::UiRect::Ensure(object).SizeOffset();
    image->SetSprite(GamePlayArt::Panel(static_cast<int>(size.x), static_cast<int>(size.y), radius));
    image->SetColor(color);
    return *image;
}

// A soft shadow 6 px below a rounded panel, then the panel itself.
SceneObject& Card(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size,
                  Color color, int radius)
{
    // The shadow is made before the card so that it lies behind it. The extra 24 leaves 12 on each
    // side, matching the 12 passed to Shadow. It is a sibling of the card, so moving or hiding the
    // returned card does not affect it.
    SceneObject& shadow = Node(parent, name + "Shadow", anchor, {offset.x, offset.y - 6.0f}, size + Vector2(24, 24));
    auto* shade = shadow.AddComponent<Engine::UI::Image>();
    shade->SetSprite(GamePlayArt::Shadow(static_cast<int>(size.x), static_cast<int>(size.y), radius, 12));
    shade->SetColor(kShadow);
    shade->SetTakesRaycasts(false);
    SceneObject& card = Node(parent, name, anchor, offset, size);
    Panel(card, color, radius);
    return card;
}

RichTextLabel& Label(SceneObject& parent, const std::string& name, const std::string& text, Vector2 anchor,
                     Vector2 offset, Vector2 size, float fontSize, bool bold, Color color,
                     Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter)
{
    SceneObject& object = Node(parent, name, anchor, offset, size);
    auto* label = object.AddComponent<RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetFontStyle(bold ? Engine::UI::FontStyle::Bold : Engine::UI::FontStyle::Normal);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetWordWrapping(true);
    // Labels sit on top of buttons; if they took raycasts they would catch presses meant for the
    // button below.
    label->SetTakesRaycasts(false);
    return *label;
}

// A label whose text comes from the store's string table.
RichTextLabel& LocalizedLabel(SceneObject& parent, const std::string& name, const std::string& key, Vector2 anchor,
                              Vector2 offset, Vector2 size, float fontSize, bool bold, Color color,
                              Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter)
{
    // The key serves as the text until the localizing component replaces it.
    RichTextLabel& label = Label(parent, name, key, anchor, offset, size, fontSize, bold, color, alignment);
    auto* localized = label.Object().AddComponent<Localization::QuillmereLocalizedText>();
    localized->tableName = StoreModule::StringTable;
    localized->entryKey = key;
    localized->_tmp = &label;
    return label;
}

// The panel supplies the image that is seen and pressed. Callers add captions and icons as
// children through Object().
Engine::UI::Button& ButtonWith(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                               Vector2 size, Color color)
{
    SceneObject& object = Node(parent, name, anchor, offset, size);
    Panel(object, color, 28);
    return *object.AddComponent<Engine::UI::Button>();
}

Engine::UI::Image& Icon(SceneObject& parent, const std::string& name, const std::string& icon, Vector2 anchor,
                        Vector2 offset, float size)
{
    SceneObject& object = Node(parent, name, anchor, offset, {size, size});
    auto* image = object.AddComponent<Engine::UI::Image>();
    // An empty name leaves the image without a sprite; the row template relies on this, as its
    // icon arrives later through Configure.
    image->SetSprite(StoreArt::Icon(icon));
    image->SetPreserveAspect(true);
    image->SetTakesRaycasts(false);
    return *image;
}

// ---- store

void BuildStoreItem(SceneObject& root)
{
    // The row is 900 wide: the icon spans 30 to 160, the texts 190 to 610 and the buy button 645
    // to 875. Widening one of them means moving its neighbours.
    Rect(root, {0.5f, 0.5f}, {0, 0}, {900, 170});
    Panel(root, kCard, 28);
    auto* view = root.AddComponent<StoreItemView>();
    view->iconImage = &Icon(root, "Icon", "", {0.0f, 0.5f}, {95, 0}, 130);
    view->titleLabel = &Label(root, "Title", "", {0.0f, 0.5f}, {400, 32}, {420, 64}, 44, true, kText,
                              Engine::UI::TextAlignment::MiddleLeft);
    RichTextLabel& description = Label(root, "Description", "", {0.0f, 0.5f}, {400, -30}, {420, 70}, 30, false, kText,
                                       Engine::UI::TextAlignment::MiddleLeft);
    // Set up by hand instead of through LocalizedLabel, because the key differs per row and comes
    // from StoreItemView::Configure.
    auto* localized = description.Object().AddComponent<Localization::QuillmereLocalizedText>();
    localized->tableName = StoreModule::StringTable;
    localized->_tmp = &description;
    view->descriptionLabel = &description;
    view->descriptionLocalizedText = localized;
    Engine::UI::Button& buy = ButtonWith(root, "BuyButton", {1.0f, 0.5f}, {-140, 0}, {230, 130}, kGreen);
    view->purchaseButton = &buy;
    view->priceLabel = &Label(buy.Object(), "Price", "", {0.5f, 0.5f}, {0, 0}, {220, 120}, 44, true, kWhite);
    // Made after the icon so that it lies over the icon's lower edge. It starts out active, and
    // Configure hides it until a tag text is set.
    SceneObject& tag = Node(root, "Tag", {0.0f, 0.5f}, {95, -62}, {130, 48});
    Panel(tag, kGold, 22);
    view->durationTagRoot = &tag;
    view->durationTagLabel = &Label(tag, "TagText", "", {0.5f, 0.5f}, {0, 0}, {126, 46}, 30, true, kText);
}

// Keep the label a direct child of the hint: only the label is returned, so its parent is the way
// to the icon and number as a pair.
RichTextLabel& OwnedCounter(SceneObject& bar, const std::string& name, const std::string& icon, float x)
{
    // The label's parent is its hint root: hidden while the booster is locked.
    SceneObject& hint = Node(bar, name + "Hint", {0.5f, 0.5f}, {x, 0}, {200, 110});
    Icon(hint, "Icon", icon, {0.0f, 0.5f}, {55, 0}, 96);
    return Label(hint, name, "0", {0.0f, 0.5f}, {150, 0}, {90, 90}, 48, true, kText,
                 Engine::UI::TextAlignment::MiddleLeft);
}

void BuildStorePopup(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    SceneObject& panel = Card(root, "Panel", {0.5f, 0.5f}, {0, -20}, {1000, 1640}, kCream, 48);
    auto* store = root.AddComponent<StorePopupController>();
    // Named rather than built here; the controller gets a reference to the row template registered
    // under the same constant.
    store->storeItemPrefab = Engine::World::TemplateRef(StoreModule::StoreItemTemplate);
    // Loaded when the popup is built, not when the template is registered.
    store->storeCatalog = Engine::Assets::Resources::Load<StoreCatalog>(StoreCatalog::ResourcePath);

    LocalizedLabel(panel, "Title", "Store_Title", {0.5f, 1.0f}, {0, -90}, {700, 110}, 64, true, kText);
    Engine::UI::Button& close = ButtonWith(panel, "CloseButton", {1.0f, 1.0f}, {-90, -90}, {120, 120}, kRed);
    Label(close.Object(), "X", "X", {0.5f, 0.5f}, {0, 0}, {110, 110}, 56, true, kWhite);
    // The method is given by name, so the compiler does not check it; renaming RequestClose in the
    // controller means changing this string as well.
    close.OnClick().AddAuthoredListener(store, "RequestClose");

    SceneObject& wallet = Card(panel, "Wallet", {0.5f, 1.0f}, {0, -240}, {900, 130}, kCard, 28);
    Icon(wallet, "CoinIcon", "coin", {0.0f, 0.5f}, {80, 0}, 100);
    store->coinsLabel = &Label(wallet, "Coins", "0", {0.0f, 0.5f}, {230, 0}, {200, 100}, 56, true, kText,
                               Engine::UI::TextAlignment::MiddleLeft);
    // Takes the right 560 of the wallet's 900, from 340 on, while the coin label ends at 330. The
    // three counters are centred 180 apart inside it.
    SceneObject& owned = Node(wallet, "Owned", {1.0f, 0.5f}, {-280, 0}, {560, 120});
    store->timeExtendOwnedLabel = &OwnedCounter(owned, "TimeExtendOwned", "time_extend", -180);
    store->timeStopOwnedLabel = &OwnedCounter(owned, "TimeStopOwned", "time_stop", 0);
    store->autoShelfOwnedLabel = &OwnedCounter(owned, "AutoShelfOwned", "auto_shelf", 180);

    // The area runs from 335 to 1485 below the panel's top, starting 30 under the wallet. Rows are
    // 170 high with 20 between them, so six need 1120 of the 1150, and a seventh would run past
    // the end.
    SceneObject& content = Node(panel, "Content", {0.5f, 1.0f}, {0, -910}, {900, 1150});
    auto* layout = content.AddComponent<Engine::UI::VerticalLayout>();
    layout->SetSpacing(20);
    layout->SetChildAlignment(Engine::UI::TextAlignment::UpperCenter);
    // The layout only positions the rows. With size control and expansion off, they keep the 900
    // by 170 set in BuildStoreItem.
    layout->SetControlChildWidth(false);
    layout->SetControlChildHeight(false);
    layout->SetForceExpandWidth(false);
    layout->SetForceExpandHeight(false);
    store->contentRoot = &content;
}

// ---- daily

struct DayReward
{
    const char* icon;
    const char* text;
};

// What the shipped cycle pays per day (the server's table decides; the template shows it).
const DayReward kDayRewards[] = {
    {"coin", "+25"}, {"time_extend", "+1"}, {"coin", "+50"},  {"time_stop", "+1"},
    {"coin", "+75"}, {"auto_shelf", "+1"},  {"coin", "+100"}, {"gift", "+200"},
};

// Builds one day's card and returns the card itself, which carries the DailyItemView. Days count
// from 1: the reward lookup uses day - 1, so a 0 would index before the table.
SceneObject& BuildDay(SceneObject& parent, int day, Vector2 offset)
{
    SceneObject& root = Card(parent, "Day" + std::to_string(day), {0.5f, 1.0f}, offset, {210, 420}, kCard, 28);
    // First under the card, so it tints the card behind everything else on it.
    SceneObject& rays = Node(root, "RadialRays", {0.5f, 0.5f}, {0, 0}, {210, 420});
    Panel(rays, {1.0f, 0.86f, 0.45f, 1.0f}, 28).SetTakesRaycasts(false);
    // The rays and the two markers below start hidden; the view gets references to them so that
    // they can be shown by state.
    rays.SetActive(false);
    LocalizedLabel(root, "DayLabel", "Daily_Day" + std::to_string(day), {0.5f, 1.0f}, {0, -40}, {200, 60}, 34, true,
                   kText);
    // Day 1 reads entry 0 and day 8 entry 7, the gift. The remainder would make a ninth day repeat
    // the first.
    const DayReward& reward = kDayRewards[(day - 1) % 8];
    Icon(root, "RewardIcon", reward.icon, {0.5f, 1.0f}, {0, -125}, 110);
    Label(root, "RewardText", reward.text, {0.5f, 1.0f}, {0, -190}, {200, 50}, 36, true, kText);
    // The claim button spans 85 to 195 above the card's bottom and the x2 button 6 to 78, which
    // leaves 7 between them.
    Engine::UI::Button& claim = ButtonWith(root, "ClaimButton", {0.5f, 0.0f}, {0, 140}, {190, 110}, kGreen);
    LocalizedLabel(claim.Object(), "Text", "Daily_Claim", {0.5f, 0.5f}, {0, 0}, {186, 100}, 30, true, kWhite);
    Engine::UI::Button& x2 = ButtonWith(root, "X2Button", {0.5f, 0.0f}, {0, 42}, {190, 72}, kWood);
    Label(x2.Object(), "Text", "x2 \xE2\x96\xB6", {0.5f, 0.5f}, {0, 0}, {186, 70}, 32, true, kWhite);
    // The ad component drives the x2 button, and the gate component on the same object points to
    // the ad component, so the ad must be created first.
    auto* ad = x2.Object().AddComponent<RewardedAdButton>();
    ad->targetButton = &x2;
    x2.Object().AddComponent<RewardedGateButton>()->rewardedAdButton = ad;
    // Both markers cover the whole card and come last so that they tint everything on it. They
    // take no raycasts, so a shown marker does not itself block the buttons beneath.
    SceneObject& done = Node(root, "Done", {0.5f, 0.5f}, {0, 0}, {210, 420});
    Panel(done, {0.30f, 0.69f, 0.31f, 0.80f}, 28).SetTakesRaycasts(false);
    Label(done, "Check", "\xE2\x9C\x93", {0.5f, 0.5f}, {0, 40}, {200, 200}, 150, true, kWhite);
    done.SetActive(false);
    SceneObject& missed = Node(root, "NotDone", {0.5f, 0.5f}, {0, 0}, {210, 420});
    Panel(missed, {0.35f, 0.32f, 0.30f, 0.75f}, 28).SetTakesRaycasts(false);
    Label(missed, "Cross", "\xE2\x9C\x97", {0.5f, 0.5f}, {0, 40}, {200, 200}, 150, true, kWhite);
    missed.SetActive(false);
    auto* view = root.AddComponent<DailyItemView>();
    // Counted from 1, like the day in the label key, not from 0 like the reward table.
    view->dayIndex = day;
    view->claimButton = &claim;
    view->x2Button = &x2;
    view->doneMarker = &done;
    view->notDoneMarker = &missed;
    view->radialRays = &rays;
    return root;
}

void BuildDailyPopup(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* kit = root.AddComponent<Engine::UI::KitPopup>();
    kit->SetBackground(false);
    // A closed popup is destroyed, so references to its objects must not be kept past closing.
    kit->SetDestroyOnClose(true);
    SceneObject& panel = Card(root, "Panel", {0.5f, 0.5f}, {0, 0}, {1000, 1300}, kCream, 48);
    LocalizedLabel(panel, "Title", "Daily_Title", {0.5f, 1.0f}, {0, -100}, {760, 120}, 60, true, kText);
    auto* daily = root.AddComponent<DailyPopupController>();
    Engine::UI::Button& close = ButtonWith(panel, "CloseButton", {1.0f, 1.0f}, {-90, -90}, {120, 120}, kRed);
    Label(close.Object(), "X", "X", {0.5f, 0.5f}, {0, 0}, {110, 110}, 56, true, kWhite);
    close.OnClick().AddAuthoredListener(daily, "RequestClose");
    for (int day = 1; day <= 8; ++day)
    {
        // Four columns by two rows. Day 6 gives column 1 and row 1, so its card is centred at x =
        // -345 + 230 = -115 and y = -420 - 460 = -880. Cards of 210 by 420 at this pitch leave
        // gaps of 20 across and 40 down.
        const int column = (day - 1) % 4;
        const int row = (day - 1) / 4;
        SceneObject& view = BuildDay(
            panel, day, {-345.0f + 230.0f * static_cast<float>(column), -420.0f - 460.0f * static_cast<float>(row)});
        // Added in day order, so index 0 holds day 1.
        daily->dayItemRoots.emplace_back(&view);
    }
    SceneObject& effect = Node(panel, "CollectVfx", {0.5f, 0.5f}, {0, 0}, {10, 10});
    effect.AddComponent<Engine::Anim::ParticleSystem>();
    // Hidden from the start, so the effect does not show as soon as the popup opens.
    effect.SetActive(false);
    // Repeats the name of the node made above; change the two together.
    daily->collectSuccessVfxPrefab = "CollectVfx";
}

} // namespace

void StoreModule::Register()
{
    StoreCatalog::RegisterType();
    using Engine::Core::TypeRegistry;
    constexpr const char* kModule = "QLX.Playground";
    TypeRegistry::Register<StorePopupController>("QLX.Playground.UI.Store.StorePopupController", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<StoreItemView>("QLX.Playground.UI.Store.StoreItemView", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<StorePopupProvider>("QLX.Playground.UI.Store.StorePopupProvider", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<StoreOpenButton>("QLX.Playground.UI.Store.StoreOpenButton", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<DailyPopupController>("QLX.Playground.UI.Daily.DailyPopupController", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    TypeRegistry::Register<DailyItemView>("QLX.Playground.UI.Daily.DailyItemView", kModule)
        .Bases<Engine::World::Component>()
        .Factory();
    // Only the builder functions are passed here. The names are the constants that TemplateRef
    // uses elsewhere in this module.
    Engine::World::Templates::Register(StoreItemTemplate, &BuildStoreItem);
    Engine::World::Templates::Register(StorePopupTemplate, &BuildStorePopup);
    Engine::World::Templates::Register(DailyPopupTemplate, &BuildDailyPopup);
    // Lets the home scene code recognise a daily popup without knowing its controller type. Only
    // the root object is checked, which is where BuildDailyPopup puts the controller.
    HomeSceneLinks::StoreHooks().holdsDailyPopupController = [](const SceneObject& root)
    { return root.GetComponent<DailyPopupController>() != nullptr; };
}

// Ids are returned as authored: not trimmed, with blanks and duplicates kept, and real-money
// products are included too. If the catalog cannot be loaded, the list is empty.
std::vector<std::string> StoreModule::CatalogPurchaseIds()
{
    std::vector<std::string> ids;
    if (const auto catalog = Engine::Assets::Resources::Load<StoreCatalog>(StoreCatalog::ResourcePath))
        for (const auto& entry : catalog->Entries())
            ids.push_back(entry.PurchaseId);
    return ids;
}

// Makes a new object on each call and does not look for an existing provider, so call it once per
// scene.
StorePopupProvider& StoreModule::AddStoreToScene()
{
    SceneObject& providerObject = SceneObject::Create("StorePopupProvider");
    auto* provider = providerObject.AddComponent<StorePopupProvider>();
    provider->storePopupPrefab = Engine::World::TemplateRef(StorePopupTemplate);
    return *provider;
}

SceneObject& StoreModule::AddStoreOpenButton(SceneObject& parent, Vector2 anchor, Vector2 offset)
{
    // In the 160 square the coin spans 44 to 144 from the bottom and the caption 4 to 44, so they
    // meet without overlapping.
    Engine::UI::Button& open = ButtonWith(parent, "StoreOpenButton", anchor, offset, {160, 160}, kGreen);
    Icon(open.Object(), "Icon", "coin", {0.5f, 0.5f}, {0, 14}, 100);
    LocalizedLabel(open.Object(), "Text", "Store_Open", {0.5f, 0.0f}, {0, 24}, {160, 40}, 28, true, kWhite);
    // The component gets its button here; the store template's name comes from the provider made
    // by AddStoreToScene.
    open.Object().AddComponent<StoreOpenButton>()->button = &open;
    return open.Object();
}

} // namespace QLX::Playground::UI::Store
