#include "game/home/HomeScene.h"

#include "game/home/HomeArt.h"
#include "game/home/HomeScreenController.h"
#include "game/play/GamePlayArt.h"
#include "game/play/GameplayExitPopup.h"
#include "game/shared/QuillmereLocalizedText.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Templates.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"

#include <string>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::Image;
using Engine::UI::Place;
using Engine::World::SceneObject;

namespace
{
const Color kCream(0.98f, 0.95f, 0.88f, 1.0f);
const Color kPill(0.93f, 0.87f, 0.76f, 1.0f);
const Color kBrown(0.24f, 0.16f, 0.10f, 1.0f);
const Color kSoftBrown(0.45f, 0.33f, 0.22f, 1.0f);
const Color kWood(0.62f, 0.42f, 0.25f, 1.0f);
const Color kGreen(0.30f, 0.69f, 0.31f, 1.0f);
const Color kRed(0.84f, 0.29f, 0.24f, 1.0f);
const Color kGold(0.91f, 0.63f, 0.18f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kShadow(0.0f, 0.0f, 0.0f, 0.30f);
const Color kTrack(0.85f, 0.78f, 0.66f, 1.0f);
constexpr int kRadius = 24;
constexpr int kBlur = 14;

Image& AddImage(SceneObject& object, const HomeArt::SpriteRef& sprite, const Color& color)
{
    auto* image = object.AddComponent<Image>();
    image->SetSprite(sprite);
    image->SetColor(color);
    image->SetTakesRaycasts(false);
    return *image;
}

// The soft shadow a panel casts: a sibling drawn before it, 6 px lower.
void AddShadow(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size, int radius)
{
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    auto& object =
        Place(parent, name, anchor, offset + Vector2(0.0f, -6.0f), size + Vector2(2.0f * kBlur, 2.0f * kBlur));
    AddImage(object, GamePlayArt::Shadow(w, h, radius, kBlur), kShadow);
}

SceneObject& Panel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size,
                   Color color = kCream, int radius = kRadius)
{
    AddShadow(parent, name + "Shadow", anchor, offset, size, radius);
    auto& object = Place(parent, name, anchor, offset, size);
    AddImage(object, GamePlayArt::Panel(static_cast<int>(size.x), static_cast<int>(size.y), radius), color);
    return object;
}

Engine::UI::RichTextLabel& RichLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                                     Vector2 size, const std::string& text, float fontSize, bool bold, Color color,
                                     Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter)
{
    auto& object = Place(parent, name, anchor, offset, size);
    auto* label = object.AddComponent<Engine::UI::RichTextLabel>();
    label->SetText(text);
    label->SetFontSize(fontSize);
    label->SetFontStyle(bold ? Engine::UI::FontStyle::Bold : Engine::UI::FontStyle::Normal);
    label->SetColor(color);
    label->SetAlignment(alignment);
    label->SetTakesRaycasts(false);
    // Names and figures stay on one line.
    label->SetWordWrapping(false);
    return *label;
}

// A plain label whose text comes from the string table and follows the language.
Engine::UI::TextLabel& LocalLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                                  Vector2 size, const std::string& key, float fontSize, bool bold, Color color,
                                  Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter)
{
    auto& object = Place(parent, name, anchor, offset, size);
    auto& label = Engine::UI::AddLabel(object, key, fontSize, bold, color);
    label.SetAlignment(alignment);
    auto* text = object.AddComponent<Localization::QuillmereLocalizedText>();
    text->entryKey = key;
    return label;
}

// A rounded, shadowed button with an icon over a localised caption.
Engine::UI::Button& IconButton(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                               const HomeArt::SpriteRef& icon, Color fill, const std::string& captionKey)
{
    const Vector2 size(190.0f, 190.0f);
    AddShadow(parent, name + " Shadow", anchor, offset, size, 40);
    auto& object = Place(parent, name, anchor, offset, size);
    auto* image = object.AddComponent<Image>();
    image->SetSprite(GamePlayArt::Panel(190, 190, 40));
    image->SetColor(fill);
    auto* button = object.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(image);
    auto& glyph = Place(object, "Icon", {0.5f, 0.5f}, {0.0f, 22.0f}, {100.0f, 100.0f});
    AddImage(glyph, icon, kWhite);
    LocalLabel(object, "Caption", {0.5f, 0.5f}, {0.0f, -60.0f}, {186.0f, 50.0f}, captionKey, 30.0f, true, kWhite);
    return *button;
}

Engine::UI::Button& TextButton(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                               Vector2 size, Color fill, const std::string& captionKey, float fontSize)
{
    const int w = static_cast<int>(size.x), h = static_cast<int>(size.y);
    const int radius = std::min(h / 2, 48);
    AddShadow(parent, name + " Shadow", anchor, offset, size, radius);
    auto& object = Place(parent, name, anchor, offset, size);
    auto* image = object.AddComponent<Image>();
    image->SetSprite(GamePlayArt::Panel(w, h, radius));
    image->SetColor(fill);
    auto* button = object.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(image);
    LocalLabel(object, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, size, captionKey, fontSize, true, kWhite);
    return *button;
}

SceneObject& Icon(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, float size,
                  const HomeArt::SpriteRef& sprite, Color color = kWhite)
{
    auto& object = Place(parent, name, anchor, offset, {size, size});
    AddImage(object, sprite, color);
    return object;
}

SceneObject& ScreenCanvas(const std::string& name, int sortingOrder)
{
    auto& object = SceneObject::Create(name);
    auto* canvas = object.AddComponent<Engine::UI::Canvas>();
    canvas->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(sortingOrder);
    auto* scaler = object.AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    return object;
}

void BuildTopBar(SceneObject& canvas, HomeScreenController& home)
{
    auto& bar = Panel(canvas, "TopBar", {0.5f, 1.0f}, {0.0f, -120.0f}, {1020.0f, 180.0f});

    auto& frame = Place(bar, "AvatarFrame", {0.0f, 0.5f}, {100.0f, 0.0f}, {136.0f, 136.0f});
    AddImage(frame, HomeArt::Disc(136), kWood);
    Icon(frame, "AvatarGlyph", {0.5f, 0.5f}, {0.0f, 0.0f}, 120.0f, HomeArt::Person(120), kCream);
    auto& avatar = Place(frame, "Avatar", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
    auto* avatarImage = avatar.AddComponent<Image>();
    avatarImage->SetTakesRaycasts(false);
    home.avatarImage = avatarImage;

    home.playerNameLabel = &RichLabel(bar, "PlayerName", {0.0f, 0.5f}, {420.0f, 28.0f}, {460.0f, 70.0f}, "Player",
                                      42.0f, true, kBrown, Engine::UI::TextAlignment::MiddleLeft);
    home.adsStatusLabel = &RichLabel(bar, "AdsStatus", {0.0f, 0.5f}, {420.0f, -34.0f}, {460.0f, 50.0f}, "Ads active",
                                     30.0f, false, kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);

    auto& coins = Place(bar, "CoinsPill", {1.0f, 0.5f}, {-190.0f, 0.0f}, {320.0f, 120.0f});
    AddImage(coins, GamePlayArt::Panel(320, 120, 60), kPill);
    Icon(coins, "CoinIcon", {0.0f, 0.5f}, {62.0f, 0.0f}, 96.0f, HomeArt::Coin(128));
    home.coinsLabel =
        &RichLabel(coins, "CoinsLabel", {0.5f, 0.5f}, {36.0f, 0.0f}, {220.0f, 100.0f}, "0", 56.0f, true, kBrown);
    auto& vfx = Place(coins, "CoinsCounterVFX", {0.0f, 0.5f}, {62.0f, 0.0f}, {96.0f, 96.0f});
    (void)vfx;
}

void BuildStars(SceneObject& canvas, HomeScreenController& home)
{
    auto& stars = Panel(canvas, "GlobalStars", {1.0f, 1.0f}, {-220.0f, -285.0f}, {300.0f, 110.0f}, kCream, 55);
    Icon(stars, "StarIcon", {0.0f, 0.5f}, {62.0f, 0.0f}, 84.0f, GamePlayArt::Star(96));
    home.totalStarsGlobalLabel =
        &RichLabel(stars, "TotalStarsGlobal", {0.5f, 0.5f}, {36.0f, 0.0f}, {200.0f, 100.0f}, "0", 56.0f, true, kBrown);
}

void BuildTitle(SceneObject& canvas)
{
    auto& shadow = Place(canvas, "TitleShadow", {0.5f, 1.0f}, {4.0f, -494.0f}, {1000.0f, 160.0f});
    Engine::UI::AddLabel(shadow, "Quillmere", 120.0f, true, Color(0.10f, 0.06f, 0.03f, 0.55f));
    auto& title = Place(canvas, "Title", {0.5f, 1.0f}, {0.0f, -488.0f}, {1000.0f, 160.0f});
    Engine::UI::AddLabel(title, "Quillmere", 120.0f, true, Color(1.0f, 0.93f, 0.74f, 1.0f));
    LocalLabel(canvas, "Subtitle", {0.5f, 1.0f}, {0.0f, -600.0f}, {1000.0f, 60.0f}, "Home_Subtitle", 40.0f, false,
               Color(1.0f, 0.93f, 0.80f, 0.95f));
}

void BuildEnvironmentProgress(SceneObject& canvas, HomeScreenController& home)
{
    auto& panel = Panel(canvas, "EnvironmentProgress", {0.5f, 0.0f}, {0.0f, 760.0f}, {960.0f, 220.0f});
    LocalLabel(panel, "Heading", {0.0f, 1.0f}, {300.0f, -46.0f}, {540.0f, 56.0f}, "Home_RoomStars", 36.0f, true,
               kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);
    Icon(panel, "StarIcon", {1.0f, 1.0f}, {-300.0f, -48.0f}, 64.0f, GamePlayArt::Star(96));
    home.starsOwnedLabel = &RichLabel(panel, "StarsOwned", {1.0f, 1.0f}, {-195.0f, -48.0f}, {130.0f, 70.0f}, "0", 56.0f,
                                      true, kBrown, Engine::UI::TextAlignment::MiddleRight);
    RichLabel(panel, "Slash", {1.0f, 1.0f}, {-112.0f, -48.0f}, {40.0f, 70.0f}, "/", 44.0f, false, kSoftBrown);
    home.totalStarsLabel = &RichLabel(panel, "TotalStars", {1.0f, 1.0f}, {-55.0f, -48.0f}, {90.0f, 70.0f}, "0", 44.0f,
                                      false, kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);

    auto& track = Place(panel, "StarBar", {0.5f, 0.0f}, {0.0f, 66.0f}, {860.0f, 52.0f});
    AddImage(track, GamePlayArt::Panel(860, 52, 26), kTrack);
    auto& fill = SceneObject::Create("StarFill", track);
    auto& fillRect = Engine::UI::UiRect::Ensure(fill);
    fillRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    fillRect.SetInsetMin({0.0f, 0.0f});
    fillRect.SetInsetMax({0.0f, 0.0f});
    AddImage(fill, GamePlayArt::Panel(860, 52, 26), kGold);
    home.starsFillAnchor = &fillRect;

    auto& marker = SceneObject::Create("UnlockDoorMarker", track);
    auto& markerRect = Engine::UI::UiRect::Ensure(marker);
    markerRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    markerRect.SetSizeOffset({72.0f, 88.0f});
    AddImage(marker, GamePlayArt::Panel(72, 88, 18), kWood);
    Icon(marker, "Door", {0.5f, 0.5f}, {0.0f, 0.0f}, 60.0f, HomeArt::Door(96));
    marker.SetActive(false);
    home.unlockDoorMarker = &markerRect;
}

void BuildButtons(SceneObject& canvas, HomeScreenController& home)
{
    auto& play = TextButton(canvas, "Play", {0.5f, 0.0f}, {0.0f, 480.0f}, {640.0f, 200.0f}, kGreen, "Home_Play", 84.0f);
    home.playButton = &play;
    const float y = 210.0f;
    home.settingsButton =
        &IconButton(canvas, "settings Button", {0.5f, 0.0f}, {-360.0f, y}, HomeArt::Gear(128), kWood, "Home_Options");
    home.mapButton = &IconButton(canvas, "mappa", {0.5f, 0.0f}, {-120.0f, y}, HomeArt::Map(128), kWood, "Home_Map");
    home.shopButton = &IconButton(canvas, "Shop", {0.5f, 0.0f}, {120.0f, y}, HomeArt::Bag(128), kGold, "Home_Shop");
    home.quitButton =
        &IconButton(canvas, "QuitButton", {0.5f, 0.0f}, {360.0f, y}, HomeArt::Door(128), kRed, "Home_Quit");
}

void BuildQuitPopupTemplate(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* kit = root.AddComponent<Engine::UI::KitPopup>();
    kit->SetDestroyOnClose(true);
    auto& panel = Panel(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {880.0f, 620.0f});
    Icon(panel, "Door", {0.5f, 1.0f}, {0.0f, -90.0f}, 110.0f, HomeArt::Door(128), kWood);
    LocalLabel(panel, "Title", {0.5f, 0.5f}, {0.0f, 110.0f}, {800.0f, 90.0f}, "Quit_Title", 64.0f, true, kBrown);
    auto& body =
        LocalLabel(panel, "BodyQuit", {0.5f, 0.5f}, {0.0f, 10.0f}, {800.0f, 100.0f}, "Quit_Body", 40.0f, false, kBrown);
    TextButton(panel, "Button - Cancel", {0.5f, 0.5f}, {-200.0f, -180.0f}, {340.0f, 140.0f}, kWood, "Common_Cancel",
               48.0f);
    TextButton(panel, "Button - Quit", {0.5f, 0.5f}, {200.0f, -180.0f}, {340.0f, 140.0f}, kRed, "Quit_Confirm", 48.0f);
    auto* switcher = root.AddComponent<ExitPopupLayoutSwitcher>();
    switcher->quitAppObjects.push_back(PopupLayoutEntry{&body.Object(), PlatformVisibility::Any});
}

} // namespace

void HomeScene::RegisterTemplates()
{
    if (!Engine::World::Templates::IsRegistered(QuitPopupTemplate))
        Engine::World::Templates::Register(QuitPopupTemplate, &BuildQuitPopupTemplate);
}

SceneObject& HomeScene::BuildBackdrop()
{
    auto& canvas = ScreenCanvas("HomeBackdrop", -10);
    auto& image = SceneObject::Create("Room", canvas);
    Engine::UI::UiRect::Ensure(image).StretchToFill();
    AddImage(image, HomeArt::Backdrop(360, 640), kWhite);
    return canvas;
}

HomeScene::Roots HomeScene::BuildHud()
{
    RegisterTemplates();
    auto& canvas = ScreenCanvas("HomeCanvas", 0);
    canvas.AddComponent<Engine::UI::UiRaycaster>();
    auto& screen = SceneObject::Create("HomeScreen", canvas);
    Engine::UI::UiRect::Ensure(screen).StretchToFill();
    // Built inactive so the controller binds a finished screen when it is first enabled.
    screen.SetActive(false);
    auto* home = screen.AddComponent<HomeScreenController>();
    BuildTitle(screen);
    BuildTopBar(screen, *home);
    BuildStars(screen, *home);
    BuildEnvironmentProgress(screen, *home);
    BuildButtons(screen, *home);
    home->quitPopupPrefab = Engine::World::TemplateRef(QuitPopupTemplate);
    if (Engine::World::Templates::IsRegistered(OptionsPopupTemplate))
        home->optionsPopupPrefab = Engine::World::TemplateRef(OptionsPopupTemplate);
    screen.SetActive(true);
    return Roots{&canvas, home};
}

} // namespace QLX::Playground
