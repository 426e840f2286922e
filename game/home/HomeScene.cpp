/*
 * Builds the home's HUD, its backdrop and its popup templates in code. BuildHud registers the
 * templates first, then creates an inactive screen with a HomeScreenController, lets the Build
 * functions add widgets and store pointers to them in the controller's fields, and activates the
 * screen once those are set. The popup templates follow the same pattern with their own
 * components, but their builders run when a template is instantiated. Positions are offsets from
 * an anchor to a widget's centre, in units of a 1080 by 1920 screen.
 */
#include "game/home/HomeScene.h"

#include "framework/ui/UICoreRoot.h"
#include "framework/ui/UIScreen.h"
#include "framework/ui/UIScreenNavigator.h"
#include "game/ads/AdsBannerAnchor.h"
#include "game/home/HomeArt.h"
#include "game/home/HomeSceneLinks.h"
#include "game/home/HomeScreenController.h"
#include "game/home/OptionsScreenController.h"
#include "game/play/GamePlayArt.h"
#include "game/play/GameplayExitPopup.h"
#include "game/shared/GamePalette.h"
#include "game/shared/QuillmereLocalizedText.h"
#include "game/shared/UiShapes.h"
#include "platform/anim/MinMaxValue.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/Templates.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/KitPopup.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiGroup.h"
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
using namespace Palette;
const Color kPill(0.93f, 0.87f, 0.76f, 1.0f);
const Color kSoftBrown(0.45f, 0.33f, 0.22f, 1.0f);
const Color kGold(0.91f, 0.63f, 0.18f, 1.0f);
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kTrack(0.85f, 0.78f, 0.66f, 1.0f);
constexpr int kRadius = UiShapes::kPanelRadius;

using UiShapes::AddImage;
using UiShapes::AddShadow;

// Fills in the home's usual look, cream with the shared corner radius, for panels that do not ask
// for another.
SceneObject& Panel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset, Vector2 size,
                   Color color = kCream, int radius = kRadius)
{
    return UiShapes::AddPanel(parent, name, anchor, offset, size, color, radius);
}

using UiShapes::AddRichLabel;

// A plain label whose text comes from the string table and follows the language.
Engine::UI::TextLabel& LocalLabel(SceneObject& parent, const std::string& name, Vector2 anchor, Vector2 offset,
                                  Vector2 size, const std::string& key, float fontSize, bool bold, Color color,
                                  Engine::UI::TextAlignment alignment = Engine::UI::TextAlignment::MiddleCenter)
{
    auto& object = Place(parent, name, anchor, offset, size);
    // The label is created holding the key itself; entryKey tells the localising component which
    // entry to show in its place.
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
    // The shadow is a sibling of the button and not its child, so hiding the button alone would
    // leave the shadow on screen. Its radius of 40 matches the button's sprite below.
    AddShadow(parent, name + " Shadow", anchor, offset, size, 40);
    auto& object = Place(parent, name, anchor, offset, size);
    auto* image = object.AddComponent<Image>();
    image->SetSprite(GamePlayArt::Panel(190, 190, 40));
    image->SetColor(fill);
    auto* button = object.AddComponent<Engine::UI::Button>();
    // The image on the button's own object is its target graphic; the icon and the caption are
    // children and move with it.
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
    // Half the height gives fully round ends, capped at 48 so that tall buttons keep flat sides: a
    // height of 80 gives 40, while Play's 200 gives 48 and not 100.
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

// The scaler maps a 1080 by 1920 reference to the real screen, and the sizes in this code are in
// those units. A higher sorting order is drawn over a lower one.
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
    // Centred 120 below the top edge and 180 high, the bar covers 30 to 210 from the top, with 30
    // free on either side of a 1080 wide screen.
    auto& bar = Panel(canvas, "TopBar", {0.5f, 1.0f}, {0.0f, -120.0f}, {1020.0f, 180.0f});

    auto& frame = Place(bar, "AvatarFrame", {0.0f, 0.5f}, {100.0f, 0.0f}, {136.0f, 136.0f});
    AddImage(frame, HomeArt::Disc(136), kWood);
    Icon(frame, "AvatarGlyph", {0.5f, 0.5f}, {0.0f, 0.0f}, 120.0f, HomeArt::Person(120), kCream);
    auto& avatar = Place(frame, "Avatar", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
    // The picture shares its place with the person glyph and starts without a sprite. It ignores
    // raycasts, so it does not catch presses meant for what lies beneath.
    auto* avatarImage = avatar.AddComponent<Image>();
    avatarImage->SetTakesRaycasts(false);
    home.avatarImage = avatarImage;

    // The label is 460 wide around x = 420, so its left-aligned text starts at 190, clear of the
    // avatar frame that ends at 168. The status line below uses the same column.
    home.playerNameLabel = &AddRichLabel(bar, "PlayerName", {0.0f, 0.5f}, {420.0f, 28.0f}, {460.0f, 70.0f}, "Player",
                                         42.0f, true, kBrown, Engine::UI::TextAlignment::MiddleLeft);
    home.adsStatusLabel = &AddRichLabel(bar, "AdsStatus", {0.0f, 0.5f}, {420.0f, -34.0f}, {460.0f, 50.0f}, "Ads active",
                                        30.0f, false, kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);

    auto& coins = Place(bar, "CoinsPill", {1.0f, 0.5f}, {-190.0f, 0.0f}, {320.0f, 120.0f});
    // A radius of 60 is half the pill's height of 120, which makes its ends full half circles.
    AddImage(coins, GamePlayArt::Panel(320, 120, 60), kPill);
    // The coin is drawn at 128 pixels and shown at 96 units, which leaves some detail in hand when
    // the canvas is scaled up on larger screens.
    Icon(coins, "CoinIcon", {0.0f, 0.5f}, {62.0f, 0.0f}, 96.0f, HomeArt::Coin(128));
    home.coinsLabel =
        &AddRichLabel(coins, "CoinsLabel", {0.5f, 0.5f}, {36.0f, 0.0f}, {220.0f, 100.0f}, "0", 56.0f, true, kBrown);
    // The bursts each count-up step plays: a ring pulse and a spray of sparks round the coin.
    auto& vfx = Place(coins, "CoinsCounterVFX", {0.0f, 0.5f}, {62.0f, 0.0f}, {96.0f, 96.0f});
    struct Burst
    {
        const char* name;
        int32_t count;
        float speed;
        Color colour;
    };
    // The pulse is one particle with no speed, so it stays on the coin; the sparks are ten that
    // fly outwards at 2.5.
    for (const Burst& burst : {Burst{"PS_PulseRing", 1, 0.0f, Color(1.0f, 0.86f, 0.40f, 0.8f)},
                               Burst{"PS_StarsBurst", 10, 2.5f, Color(1.0f, 0.95f, 0.70f, 1.0f)}})
    {
        auto& object = SceneObject::Create(burst.name, vfx);
        auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
        system->Main().loop = false;
        // Neither system loops or starts by itself, so something has to play them for a burst to
        // appear. With the emission rate at zero, the burst at time 0 is the sole source of
        // particles.
        system->Main().playOnEnable = false;
        system->Main().duration = 0.4f;
        system->Main().startLifetime = Engine::Anim::MinMaxValue(0.4f);
        system->Main().startSpeed = Engine::Anim::MinMaxValue(burst.speed);
        system->Main().startSize = Engine::Anim::MinMaxValue(0.3f);
        system->Main().startColor = burst.colour;
        // Runs on unscaled time, so the effect still plays while game time is slowed or paused.
        system->Main().useUnscaledTime = true;
        system->Emission().rateOverTime = 0.0f;
        system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, burst.count}};
    }
}

void BuildStars(SceneObject& canvas, HomeScreenController& home)
{
    // Covers 230 to 340 below the top edge, 20 under the top bar, and reaches from 370 to 70 units
    // left of the right edge. The radius of 55 is half the height.
    auto& stars = Panel(canvas, "GlobalStars", {1.0f, 1.0f}, {-220.0f, -285.0f}, {300.0f, 110.0f}, kCream, 55);
    Icon(stars, "StarIcon", {0.0f, 0.5f}, {62.0f, 0.0f}, 84.0f, GamePlayArt::Star(96));
    home.totalStarsGlobalLabel = &AddRichLabel(stars, "TotalStarsGlobal", {0.5f, 0.5f}, {36.0f, 0.0f}, {200.0f, 100.0f},
                                               "0", 56.0f, true, kBrown);
}

// The title sits in the band under the top bar, left of the star pill, so the room's shelves show clear below it.
void BuildTitle(SceneObject& canvas)
{
    const Vector2 anchor(0.0f, 1.0f);
    // The same text again, 3 units right of and 3 below the title, in a dark half-transparent
    // brown; created first so that the title lies over it. A change to the title's text, size or
    // position has to be made in both.
    auto& shadow = Place(canvas, "TitleShadow", anchor, {363.0f, -267.0f}, {600.0f, 100.0f});
    Engine::UI::AddLabel(shadow, "Quillmere", 84.0f, true, Color(0.10f, 0.06f, 0.03f, 0.55f))
        .SetAlignment(Engine::UI::TextAlignment::MiddleLeft);
    auto& title = Place(canvas, "Title", anchor, {360.0f, -264.0f}, {600.0f, 100.0f});
    Engine::UI::AddLabel(title, "Quillmere", 84.0f, true, Color(1.0f, 0.93f, 0.74f, 1.0f))
        .SetAlignment(Engine::UI::TextAlignment::MiddleLeft);
    // Unlike the title, which is a fixed name, the subtitle comes from the string table and
    // changes with the language.
    LocalLabel(canvas, "Subtitle", anchor, {360.0f, -328.0f}, {600.0f, 44.0f}, "Home_Subtitle", 32.0f, false,
               Color(1.0f, 0.93f, 0.80f, 0.95f), Engine::UI::TextAlignment::MiddleLeft);
}

void BuildEnvironmentProgress(SceneObject& canvas, HomeScreenController& home)
{
    // Spans 650 to 870 above the bottom edge, which leaves 35 units over the Play button's top at
    // 615.
    auto& panel = Panel(canvas, "EnvironmentProgress", {0.5f, 0.0f}, {0.0f, 760.0f}, {960.0f, 220.0f});
    LocalLabel(panel, "Heading", {0.0f, 1.0f}, {300.0f, -46.0f}, {540.0f, 56.0f}, "Home_RoomStars", 36.0f, true,
               kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);
    Icon(panel, "StarIcon", {1.0f, 1.0f}, {-300.0f, -48.0f}, 64.0f, GamePlayArt::Star(96));
    // Right-aligned, while the total is left-aligned, so both numbers close up to the slash
    // whatever their digit count. This label ends at 130 from the panel's right edge, the slash is
    // centred at 112, and the total starts at 100.
    home.starsOwnedLabel = &AddRichLabel(panel, "StarsOwned", {1.0f, 1.0f}, {-195.0f, -48.0f}, {130.0f, 70.0f}, "0",
                                         56.0f, true, kBrown, Engine::UI::TextAlignment::MiddleRight);
    AddRichLabel(panel, "Slash", {1.0f, 1.0f}, {-112.0f, -48.0f}, {40.0f, 70.0f}, "/", 44.0f, false, kSoftBrown);
    home.totalStarsLabel = &AddRichLabel(panel, "TotalStars", {1.0f, 1.0f}, {-55.0f, -48.0f}, {90.0f, 70.0f}, "0",
                                         44.0f, false, kSoftBrown, Engine::UI::TextAlignment::MiddleLeft);

    auto& track = Place(panel, "StarBar", {0.5f, 0.0f}, {0.0f, 66.0f}, {860.0f, 52.0f});
    AddImage(track, GamePlayArt::Panel(860, 52, 26), kTrack);
    auto& fill = SceneObject::Create("StarFill", track);
    auto& fillRect = Engine::UI::UiRect::Ensure(fill);
    // Both anchors sit at the track's left edge, so the bar starts with no width. With zero insets
    // its width follows the right anchor alone: moving that to x = 0.5 would cover 430 of the 860
    // units. Non-zero insets would break that proportion.
    fillRect.SetAnchors({0.0f, 0.0f}, {0.0f, 1.0f});
    fillRect.SetInsetMin({0.0f, 0.0f});
    fillRect.SetInsetMax({0.0f, 0.0f});
    AddImage(fill, GamePlayArt::Panel(860, 52, 26), kGold);
    home.starsFillAnchor = &fillRect;

    auto& marker = SceneObject::Create("UnlockDoorMarker", track);
    auto& markerRect = Engine::UI::UiRect::Ensure(marker);
    // Both anchors are the same point, so the marker keeps its 72 by 88 size and can be moved
    // along the track by changing the anchors' x alone. It is taller than the 52 high bar and
    // stands out above and below it.
    markerRect.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    markerRect.SetSizeOffset({72.0f, 88.0f});
    AddImage(marker, GamePlayArt::Panel(72, 88, 18), kWood);
    Icon(marker, "Door", {0.5f, 0.5f}, {0.0f, 0.0f}, 60.0f, HomeArt::Door(96));
    // Starts hidden in the middle of the track; the controller gets its rectangle, through which
    // it can be placed and shown.
    marker.SetActive(false);
    home.unlockDoorMarker = &markerRect;
}

// Where the main banner goes: a strip along the bottom edge, below the buttons. The anchor keeps it away from a
// player who bought the removal of ads.
void BuildBannerSlot(SceneObject& canvas)
{
    auto& slot = SceneObject::Create("BannerSlot", canvas);
    auto& rect = Engine::UI::UiRect::Ensure(slot);
    // Anchored across the full width with the pivot on the bottom edge, so the strip is as wide as
    // the canvas and covers heights 0 to 150.
    rect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    rect.SetPivot({0.5f, 0.0f});
    rect.SetSizeOffset({0.0f, 150.0f});
    rect.SetAnchorOffset({0.0f, 0.0f});
    slot.AddComponent<AdsBannerAnchor>();
}

void BuildButtons(SceneObject& canvas, HomeScreenController& home)
{
    // Covers 415 to 615 above the bottom edge, between the icon row, whose top is at 360, and the
    // progress panel, which starts at 650.
    auto& play = TextButton(canvas, "Play", {0.5f, 0.0f}, {0.0f, 515.0f}, {640.0f, 200.0f}, kGreen, "Home_Play", 84.0f);
    home.playButton = &play;
    // The row clears the banner strip along the bottom edge.
    const float y = 265.0f;
    // Four buttons 190 wide at a pitch of 240 leave gaps of 50 and margins of 85 on a 1080 wide
    // canvas. Their height of 190 around y = 265 gives 170 to 360, which is 20 above the banner
    // strip.
    home.settingsButton =
        &IconButton(canvas, "settings Button", {0.5f, 0.0f}, {-360.0f, y}, HomeArt::Gear(128), kWood, "Home_Options");
    home.mapButton = &IconButton(canvas, "mappa", {0.5f, 0.0f}, {-120.0f, y}, HomeArt::Map(128), kWood, "Home_Map");
    home.shopButton = &IconButton(canvas, "Shop", {0.5f, 0.0f}, {120.0f, y}, HomeArt::Bag(128), kGold, "Home_Shop");
    home.quitButton =
        &IconButton(canvas, "QuitButton", {0.5f, 0.0f}, {360.0f, y}, HomeArt::Door(128), kRed, "Home_Quit");
}

// The painted room is for a "Main" without its 3D room; where the room stands, the room shows instead.
class PaintedRoomFallback : public Engine::World::Component
{
  protected:
    void OnStart() override
    {
        // The hook is a std::function that stays empty until the room link is installed, so it is
        // tested before the call. The test is made once, at start: a room that arrives later does
        // not hide the painting.
        const auto& room = HomeSceneLinks::RoomHooks();
        if (room.switcherPresent && room.switcherPresent())
            Object().SetActive(false);
    }
};

// Builds one instance of the quit popup. The buttons are made without click handlers here, and the
// references to them are dropped, so whatever reacts to them has to find them in the popup.
void BuildQuitPopupTemplate(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* kit = root.AddComponent<Engine::UI::KitPopup>();
    // Closing the popup destroys this instance, so nothing outside should keep pointers into it.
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
    // Lists the body text among the objects of the quit-the-app layout, shown on any platform.
    switcher->quitAppObjects.push_back(PopupLayoutEntry{&body.Object(), PlatformVisibility::Any});
}

Engine::UI::UiRect& Stretch(SceneObject& object)
{
    auto& rect = Engine::UI::UiRect::Ensure(object);
    rect.StretchToFill();
    return rect;
}

// A rounded volume slider: a sand track, a green fill and a white knob at the value.
Engine::UI::Slider& VolumeSlider(SceneObject& parent, const std::string& name, Vector2 offset)
{
    const Vector2 size(600.0f, 64.0f);
    auto& object = Place(parent, name, {0.5f, 1.0f}, offset, size);
    auto* hit = object.AddComponent<Image>();
    // An invisible image over the full 600 by 64 area. It gives the slider a target as high as the
    // knob, where the track alone would offer 28 units.
    hit->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    auto& track = Place(object, "Background", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 28.0f});
    AddImage(track, GamePlayArt::Panel(600, 28, 14), kTrack);
    auto& fillArea = Place(object, "Fill Area", {0.5f, 0.5f}, {0.0f, 0.0f}, {600.0f, 28.0f});
    auto& fill = SceneObject::Create("Fill", fillArea);
    // Stretched over the fill area, then handed to the slider below as the part that shows the
    // value.
    auto& fillRect = Stretch(fill);
    AddImage(fill, GamePlayArt::Panel(600, 28, 14), kGreen);
    // The knob's centre travels 540 units, not the track's 600, because the knob is 64 wide: at
    // either end it reaches 270 + 32 = 302 from the middle, about level with the track's end at
    // 300.
    auto& handleArea = Place(object, "Handle Slide Area", {0.5f, 0.5f}, {0.0f, 0.0f}, {540.0f, 64.0f});
    auto& handle = SceneObject::Create("Handle", handleArea);
    auto& handleRect = Engine::UI::UiRect::Ensure(handle);
    handleRect.SetAnchors({0.0f, 0.5f}, {0.0f, 0.5f});
    handleRect.SetSizeOffset({64.0f, 64.0f});
    AddImage(handle, HomeArt::Disc(64), kWhite);
    auto* slider = object.AddComponent<Engine::UI::Slider>();
    slider->SetTargetGraphic(hit);
    slider->SetFillRect(&fillRect);
    slider->SetHandleRect(&handleRect);
    slider->SetMin(0.0f);
    slider->SetMax(1.0f);
    // Set after the range, and silently so that building the popup does not count as the player
    // changing the volume. Until a stored value is set, the slider shows full.
    slider->SetValueSilently(1.0f);
    return *slider;
}

// The language choice: a pill with the current language that opens a short list under it.
Engine::UI::Dropdown& LanguageDropdown(SceneObject& parent, Vector2 offset)
{
    const Vector2 size(520.0f, 110.0f);
    auto& object = Place(parent, "LanguageDropdown", {0.5f, 1.0f}, offset, size);
    auto* image = object.AddComponent<Image>();
    image->SetSprite(GamePlayArt::Panel(520, 110, 55));
    image->SetColor(kPill);
    auto* dropdown = object.AddComponent<Engine::UI::Dropdown>();
    dropdown->SetTargetGraphic(image);
    auto& caption = Place(object, "Label", {0.5f, 0.5f}, {-20.0f, 0.0f}, {420.0f, 100.0f});
    // Left empty here: the label is handed to the dropdown, which writes the chosen option into
    // it.
    auto& captionLabel = Engine::UI::AddLabel(caption, "", 40.0f, true, kBrown);
    dropdown->SetCaptionText(&captionLabel);
    auto& arrow = Place(object, "Arrow", {1.0f, 0.5f}, {-55.0f, 0.0f}, {50.0f, 50.0f});
    Engine::UI::AddLabel(arrow, "\xE2\x96\xBC", 32.0f, true, kSoftBrown);

    // The list that opens under the pill is built as a pattern: a scroll view with a masked
    // viewport, a content strip and one sample row. The dropdown needs the row's label and the
    // list's rectangle, so both are handed over once they exist.
    auto& templ = SceneObject::Create("Template", object);
    auto* listImage = templ.AddComponent<Image>();
    listImage->SetSprite(GamePlayArt::Panel(520, 240, 24));
    listImage->SetColor(kPill);
    auto* scroll = templ.AddComponent<Engine::UI::ScrollView>();
    auto& templRect = Engine::UI::UiRect::Ensure(templ);
    templRect.SetAnchors({0.0f, 0.0f}, {1.0f, 0.0f});
    // The pivot is on the list's top edge while its anchors are on the pill's bottom edge, so it
    // hangs downwards with a gap of 8. A height of 240 fits exactly two rows of 120, one per
    // language; further languages would have to scroll.
    templRect.SetPivot({0.5f, 1.0f});
    templRect.SetSizeOffset({0.0f, 240.0f});
    templRect.SetAnchorOffset({0.0f, -8.0f});
    auto& viewport = SceneObject::Create("Viewport", templ);
    viewport.AddComponent<Image>();
    // The mask needs an image for its shape, but that image is not shown, so the list's own
    // background stays visible.
    viewport.AddComponent<Engine::UI::Mask>()->SetShowMaskImage(false);
    Stretch(viewport);
    auto& content = SceneObject::Create("Content", viewport);
    auto& contentRect = Engine::UI::UiRect::Ensure(content);
    contentRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    // Pinned to the viewport's top, so when the strip grows with more rows it grows downwards and
    // the first row stays in view.
    contentRect.SetPivot({0.5f, 1.0f});
    contentRect.SetSizeOffset({0.0f, 120.0f});
    contentRect.SetAnchorOffset({0.0f, 0.0f});
    scroll->SetViewport(&Engine::UI::UiRect::Ensure(viewport));
    scroll->SetContent(&contentRect);
    auto& item = SceneObject::Create("Item", content);
    // The row's image has zero alpha: it gives the toggle an area to press without covering the
    // list's background.
    item.AddComponent<Image>()->SetColor(Color(0.98f, 0.94f, 0.86f, 0.0f));
    item.AddComponent<Engine::UI::Toggle>();
    auto& itemRect = Engine::UI::UiRect::Ensure(item);
    itemRect.SetAnchors({0.0f, 1.0f}, {1.0f, 1.0f});
    itemRect.SetPivot({0.5f, 1.0f});
    itemRect.SetSizeOffset({0.0f, 120.0f});
    itemRect.SetAnchorOffset({0.0f, 0.0f});
    auto& itemLabelObject = SceneObject::Create("Item Label", item);
    Stretch(itemLabelObject);
    auto& itemLabel = Engine::UI::AddLabel(itemLabelObject, "", 40.0f, false, kBrown);
    dropdown->SetItemText(&itemLabel);
    dropdown->SetTemplate(&templRect);
    // The pattern itself must stay hidden, or an open list would show under the pill from the
    // start.
    templ.SetActive(false);
    // The order has to match languageDropdownLocaleCodes in BuildOptionsPopupTemplate: index 0 is
    // Italiano and "it", index 1 is English and "en". A language added to one list needs its
    // partner at the same index in the other.
    dropdown->AddOptions(std::vector<std::string>{"Italiano", "English"});
    return *dropdown;
}

// A developer button: its shadow and face are its children, so switching the button off hides all of it.
Engine::UI::Button& SmallButton(SceneObject& parent, const std::string& name, Vector2 offset, Color fill,
                                const std::string& caption)
{
    const Vector2 size(280.0f, 120.0f);
    auto& object = Place(parent, name, {0.5f, 0.0f}, offset, size);
    AddShadow(object, "Shadow", {0.5f, 0.5f}, {0.0f, 0.0f}, size, 30);
    auto& face = Place(object, "Face", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    auto& image = AddImage(face, GamePlayArt::Panel(280, 120, 30), fill);
    // The button's own object has no image, so the face has to take the presses on its behalf.
    image.SetTakesRaycasts(true);
    auto* button = object.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(&image);
    auto& text = Place(object, "Text", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    // The caption is shown as given, without the string table, so developer buttons read the same
    // in both languages.
    Engine::UI::AddLabel(text, caption, 30.0f, true, kWhite);
    return *button;
}

// Builds one instance of the options popup and stores its widgets in the OptionsScreenController
// on the root. The upper rows are placed from the panel's top edge and the lower ones from its
// bottom edge, so the taller developer panel opens up room in between.
void BuildOptionsPopupTemplate(SceneObject& root)
{
    Stretch(root);
    auto* options = root.AddComponent<OptionsScreenController>();
    options->languageDropdownLocaleCodes = {"it", "en"};
    const bool developer = OptionsScreenController::ShouldShowDeveloperButtons();
    // The developer rows take 340 more units. In both cases the top edge stays 170 below the
    // screen's top: the centre is at -170 - 790 = -960 for the tall panel and at -170 - 620 = -790
    // for the short one.
    const Vector2 size(960.0f, developer ? 1580.0f : 1240.0f);
    // Hung from a fixed height, so its rows sit at the same place with or without the developer rows.
    auto& panel = Panel(root, "Panel", {0.5f, 1.0f}, {0.0f, -170.0f - size.y / 2.0f}, size);

    Icon(panel, "Gear", {0.5f, 1.0f}, {-200.0f, -80.0f}, 80.0f, HomeArt::Gear(128), kWood);
    LocalLabel(panel, "Title", {0.5f, 1.0f}, {30.0f, -80.0f}, {500.0f, 90.0f}, "Options_Title", 64.0f, true, kBrown);
    auto& close = Place(panel, "CloseButton", {1.0f, 1.0f}, {-80.0f, -80.0f}, {120.0f, 120.0f});
    auto* closeImage = close.AddComponent<Image>();
    closeImage->SetSprite(HomeArt::Disc(120));
    closeImage->SetColor(kRed);
    auto* closeButton = close.AddComponent<Engine::UI::Button>();
    closeButton->SetTargetGraphic(closeImage);
    auto& cross = Place(close, "X", {0.5f, 0.5f}, {0.0f, 0.0f}, {120.0f, 120.0f});
    Engine::UI::AddLabel(cross, "X", 56.0f, true, kWhite);
    options->closeButton = closeButton;

    LocalLabel(panel, "MusicLabel", {0.5f, 1.0f}, {0.0f, -200.0f}, {800.0f, 56.0f}, "Options_Music", 40.0f, true,
               kSoftBrown);
    options->musicSlider = &VolumeSlider(panel, "MusicSlider", {0.0f, -270.0f});
    LocalLabel(panel, "SfxLabel", {0.5f, 1.0f}, {0.0f, -360.0f}, {800.0f, 56.0f}, "Options_Sfx", 40.0f, true,
               kSoftBrown);
    options->sfxSlider = &VolumeSlider(panel, "SfxSlider", {0.0f, -430.0f});
    LocalLabel(panel, "LanguageLabel", {0.5f, 1.0f}, {0.0f, -525.0f}, {800.0f, 56.0f}, "Options_Language", 40.0f, true,
               kSoftBrown);
    options->legacyLanguageDropdown = &LanguageDropdown(panel, {0.0f, -610.0f});

    LocalLabel(panel, "AccountLabel", {0.5f, 1.0f}, {0.0f, -720.0f}, {800.0f, 56.0f}, "Options_Account", 40.0f, true,
               kSoftBrown);
    // Placeholder text, shown until the popup's code writes the real id through this pointer.
    options->playerIdLabel = &AddRichLabel(panel, "PlayerIdLabel", {0.5f, 1.0f}, {0.0f, -785.0f}, {880.0f, 56.0f},
                                           "Player ID: N/A", 28.0f, false, kBrown);
    auto& copy = TextButton(panel, "CopyID", {0.5f, 1.0f}, {0.0f, -880.0f}, {440.0f, 120.0f}, kWood, "", 40.0f);
    // The caption is the popup's to write (copy, or the Google sign-in); a rich label it finds among the children.
    if (auto* text = copy.Object().FindDescendant("Text"))
    {
        text->SetActive(false);
        auto& caption = AddRichLabel(copy.Object(), "Caption", {0.5f, 0.5f}, {0.0f, 0.0f}, {420.0f, 110.0f}, "Copy ID",
                                     40.0f, true, kWhite);
        (void)caption;
    }
    options->copyPlayerIdButton = &copy;

    // The developer buttons are always there for the popup to find; outside debug builds and --dev runs the popup
    // switches them off when it binds, and the panel leaves no room for them.
    if (developer)
        LocalLabel(panel, "DeveloperLabel", {0.5f, 0.0f}, {0.0f, 600.0f}, {800.0f, 50.0f}, "Options_Developer", 32.0f,
                   true, kSoftBrown);
    const Color dev(0.36f, 0.40f, 0.52f, 1.0f);
    // A grid of three by two: buttons of 280 by 120 at steps of 300 and 140, so the gaps are 20
    // both ways. The rows cover 420 to 540 and 280 to 400 above the panel's bottom, clear of
    // Cancel and Save, which end at 190.
    options->testCoinsButton = &SmallButton(panel, "Button - TestCoins", {-300.0f, 480.0f}, dev, "+100 Coins");
    options->resetProgressButton = &SmallButton(panel, "Button - ResetProgress", {0.0f, 480.0f}, dev, "Reset Progress");
    options->resetTutorialButton =
        &SmallButton(panel, "Button - Reset Tutorial", {300.0f, 480.0f}, dev, "Reset Tutorial");
    options->unlockAllLevelsButton = &SmallButton(panel, "Button - FreeLEvels", {-300.0f, 340.0f}, dev, "Unlock All");
    options->dailyNextButton = &SmallButton(panel, "Button - DailyNext", {0.0f, 340.0f}, dev, "Next Daily Day");
    options->editorModeButton = &SmallButton(panel, "Button - BackDoor", {300.0f, 340.0f}, dev, "Editor Mode");

    // Placed from the bottom edge, so Cancel and Save keep their distance to it at either panel
    // height. Each is 380 wide at 220 from the middle, which leaves 60 between them.
    options->cancelButton = &TextButton(panel, "CancelButton", {0.5f, 0.0f}, {-220.0f, 120.0f}, {380.0f, 140.0f}, kWood,
                                        "Common_Cancel", 48.0f);
    options->saveButton = &TextButton(panel, "SaveButton", {0.5f, 0.0f}, {220.0f, 120.0f}, {380.0f, 140.0f}, kGreen,
                                      "Options_Save", 48.0f);
}

} // namespace

// Can be called repeatedly, as BuildHud does on each build: a name that is already registered is
// skipped, and the first registration stays.
void HomeScene::RegisterTemplates()
{
    // The navigator's "home": the HUD lives in "Main" itself; this screen only stands for it, so the map goes back
    // to it and hides.
    if (!Engine::World::Templates::IsRegistered(NavigatorScreenTemplate))
        Engine::World::Templates::Register(NavigatorScreenTemplate,
                                           [](SceneObject& root)
                                           {
                                               Engine::UI::UiRect::Ensure(root).StretchToFill();
                                               root.AddComponent<DIVovoziDozo::UI::UIScreen>()->_screenId =
                                                   NavigatorScreenId;
                                           });
    if (!Engine::World::Templates::IsRegistered(QuitPopupTemplate))
        Engine::World::Templates::Register(QuitPopupTemplate, &BuildQuitPopupTemplate);
    if (!Engine::World::Templates::IsRegistered(OptionsPopupTemplate))
        Engine::World::Templates::Register(OptionsPopupTemplate, &BuildOptionsPopupTemplate);
}

// Drawn on a canvas of its own at order -10, under the HUD's 0. It has no raycaster, unlike the
// HUD's canvas, as the painting has nothing to press.
SceneObject& HomeScene::BuildBackdrop()
{
    auto& canvas = ScreenCanvas("HomeBackdrop", -10);
    auto& image = SceneObject::Create("Room", canvas);
    Engine::UI::UiRect::Ensure(image).StretchToFill();
    // The art is a third of the reference size each way and stretched over the screen: 360 by 640
    // is 230,400 pixels to compute instead of 2,073,600, at the same 9:16 shape.
    AddImage(image, HomeArt::Backdrop(360, 640), kWhite);
    // Sits on the canvas object itself, so when it switches its object off the whole backdrop
    // goes.
    canvas.AddComponent<PaintedRoomFallback>();
    return canvas;
}

// Builds the interactive part of the home and returns its canvas and controller. The steps have a
// fixed order: templates, inactive screen, widgets, popup settings, activation, and last the
// navigator.
HomeScene::Roots HomeScene::BuildHud()
{
    // Has to come first: the popup references and the navigator's screen below use these templates
    // by name.
    RegisterTemplates();
    auto& canvas = ScreenCanvas("HomeCanvas", 0);
    // Lets the canvas take pointer input; without it the buttons would not receive presses.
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
    BuildBannerSlot(screen);
    home->quitPopupPrefab = Engine::World::TemplateRef(QuitPopupTemplate);
    // The room stays faintly visible behind the home's popups.
    home->popupBackdropStyle =
        DIVovoziDozo::UI::UIPopupBackdropStyle::CreateEnabled(Engine::Math::Color(0.05f, 0.03f, 0.02f, 0.62f));
    home->optionsPopupPrefab = Engine::World::TemplateRef(OptionsPopupTemplate);
    // Comes after the widget pointers, popup templates and backdrop style are set, since enabling
    // the controller makes it use them. A new field should be filled above this line.
    screen.SetActive(true);
    if (auto* root = DIVovoziDozo::UI::UICoreRoot::Active(); root != nullptr && root->Navigator() != nullptr)
    {
        // The id is registered before it is shown, because the navigator has to know which
        // template stands for it.
        root->Navigator()->RegisterScreenPrefab(NavigatorScreenId,
                                                Engine::World::Templates::Get(NavigatorScreenTemplate));
        root->Navigator()->ShowScreen(NavigatorScreenId, false, {}, false);
    }
    return Roots{&canvas, home};
}

} // namespace QLX::Playground
