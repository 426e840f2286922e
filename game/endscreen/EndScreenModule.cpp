/*
 * Builds the gameplay scene's end-of-level interface in code: the victory and defeat popups, the
 * layer for flying coins and the column of booster buttons. Register plugs Build into scene
 * construction, BindEndScreen into the binding of a level, and a debug switch into the driver's
 * hooks. Build's helpers create the widgets and store their addresses in the public fields of
 * EndScreenController and GameplayBoostersController, which do the work at run time. Each
 * controller's object stays inactive until its fields are filled. Popup roots, the coin template
 * and the spark bursts are left inactive for later use.
 */
#include "game/endscreen/EndScreenModule.h"

#include "game/endscreen/BoosterArt.h"

#include "game/ads/RewardedAdButton.h"
#include "game/ads/RewardedGateButton.h"
#include "game/endscreen/EndScreenController.h"
#include "game/endscreen/GameplayBoostersController.h"
#include "game/play/BoostersConfig.h"
#include "game/play/GamePlayArt.h"
#include "game/play/GamePlayDriver.h"
#include "game/play/GamePlayScene.h"
#include "game/play/GamePlayUIBinder.h"
#include "game/play/LevelAnalyticsTracker.h"
#include "game/play/ScoringConfig.h"
#include "game/shared/CoinsDisplay.h"
#include "game/shared/GamePalette.h"
#include "game/shared/PopupSequencePlayer.h"
#include "game/shared/UiShapes.h"

#include "framework/audio/AudioRefs.h"
#include "framework/audio/FmodMusicPlayer.h"
#include "framework/audio/SoundComponents.h"
#include "platform/anim/Animation.h"
#include "platform/anim/AnimationClip.h"
#include "platform/anim/Animator.h"
#include "platform/anim/MinMaxValue.h"
#include "platform/anim/ParticleSystem.h"
#include "platform/anim/ParticleSystemRenderer.h"
#include "platform/anim/VisualEffect.h"
#include "platform/assets/Asset.h"
#include "platform/assets/Resources.h"
#include "platform/engine/Find.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/math/Color.h"
#include "platform/math/Color32.h"
#include "platform/math/Rect.h"
#include "platform/math/Vector2.h"
#include "platform/math/Vector3.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Shader.h"
#include "platform/render/Texture.h"
#include "platform/tween/Tween.h"
#include "platform/tween/TweenComponent.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiGroup.h"
#include "platform/ui/UiRaycaster.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTexture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::Math::Vector3;
using Engine::UI::Image;
using Engine::UI::Place;
using Engine::World::Inactive;
using Engine::World::SceneObject;

namespace
{
using namespace Palette;
const Color kGold(1.0f, 0.80f, 0.20f, 1.0f);
// Also serves as the neutral tint for pictures that carry their own colours, such as the coin and
// the stars. Shape-only pictures like the clock get a real colour instead.
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kBlue(0.25f, 0.56f, 0.85f, 1.0f);
const Color kPurple(0.56f, 0.36f, 0.78f, 1.0f);

// A gold coin with a darker rim and a highlight, drawn once.
Engine::Assets::AssetRef<Engine::UI::Sprite> CoinSprite()
{
    // Shared by the wallet icon, the reward icon and the flying coin template, so the pixels are
    // computed once for all three. Testing Get() means a null reference leads to a fresh drawing
    // instead of being returned.
    static Engine::Assets::AssetRef<Engine::UI::Sprite> cached;
    if (cached.Get() != nullptr)
        return cached;
    constexpr int size = 96;
    auto texture = Engine::Assets::Asset::Create<Engine::UI::UiTexture>();
    // Four bytes per pixel, 36,864 in all. The cast comes first so that the whole product is
    // computed as size_t.
    std::vector<std::uint8_t> pixels(static_cast<size_t>(size) * size * 4u);
    // Half the picture, 48: both the centre coordinate and the unit for the radii below, so the
    // coin keeps its proportions if the size changes.
    const float c = size / 2.0f;
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
        {
            // The half pixel samples at the pixel's middle and keeps the disc symmetric: column 0
            // gives -47.5 and column 95 gives 47.5.
            const float px = static_cast<float>(x) + 0.5f - c;
            const float py = static_cast<float>(y) + 0.5f - c;
            const float d = std::hypot(px, py);
            // Antialiases the outline over one pixel. The radius is 45.12, so coverage is 1 up to
            // a distance of 44.62, one half at 45.12 and 0 from 45.62 on.
            const float cover = std::clamp(c * 0.94f - d + 0.5f, 0.0f, 1.0f);
            float r = 1.0f, g = 0.80f, b = 0.20f;
            // The rim starts at a distance of 34.56 and replaces the face colour outright, with no
            // blend between the two.
            if (d > c * 0.72f)
            {
                r = 0.78f;
                g = 0.52f;
                b = 0.08f;
            }
            // A soft highlight towards the upper left.
            const float shine = std::clamp(1.0f - std::hypot(px + c * 0.28f, py - c * 0.28f) / (c * 0.45f), 0.0f, 1.0f);
            // The highlight is strongest at (-13.44, 13.44) from the centre and gone 21.6 pixels
            // away. At full strength green would reach 1.15, so the cap is needed: the conversion
            // to a byte below must not go past 255.
            r = std::min(1.0f, r + 0.35f * shine);
            g = std::min(1.0f, g + 0.35f * shine);
            b = std::min(1.0f, b + 0.35f * shine);
            // Rows are stored one after the other, four bytes per pixel: x = 1, y = 1 starts at
            // (96 + 1) * 4 = 388.
            const size_t at = (static_cast<size_t>(y) * size + static_cast<size_t>(x)) * 4u;
            pixels[at + 0] = static_cast<std::uint8_t>(r * 255.0f);
            pixels[at + 1] = static_cast<std::uint8_t>(g * 255.0f);
            pixels[at + 2] = static_cast<std::uint8_t>(b * 255.0f);
            // Coverage goes to alpha alone and the colours are not multiplied by it. Pixels
            // outside the disc still hold the rim colour at zero alpha, so smoothing at the edge
            // does not mix in black.
            pixels[at + 3] = static_cast<std::uint8_t>(cover * 255.0f);
        }
    }
    texture->SetPixels(size, size, Engine::UI::UiTextureFormat::Rgba8, std::move(pixels));
    texture->SetName("EndScreenArt_Coin");
    cached = Engine::UI::Sprite::Create(texture.Get(), Engine::Math::Rect(0.0f, 0.0f, size, size));
    return cached;
}

using UiShapes::AddImage;

// Fixes the cream fill and the common corner radius but leaves the anchor to the caller: the
// wallet hangs from the top edge while the popup panels sit around the centre.
SceneObject& Panel(SceneObject& parent, const char* name, Vector2 anchor, Vector2 offset, Vector2 size)
{
    return UiShapes::AddPanel(parent, name, anchor, offset, size, kCream, UiShapes::kPanelRadius, true);
}

// Anchors at the parent's centre, so offsets count from the middle with positive y upwards. On the
// 1060-high victory panel, whose edges are at 530 and -530, the title at 430 is near the top.
Engine::UI::TextLabel& Label(SceneObject& parent, const char* name, Vector2 offset, Vector2 size,
                             const std::string& text, float fontSize, bool bold, Color color)
{
    return UiShapes::AddPlacedLabel(parent, name, {0.5f, 0.5f}, offset, size, text, fontSize, bold, color);
}

// Uses the same centre anchor as Label, and one caption size and colour, so the popup buttons
// differ just in place, size and fill.
Engine::UI::Button& RoundButton(SceneObject& parent, const char* name, const std::string& caption, Vector2 offset,
                                Vector2 size, Color fill)
{
    return UiShapes::AddPanelButton(parent, name, caption, {0.5f, 0.5f}, offset, size, fill, 46.0f, kWhite);
}

// A rewarded-ad button: the ad button shows the ad on a click, the gate reports its moments to the end screen.
void MakeRewarded(Engine::UI::Button& button)
{
    button.Object().AddComponent<RewardedAdButton>();
    button.Object().AddComponent<RewardedGateButton>();
}

// Adds a tween that waits to be played: auto-play is off because a popup sequence decides when it
// starts. Unscaled time lets it run even while the game's time scale is zero. The object owns the
// tween and the caller gets a reference to it.
Engine::Tween::TweenComponent& ScaleTween(SceneObject& object, Vector3 end, float duration, Engine::Tween::Ease ease)
{
    auto* tween = object.AddComponent<Engine::Tween::TweenComponent>();
    tween->SetAnimationType(Engine::Tween::TweenComponentType::Scale);
    tween->SetEndValueV3(end);
    tween->SetDuration(duration);
    tween->SetEaseType(ease);
    tween->SetAutoPlay(false);
    tween->SetUnscaled(true);
    return *tween;
}

// Wraps a tween as a step that starts after the steps before it. The step holds the tween's
// address, so the tween's object has to live as long as the sequence that uses it.
UI::PopupSequenceStep TweenStep(Engine::Tween::TweenComponent& tween)
{
    UI::PopupSequenceStep step;
    step.Type = UI::PopupSequenceStepType::TweenAnimation;
    step.Timing = UI::PopupSequenceStepTiming::Append;
    step.TweenAnimation = &tween;
    return step;
}

struct VictoryParts
{
    SceneObject* root = nullptr;
};

// Lays the popup out from back to front: dimmer, wallet, then the panel with its stars, score,
// reward and buttons. The pop-in is stored as ready-made scenarios on the panel's sequence player,
// so showing a result needs just a choice by star count.
void BuildVictoryPopup(EndScreenController& screen, SceneObject& canvas)
{
    auto& root = SceneObject::Create("VictoryPopup", canvas);
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto& dim = SceneObject::Create("Dim", root);
    Engine::UI::UiRect::Ensure(dim).StretchToFill();
    dim.AddComponent<Image>()->SetColor(Color(0.0f, 0.0f, 0.0f, 0.55f));

    // The wallet the coins fly to, at the top of the screen over the dimmed board.
    auto& wallet = Panel(root, "Wallet", {0.5f, 1.0f}, {0.0f, -290.0f}, {360.0f, 110.0f});
    auto& walletIcon = Place(wallet, "Icon", {0.0f, 0.5f}, {62.0f, 0.0f}, {80.0f, 80.0f});
    AddImage(walletIcon, CoinSprite(), kWhite);
    auto& walletLabelObject = Place(wallet, "Coins", {0.5f, 0.5f}, {40.0f, 0.0f}, {230.0f, 100.0f});
    auto* walletLabel = walletLabelObject.AddComponent<Engine::UI::RichTextLabel>();
    walletLabel->SetFontSize(56.0f);
    walletLabel->SetFontStyle(Engine::UI::FontStyle::Bold);
    walletLabel->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    walletLabel->SetColor(kBrown);
    // Keeps the text from catching pointer rays; it is for display alone.
    walletLabel->SetTakesRaycasts(false);
    auto* walletDisplay = wallet.AddComponent<CoinsDisplay>();
    walletDisplay->coinsLabel = walletLabel;

    auto& panel = Panel(root, "Panel", {0.5f, 0.5f}, {0.0f, -40.0f}, {900.0f, 1060.0f});
    Label(panel, "Title", {0.0f, 430.0f}, {860.0f, 100.0f}, "Livello completato!", 64.0f, true, kBrown);

    auto* player = panel.AddComponent<UI::PopupSequencePlayer>();
    // The end scale of 1 passed here does not last: SetFrom turns the value into a starting point
    // and the next line sets it to 0.85, so the panel grows from 0.85 to its own scale.
    auto& panelPop = ScaleTween(panel, Vector3(1.0f, 1.0f, 1.0f), 0.25f, Engine::Tween::Ease::OutBack);
    panelPop.SetFrom(true);
    panelPop.SetEndValueV3(Vector3(0.85f, 0.85f, 1.0f));
    std::vector<Engine::Tween::TweenComponent*> starPops;
    for (int i = 0; i < 3; ++i)
    {
        // Puts the stars at x = -220, 0 and 220, with the middle one 30 higher than its
        // neighbours.
        const Vector2 at(static_cast<float>(i - 1) * 220.0f, i == 1 ? 270.0f : 240.0f);
        auto& grey = Place(panel, ("GreyStar" + std::to_string(i + 1)).c_str(), {0.5f, 0.5f}, at, {170.0f, 170.0f});
        AddImage(grey, GamePlayArt::GreyStar(192), kWhite);
        auto& gold = Place(panel, ("Star" + std::to_string(i + 1)).c_str(), {0.5f, 0.5f}, at, {170.0f, 170.0f});
        AddImage(gold, GamePlayArt::Star(192), kWhite);
        // The gold star lies exactly over the grey one but starts with no width or height. A star
        // that was not earned never gets its tween played, so the grey one stays in view.
        gold.Transform().SetLocalScale(Vector3(0.0f, 0.0f, 1.0f));
        // The order of this list is the order in which stars are earned; the scenarios below take
        // their tweens from its front.
        starPops.push_back(&ScaleTween(gold, Vector3(1.0f, 1.0f, 1.0f), 0.3f, Engine::Tween::Ease::OutBack));
    }
    // One scenario per star count: the panel pops, then that many stars pop one after the other.
    for (int stars = 0; stars <= 3; ++stars)
    {
        UI::PopupSequenceScenario scenario;
        // The id is the plain star count, "0" to "3", so whoever plays the sequence must ask for
        // it in that form. The scenario without stars is marked as the default.
        scenario.Id = std::to_string(stars);
        scenario.IsDefault = stars == 0;
        // All four scenarios share the one panel tween. For two stars the steps are panel, Star1,
        // Star2, and Star3 keeps its zero scale.
        scenario.Steps.push_back(TweenStep(panelPop));
        for (int i = 0; i < stars; ++i)
            scenario.Steps.push_back(TweenStep(*starPops[static_cast<size_t>(i)]));
        player->scenarios.push_back(std::move(scenario));
    }

    auto& score = Label(panel, "Score", {0.0f, 90.0f}, {800.0f, 80.0f}, "", 48.0f, true, kBrown);
    auto& rewardRow = Place(panel, "Reward", {0.5f, 0.5f}, {0.0f, -20.0f}, {500.0f, 110.0f});
    auto& rewardIcon = Place(rewardRow, "Icon", {0.5f, 0.5f}, {-110.0f, 0.0f}, {96.0f, 96.0f});
    AddImage(rewardIcon, CoinSprite(), kWhite);
    auto& rewardLabel = Label(rewardRow, "Amount", {60.0f, 0.0f}, {260.0f, 110.0f}, "0", 72.0f, true, kBrown);

    auto& x2 = RoundButton(panel, "CollectX2Button", "x2 Monete", {0.0f, -160.0f}, {520.0f, 130.0f}, kGold);
    MakeRewarded(x2);
    auto& home = RoundButton(panel, "HomeButton", "Home", {-280.0f, -380.0f}, {250.0f, 130.0f}, kWood);
    auto& replay = RoundButton(panel, "ReplayButton", "Rigioca", {0.0f, -380.0f}, {250.0f, 130.0f}, kWood);
    auto& next = RoundButton(panel, "NextButton", "Avanti", {280.0f, -380.0f}, {250.0f, 130.0f}, kGreen);

    // Hidden before it is handed over, so the popup does not show during play; the controller
    // reaches it through the root stored next.
    root.SetActive(false);
    screen.victoryPopupRoot = &root;
    screen.scoreLabel = &score;
    screen.victoryCoinsAmountLabel = &rewardLabel;
    screen.victoryCollectX2Button = &x2;
    screen.victoryMainButton = &home;
    screen.victoryReplayButton = &replay;
    screen.victoryNextButton = &next;
    // The coins' path runs between two icons: from the reward icon on the panel to the wallet icon
    // at the top. Storing the transforms instead of positions keeps the path right if the layout
    // moves.
    screen.coinTarget = &walletIcon.Transform();
    screen.coinStartAnchor = &rewardIcon.Transform();
    screen.coinsDisplay = walletDisplay;
}

// Follows the victory popup's structure without its wallet, stars and sequence player, so the
// panel has no pop-in of its own. Its root, score and two navigation buttons go to separate defeat
// fields, which lets both popups exist side by side.
void BuildDefeatPopup(EndScreenController& screen, SceneObject& canvas)
{
    auto& root = SceneObject::Create("DefeatPopup", canvas);
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto& dim = SceneObject::Create("Dim", root);
    Engine::UI::UiRect::Ensure(dim).StretchToFill();
    dim.AddComponent<Image>()->SetColor(Color(0.0f, 0.0f, 0.0f, 0.55f));
    auto& panel = Panel(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, {880.0f, 860.0f});
    Label(panel, "Title", {0.0f, 320.0f}, {820.0f, 100.0f}, "Tempo scaduto!", 64.0f, true, kRed);
    auto& clock = Place(panel, "Clock", {0.5f, 0.5f}, {0.0f, 170.0f}, {150.0f, 150.0f});
    // The clock picture is tinted brown here, unlike the stars, which are drawn with a white tint
    // to keep their colours.
    AddImage(clock, GamePlayArt::Clock(192), kBrown);
    auto& score = Label(panel, "Score", {0.0f, 40.0f}, {800.0f, 80.0f}, "", 44.0f, false, kBrown);
    auto& extra = RoundButton(panel, "ExtraTimeButton", "+15s", {0.0f, -110.0f}, {560.0f, 140.0f}, kGreen);
    MakeRewarded(extra);
    auto& home = RoundButton(panel, "HomeButton", "Home", {-200.0f, -300.0f}, {340.0f, 130.0f}, kWood);
    auto& replay = RoundButton(panel, "ReplayButton", "Rigioca", {200.0f, -300.0f}, {340.0f, 130.0f}, kWood);
    root.SetActive(false);
    screen.defeatPopupRoot = &root;
    screen.defeatScoreLabel = &score;
    screen.defeatMainButton = &home;
    screen.defeatReplayButton = &replay;
}

// The layer the coins fly on, over every popup, with the coin template kept inactive on it.
void BuildCoinLayer(EndScreenController& screen)
{
    // Created without a parent, so it is a canvas of its own and its sorting order is not tied to
    // the popup canvas. The order of 30 has to stay above that of the popups for coins to pass in
    // front of them.
    auto& layer = SceneObject::Create("CanvasCoins");
    auto* canvas = layer.AddComponent<Engine::UI::Canvas>();
    canvas->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    canvas->SetSortingOrder(30);
    auto* scaler = layer.AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    // Sizes on this layer are in units of a 1080 by 1920 screen, so the 84-unit coin keeps its
    // proportion on other resolutions.
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    auto& coin = Place(layer, "Coin", {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
    AddImage(coin, CoinSprite(), kWhite);
    // The template itself is never meant to be seen; copies made from it start inactive and need
    // switching on.
    coin.SetActive(false);
    screen.coinPrefab = &coin;
    // A handful of coins reads as a shower; one object per coin would grow without bound with large rewards.
    screen.maxCoinVisuals = 12;

    // Both coin sounds sit on the layer, which stays active, and not on the coin, so a sound does
    // not depend on one coin's life.
    auto* dropped = layer.AddComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>();
    dropped->eventRef = Engine::Assets::Resources::Load<DIVovoziDozo::Audio::AudioEventRef>("Audio/Events/CoinsClink");
    screen._coinsDroppedSFX = dropped;
    auto& collectedObject = SceneObject::Create("CoinsCollectedSound", layer);
    auto* collected = collectedObject.AddComponent<DIVovoziDozo::Audio::QLFmodAudioTrigger>();
    collected->eventRef =
        Engine::Assets::Resources::Load<DIVovoziDozo::Audio::AudioEventRef>("Audio/Events/CoinsCollect");
    screen._coinsCollectedSFX = collected;
}

// A booster button that takes no press (none owned, offline, another booster at work, the level over) reads as
// greyed out as a whole: face, icon, caption and count together.
class BoosterButtonLook final : public Engine::World::Component
{
  public:
    // Held as references that can be tested for null, since the button or its group may be gone by
    // the time of an update.
    Engine::World::Ref<Engine::UI::Button> button;
    Engine::World::Ref<Engine::UI::UiGroup> group;
    // The booster at work on this button stays bright while it works (the time stop counting down).
    std::function<bool()> working;

  protected:
    // Checks the state each frame instead of waiting for a change to be announced. A button that
    // accepts presses gets alpha 1, a blocked one whose booster is working also gets 1, and any
    // other gets 0.45. The function is tested before the call because calling an empty one throws.
    void OnUpdate() override
    {
        Engine::UI::Button* b = button.Get();
        Engine::UI::UiGroup* g = group.Get();
        if (b != nullptr && g != nullptr)
            g->SetAlpha(b->Interactable() || (working && working()) ? 1.0f : 0.45f);
    }
};

// Keeps a world-space effect where an interface rectangle shows on screen, a little in front of the camera: the
// interface canvases draw no particles of their own.
class ScreenAnchoredEffect final : public Engine::World::Component
{
  public:
    // Has to be set before the object is switched on if the first placement is to work; with no
    // anchor, placement is skipped and the effect stays where it was.
    Engine::World::Ref<Engine::World::Transform> anchor;
    // Distance in front of the camera, passed as z to ScreenToWorld. It also sets how large the
    // sparks look, since their size is in world units.
    float depth = 4.0f;

  protected:
    // Places the effect at once on activation, so a burst does not begin at the spot left from
    // last time. The late update then follows the rectangle after the frame's ordinary updates
    // have moved things.
    void OnEnable() override { Place(); }
    void OnLateUpdate() override { Place(); }

  private:
    void Place()
    {
        Engine::World::Transform* target = anchor.Get();
        Engine::Render::Camera* camera = Engine::Render::Camera::Main();
        // A cast from a null pointer gives null, so the single check below also covers a missing
        // anchor.
        auto* rect = dynamic_cast<Engine::UI::UiRect*>(target);
        auto* canvas = target != nullptr ? target->Object().GetInParent<Engine::UI::Canvas>() : nullptr;
        if (rect == nullptr || canvas == nullptr || camera == nullptr)
            return;
        // Opposite corners average to the middle, wherever the rectangle's pivot is and even if it
        // is rotated.
        const auto corners = rect->WorldCorners();
        const Vector3 centre = (corners[0] + corners[2]) * 0.5f;
        // Goes through screen coordinates because the canvas and the camera have no common space:
        // canvas point to screen pixel here, then pixel plus depth to a world point. The root
        // canvas is used since the anchor may sit in a nested one.
        const Vector2 screen = Engine::UI::UiSystem::CanvasToScreen(canvas->RootCanvas(), centre);
        Transform().SetPosition(camera->ScreenToWorld(Vector3(screen.x, screen.y, depth)));
    }
};

std::shared_ptr<Engine::Render::Texture> SparkTexture()
{
    // Drawn on the first call and kept for the rest of the program, so later callers share the
    // same texture.
    static const auto texture = []
    {
        constexpr int size = 32;
        std::vector<Engine::Math::Color32> pixels(static_cast<size_t>(size * size));
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
            {
                // Distance from the middle on each axis, scaled so that the edge is near 1: column
                // 0 gives 0.96875 and column 15 gives 0.03125. Taking the absolute value makes the
                // four quarters mirror one another.
                const float u = std::abs((static_cast<float>(x) + 0.5f) / size - 0.5f) * 2.0f;
                const float v = std::abs((static_cast<float>(y) + 0.5f) / size - 0.5f) * 2.0f;
                // A round glow that fades to nothing halfway to the edge.
                const float core = std::max(0.0f, 1.0f - std::hypot(u, v) * 2.0f);
                // Two thin crossing rays, each cut off at a seventh of the half-width and fading
                // along its length. For u = 0.03125 and v = 0.53125 the first term is 0.78125 *
                // 0.46875 = 0.366, the second and the core are 0, and the alpha byte becomes 93.
                const float rays =
                    std::max(0.0f, 1.0f - u * 7.0f) * (1.0f - v) + std::max(0.0f, 1.0f - v * 7.0f) * (1.0f - u);
                // Core and rays overlap in the middle, where the sum goes above 2, so it is capped
                // before the conversion to a byte.
                const float a = std::min(1.0f, core + rays);
                // Pure white with the shape in alpha alone, so one texture serves bursts of
                // different tints.
                pixels[static_cast<size_t>(y * size + x)] =
                    Engine::Math::Color32(255, 255, 255, static_cast<std::uint8_t>(a * 255.0f));
            }
        return Engine::Render::Texture::FromPixels(size, size, pixels);
    }();
    return texture;
}

// A one-shot burst of sparks at an interface rectangle, tinted; inactive until a booster plays it.
Engine::Anim::ParticleSystem& SparkBurst(const char* name, Engine::World::Transform& anchor, const Color& tint,
                                         int count)
{
    auto& object = SceneObject::Create(name);
    // Switched off before the components go on, so the placing component is not enabled until its
    // anchor is set. The object has no parent because the sparks live in the world and not on a
    // canvas.
    object.SetActive(false);
    auto* placed = object.AddComponent<ScreenAnchoredEffect>();
    placed->anchor = &anchor;
    auto* system = object.AddComponent<Engine::Anim::ParticleSystem>();
    auto& main = system->Main();
    main.loop = false;
    main.duration = 0.4f;
    // Activating the object is not enough to fire the burst; the system has to be played as well.
    main.playOnEnable = false;
    main.useUnscaledTime = true;
    // Sparks can outlive the 0.4 seconds of emission, so the effect may stay visible for up to 0.7
    // seconds.
    main.startLifetime = Engine::Anim::MinMaxValue(0.4f, 0.7f);
    main.startSpeed = Engine::Anim::MinMaxValue(0.3f, 0.7f);
    main.startSize = Engine::Anim::MinMaxValue(0.04f, 0.08f);
    main.startColor = tint;
    // Leaves room for the bursts of 24 and 30 made below; a count above 60 would be cut short.
    main.maxParticles = 60;
    // No steady stream: the sparks all come from the single burst at time 0.
    system->Emission().rateOverTime = 0.0f;
    system->Emission().bursts = {Engine::Anim::ParticleBurst{0.0f, count}};
    system->Shape().shapeType = Engine::Anim::ParticleShapeType::Circle;
    system->Shape().radius = 0.12f;
    // Both bursts share this material. That works because the tint is set on the particles through
    // startColor and not on the material.
    static const auto material = []
    {
        auto m = Engine::Render::Material::Create(Engine::Render::Shader::Particles(), "BoosterSpark");
        m->SetTexture("_MainTex", SparkTexture());
        return m;
    }();
    object.AddComponent<Engine::Anim::ParticleSystemRenderer>()->SetMaterial(material);
    return *system;
}

// Hands the pieces of a finished button back for wiring. The pointers own nothing; the objects
// belong to the column.
struct BoosterParts
{
    BoosterButtonLook* look = nullptr;
    Engine::UI::Button* button = nullptr;
    Engine::UI::TextLabel* count = nullptr;
    SceneObject* icon = nullptr;
};

// A round booster button: a coloured face with the booster's icon, the number owned on a badge at its corner.
BoosterParts BoosterButton(SceneObject& column, const char* name, const GamePlayArt::SpriteRef& icon, const Color& face,
                           float y)
{
    constexpr float kSize = 136.0f;
    BoosterParts parts;
    // The shadow is 8 units wider on each side, 152 in all, and 5 lower. The picture drawn below
    // repeats that 152 and its half, 76, as plain numbers, so they must change along with kSize.
    auto& shadow = Place(column, (std::string(name) + "Shadow").c_str(), {0.5f, 0.5f}, {0.0f, y - 5.0f},
                         {kSize + 16.0f, kSize + 16.0f});
    AddImage(shadow, GamePlayArt::Shadow(152, 152, 76, 8), kShadow);
    auto& object = Place(column, name, {0.5f, 0.5f}, {0.0f, y}, {kSize, kSize});
    Image& faceImage = AddImage(object, BoosterArt::Disc(static_cast<int>(kSize)), face, true);
    auto* button = object.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(&faceImage);
    // The group covers the button object and its children: face, icon and badge. The shadow is a
    // sibling in the column, so it keeps its strength when the button is greyed out.
    auto* group = object.AddComponent<Engine::UI::UiGroup>();
    auto* look = object.AddComponent<BoosterButtonLook>();
    look->button = button;
    look->group = group;
    parts.look = look;
    auto& iconObject = Place(object, "Icon", {0.5f, 0.5f}, {0.0f, 4.0f}, {86.0f, 86.0f});
    AddImage(iconObject, icon, kWhite);
    parts.icon = &iconObject;
    // The badge sits on the inner corner, so the screen's edge never cuts it.
    auto& badge = Place(object, "Count", {0.0f, 1.0f}, {6.0f, -6.0f}, {56.0f, 56.0f});
    AddImage(badge, GamePlayArt::Panel(56, 56, 28), kRed);
    parts.count = &Engine::UI::AddLabel(badge, "0", 32.0f, true, kWhite);
    parts.button = button;
    return parts;
}

GameplayBoostersController& BuildBoosters(SceneObject& runtimeRoot)
{
    // At the right edge, clear of the books of a board as wide as the screen, above the bottom bar.
    auto& column = Place(runtimeRoot, "Boosters", {1.0f, 0.0f}, {-76.0f, 0.0f}, {160.0f, 10.0f});
    // Off while the pieces are put together, so the controller added next does not come alive with
    // unset buttons, labels and config. The column is switched on again as the last step.
    column.SetActive(false);
    auto* boosters = column.AddComponent<GameplayBoostersController>();

    // Heights count from the bottom edge of the HUD. The three buttons stand at 400, 570 and 740;
    // a spacing of 170 leaves 34 units between the 136-wide faces and 18 between their shadows.
    const BoosterParts extend = BoosterButton(column, "TimeExtendButton", BoosterArt::TimeExtend(128), kGreen, 400.0f);
    boosters->timeExtendButton = extend.button;
    boosters->timeExtendCountLabel = extend.count;
    // "+15" rises under the countdown and fades when time is added.
    auto& added = Place(runtimeRoot, "TimeExtendFeedback", {0.5f, 1.0f}, {0.0f, -230.0f}, {260.0f, 96.0f});
    // Gives the fade one alpha for the whole object, text included.
    added.AddComponent<Engine::UI::UiGroup>();
    boosters->timeExtendSecondsLabel = &Engine::UI::AddLabel(added, "+15", 72.0f, true, kGreen);
    auto* fade = added.AddComponent<Engine::Tween::TweenComponent>();
    fade->SetAnimationType(Engine::Tween::TweenComponentType::Fade);
    fade->SetEndValueFloat(0.0f);
    fade->SetDuration(0.6f);
    // The text stays at full strength for 0.7 seconds and then fades for 0.6, so it is gone after
    // 1.3.
    fade->SetDelay(0.7f);
    fade->SetEaseType(Engine::Tween::Ease::InQuad);
    fade->SetAutoPlay(false);
    // Keeps the tween after it finishes, so the same one can be played again at the next use.
    fade->SetAutoKill(false);
    fade->SetUnscaled(true);
    boosters->timeExtendTween = fade;
    added.SetActive(false);
    // Needs the HUD's timer to be in place already. Without it no sparks are made for the time
    // extension, and the rest of the column is still built.
    SceneObject* hudTimer = runtimeRoot.FindDescendant("HUDTimer");
    if (hudTimer != nullptr)
        boosters->timeExtendParticle = &SparkBurst("TimeExtendSparks", hudTimer->Transform(), kGreen, 24);

    const BoosterParts stop = BoosterButton(column, "TimeStopButton", BoosterArt::TimeStop(128), kBlue, 570.0f);
    boosters->timeStopButton = stop.button;
    // The button's look calls this on its updates, so it holds a reference that goes null with the
    // controller instead of a bare pointer. A missing controller counts as not working.
    stop.look->working = [ref = Engine::World::Ref<GameplayBoostersController>(boosters)]
    {
        const GameplayBoostersController* live = ref.Get();
        return live != nullptr && live->TimeStopActive();
    };
    boosters->timeStopCountLabel = stop.count;
    // The seconds a stop holds the countdown, under the clock; they count down on the button while it holds.
    stop.icon->Transform().SetLocalScale(Vector3(0.82f, 0.82f, 1.0f));
    // Shrinking takes the 86-unit icon to about 70, and the shift raises it from 4 to 16, which
    // frees the lower part of the face for the seconds at -38.
    if (auto* iconRect = dynamic_cast<Engine::UI::UiRect*>(&stop.icon->Transform()))
        iconRect->SetAnchorOffset({0.0f, 16.0f});
    auto& seconds = Place(stop.button->Object(), "Seconds", {0.5f, 0.5f}, {0.0f, -38.0f}, {120.0f, 44.0f});
    boosters->timeStopCountdownLabel = &Engine::UI::AddLabel(seconds, "15", 34.0f, true, kWhite);
    boosters->timeStopPrimaryRoot = &seconds;
    // These flags record how the two objects are left here: seconds and icon both active. They
    // have to be kept in step with any change to the starting state.
    boosters->timeStopPrimaryInitialActive = true;
    boosters->timeStopSecondaryRoot = stop.icon;
    boosters->timeStopSecondaryInitialActive = true;
    auto* pop = stop.button->Object().AddComponent<Engine::Tween::TweenComponent>();
    pop->SetAnimationType(Engine::Tween::TweenComponentType::Scale);
    pop->SetEndValueV3(Vector3(1.25f, 1.25f, 1.0f));
    pop->SetDuration(0.18f);
    // Two passes there and back: up to 1.25 and down again, 0.36 seconds in total, ending at the
    // original scale.
    pop->SetLoops(2, Engine::Tween::LoopType::Yoyo);
    pop->SetEaseType(Engine::Tween::Ease::OutQuad);
    pop->SetAutoPlay(false);
    pop->SetAutoKill(false);
    pop->SetUnscaled(true);
    boosters->timeStopIntroTween = pop;
    auto* beat = seconds.AddComponent<Engine::Tween::TweenComponent>();
    beat->SetAnimationType(Engine::Tween::TweenComponentType::Scale);
    beat->SetEndValueV3(Vector3(1.15f, 1.15f, 1.0f));
    beat->SetDuration(0.5f);
    // Sixty half-second passes make 30 seconds of beating, twice the 15 the label starts with. The
    // even number brings the scale back to where it began.
    beat->SetLoops(60, Engine::Tween::LoopType::Yoyo);
    beat->SetEaseType(Engine::Tween::Ease::InOutSine);
    beat->SetAutoPlay(false);
    beat->SetAutoKill(false);
    beat->SetUnscaled(true);
    boosters->timeStopCountdownTween = beat;
    boosters->timeStopCompleteEffect = &SparkBurst("TimeStopSparks", stop.button->Transform(), kBlue, 30);
    // Matches SparkBurst, which leaves its object inactive.
    boosters->timeStopEffectInitialActive = false;

    const BoosterParts shelf = BoosterButton(column, "AutoShelfButton", BoosterArt::AutoShelf(128), kPurple, 740.0f);
    boosters->autoShelfButton = shelf.button;
    boosters->autoShelfCountLabel = shelf.count;

    boosters->config = Engine::Assets::Resources::Load<BoostersConfig>(BoostersConfig::ResourcePath);
    using DIVovoziDozo::Audio::AudioEventRef;
    boosters->timeExtendEvent = Engine::Assets::Resources::Load<AudioEventRef>("Audio/Events/BoosterTimeExtend");
    boosters->timeStopTickEvent = Engine::Assets::Resources::Load<AudioEventRef>("Audio/Events/TimeStopTick");
    boosters->timeStopEndEvent = Engine::Assets::Resources::Load<AudioEventRef>("Audio/Events/BoosterTimePause");
    boosters->autoShelfStartEvent = Engine::Assets::Resources::Load<AudioEventRef>("Audio/Events/BoosterAutoShelf");
    // From here on the controller is live, so any new field has to be assigned above this line.
    column.SetActive(true);
    return *boosters;
}

// Connects an already built end screen to the objects of the level about to be played. It may run
// again for further levels in the same scene, so the subscriptions are made in a way that does not
// pile up. The result is null if there is no end screen under the root.
Engine::World::Component* BindEndScreen(SceneObject& root, Runtime::LevelRuntimeLoader* loader,
                                        Runtime::BoardController* controller, Runtime::HUDTimer* timer,
                                        RuntimeLevelPlaybackWatcher* watcher, LevelAnalyticsTracker* analytics)
{
    // Inactive objects are included, so a screen that is switched off at this moment is still
    // found.
    EndScreenController* screen = root.GetInChildren<EndScreenController>(Inactive::Include, true);
    if (screen == nullptr)
        return nullptr;
    screen->BindRuntime(controller, loader, timer, watcher);
    if (analytics != nullptr)
    {
        // Removing before adding keeps one subscription for this tracker when it is bound a second
        // time. Otherwise a single victory would be reported twice after two bindings.
        screen->VictoryRewardsPersisted.Remove(analytics, &LevelAnalyticsTracker::NotifyVictoryRewardsPersisted);
        screen->VictoryReplayRequested.Remove(analytics, &LevelAnalyticsTracker::NotifyVictoryReplayRequested);
        screen->RewardedAdCompleted.Remove(analytics, &LevelAnalyticsTracker::NotifyRewardedAdCompleted);
        screen->VictoryRewardsPersisted.Add(analytics, &LevelAnalyticsTracker::NotifyVictoryRewardsPersisted);
        screen->VictoryReplayRequested.Add(analytics, &LevelAnalyticsTracker::NotifyVictoryReplayRequested);
        screen->RewardedAdCompleted.Add(analytics, &LevelAnalyticsTracker::NotifyRewardedAdCompleted);
        if (auto* boosters = root.GetInChildren<GameplayBoostersController>(Inactive::Include, true))
        {
            // The handlers are stored in the boosters' events and may outlive the tracker, so they
            // hold a reference and test it at the time of the event.
            Engine::World::Ref<LevelAnalyticsTracker> tracker = analytics;
            // Makes a handler without arguments for a given booster, so the three events can share
            // one piece of reporting code while the booster's kind is fixed at binding.
            auto report = [tracker](LevelAnalyticsTracker::Booster booster)
            {
                return [tracker, booster]
                {
                    if (LevelAnalyticsTracker* live = tracker.Get())
                        live->NotifyBoosterUsed(booster);
                };
            };
            // Lambdas cannot be named again for removal as member functions can, so the events are
            // emptied instead. That drops other listeners too: anything else interested in these
            // three events has to subscribe after this binding.
            boosters->TimeExtendUsed.Clear();
            boosters->TimeStopUsed.Clear();
            boosters->AutoShelfUsed.Clear();
            boosters->TimeExtendUsed.Add(report(LevelAnalyticsTracker::Booster::TimeExtend));
            boosters->TimeStopUsed.Add(report(LevelAnalyticsTracker::Booster::TimeStop));
            boosters->AutoShelfUsed.Add(report(LevelAnalyticsTracker::Booster::AutoShelf));
        }
    }
    return screen;
}
} // namespace

EndScreenModule::Built EndScreenModule::Build(SceneObject& runtimeRoot, SceneObject& popupCanvas)
{
    Built built;
    auto& object = SceneObject::Create("EndScreen", runtimeRoot);
    // Inactive until the popups and the coin layer have filled the controller's fields; the order
    // of the three builders between the two switches is free, as none reads what another stores.
    object.SetActive(false);
    auto* screen = object.AddComponent<EndScreenController>();
    screen->scoringConfig = Engine::Assets::Resources::Load<ScoringConfig>(ScoringConfig::ResourcePath);
    screen->victoryPopupParent = &popupCanvas.Transform();
    screen->defeatPopupParent = &popupCanvas.Transform();
    BuildVictoryPopup(*screen, popupCanvas);
    BuildDefeatPopup(*screen, popupCanvas);
    BuildCoinLayer(*screen);
    object.SetActive(true);
    // Built merely points at the two controllers; the scene objects own them.
    built.endScreen = screen;
    built.boosters = &BuildBoosters(runtimeRoot);
    return built;
}

void EndScreenModule::Register()
{
    // The step is skipped when either root is missing, and the scene then goes without both end
    // screen and boosters. The pointers Build returns are dropped here, since the binder finds the
    // components by searching.
    GamePlayScene::AddBuildStep("endscreen",
                                [](const GamePlayHud::Roots& roots)
                                {
                                    if (roots.runtimeRoot != nullptr && roots.popupCanvas != nullptr)
                                        Build(*roots.runtimeRoot, *roots.popupCanvas);
                                });
    GamePlayUIBinder::SetEndScreenBinder(&BindEndScreen);
    // Takes the current hooks, changes one and writes the set back. Starting from an empty set
    // would erase the hooks other modules have installed.
    GamePlayDriver::SceneHooks hooks = GamePlayDriver::Hooks();
    hooks.enableEndScreenDebug = []
    {
        // Looks the screens up when the hook runs, so it reaches those alive at that moment,
        // inactive ones included; a screen built later needs the hook to run again.
        for (EndScreenController* screen : Engine::World::FindAll<EndScreenController>(Inactive::Include))
            screen->SetDebugVictoryFlow(true);
    };
    GamePlayDriver::SetSceneHooks(std::move(hooks));
}

} // namespace QLX::Playground
