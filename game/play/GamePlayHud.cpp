/*
 * Assembles the gameplay HUD in code on two overlay canvases, one for the HUD and one above it for
 * popups. Build creates the canvases and an inactive runtime root, then each helper lays out one
 * panel and hands its labels and images to the component that drives them. The pointers a caller
 * needs come back in Roots. The exit popup is only registered as a template here and is handed to
 * the exit button's opener. After the build, MessageBackdrop follows the message label on its own
 * each frame.
 */
#include "game/play/GamePlayHud.h"

#include "game/board/HUDTimer.h"
#include "game/play/GamePlayArt.h"
#include "game/play/GameplayExitPopup.h"
#include "game/play/QoLHUD.h"
#include "game/play/ScoringConfig.h"
#include "game/play/ScoringMeter.h"
#include "game/play/ShelfStatusHUD.h"

#include "game/shared/GamePalette.h"
#include "game/shared/UiShapes.h"
#include "platform/core/Fields.h"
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
using namespace Palette;
const Color kTrack(0.85f, 0.78f, 0.66f, 1.0f);
constexpr int kRadius = UiShapes::kPanelRadius;
using UiShapes::AddImage;
using UiShapes::AddShadow;

// The child stretches with its parent instead of having a fixed size, so it covers the canvas at
// any aspect ratio.
SceneObject& FullScreen(SceneObject& parent, const char* name)
{
    auto& object = SceneObject::Create(name, parent);
    Engine::UI::UiRect::Ensure(object).StretchToFill();
    return object;
}

// One pill of the bottom bar: an icon and its count.
Engine::UI::TextLabel& Pill(SceneObject& bar, const char* name, float x, const GamePlayArt::SpriteRef& icon,
                            const std::string& text)
{
    // The x offset is measured from the bar's centre. BuildQoL uses -340, 0 and 340, which leaves
    // 20 units between pills 320 wide. The upward shift of 28 keeps room for the rules line
    // beneath them.
    auto& pill = Place(bar, name, {0.5f, 0.5f}, {x, 28.0f}, {320.0f, 84.0f});
    AddImage(pill, GamePlayArt::Panel(320, 84, 42), Color(0.93f, 0.87f, 0.76f, 1.0f));
    auto& iconObject = Place(pill, "Icon", {0.0f, 0.5f}, {48.0f, 0.0f}, {60.0f, 60.0f});
    AddImage(iconObject, icon, kWood);
    // The label is shifted right to make room for the icon. It is returned because QoLHUD is later
    // given the label itself, not the pill.
    return UiShapes::AddPlacedLabel(pill, "Label", {0.5f, 0.5f}, {30.0f, 0.0f}, {240.0f, 84.0f}, text, 36.0f, true,
                                    kBrown);
}

void BuildTimer(SceneObject& runtime)
{
    const Vector2 size(340.0f, 130.0f);
    // The shadow is a sibling made before the panel, with the same anchor, offset and size, so the
    // panel lies over it. Moving or resizing the timer means changing both, which is why they
    // share the size constant.
    AddShadow(runtime, "HUDTimerShadow", {0.5f, 1.0f}, {0.0f, -100.0f}, size);
    auto& timerObject = Place(runtime, "HUDTimer", {0.5f, 1.0f}, {0.0f, -100.0f}, size);
    AddImage(timerObject, GamePlayArt::Panel(340, 130, kRadius), kCream);
    auto& clock = Place(timerObject, "Clock", {0.0f, 0.5f}, {62.0f, 0.0f}, {72.0f, 72.0f});
    AddImage(clock, GamePlayArt::Clock(96), kBrown);
    UiShapes::AddPlacedLabel(timerObject, "TimerLabel", {0.5f, 0.5f}, {36.0f, 0.0f}, {230.0f, 120.0f}, "00:00", 64.0f,
                             true, kBrown);
    auto* timer = timerObject.AddComponent<Runtime::HUDTimer>();
    // The panel is the countdown's background: cream while there is time, then the warning and danger colours.
    timer->startColor = kCream;
}

// Places a button of fixed size on its shadow. In the exit popup the offsets -200 and 200 leave 60
// units between two buttons 340 wide.
Engine::UI::Button& RoundButton(SceneObject& parent, const char* name, const std::string& caption, Vector2 offset,
                                Color fill)
{
    const Vector2 size(340.0f, 130.0f);
    // The suffix keeps the shadow's name different from the button's, so a lookup by the exact
    // button name cannot land on the shadow.
    AddShadow(parent, std::string(name) + " Shadow", {0.5f, 0.5f}, offset, size);
    return UiShapes::AddPanelButton(parent, name, caption, {0.5f, 0.5f}, offset, size, fill, 48.0f,
                                    Color(1.0f, 1.0f, 1.0f, 1.0f));
}

// The leave popup as a template: a dimmed screen, a cream panel, a question, the line that belongs to the action
// and the two buttons the popup logic finds by name.
void BuildExitPopupTemplate(SceneObject& root)
{
    Engine::UI::UiRect::Ensure(root).StretchToFill();
    auto* kit = root.AddComponent<Engine::UI::KitPopup>();
    // Closing destroys the popup instead of hiding it, so no state from one showing is carried
    // into the next through the same object.
    kit->SetDestroyOnClose(true);
    // Made before the panel so that it lies beneath it. The alpha of 0.55 lets the board show
    // through.
    auto& dim = SceneObject::Create("Dim", root);
    Engine::UI::UiRect::Ensure(dim).StretchToFill();
    dim.AddComponent<Image>()->SetColor(Color(0.0f, 0.0f, 0.0f, 0.55f));
    const Vector2 size(880.0f, 620.0f);
    auto& panel = UiShapes::AddPanel(root, "Panel", {0.5f, 0.5f}, {0.0f, 0.0f}, size);
    UiShapes::AddPlacedLabel(panel, "Title", {0.5f, 0.5f}, {0.0f, 190.0f}, {800.0f, 90.0f}, "Uscire dal livello?",
                             64.0f, true, kBrown);
    // The bytes C3 A0 are the UTF-8 form of an accented a. The space after them also ends the hex
    // escape, which would otherwise swallow any hex digit that followed.
    auto& leaveLine = UiShapes::AddPlacedLabel(panel, "BodyGameplay", {0.5f, 0.5f}, {0.0f, 50.0f}, {800.0f, 130.0f},
                                               "Il livello in corso andr\xC3\xA0 perso.", 40.0f, false, kBrown);
    // Takes the same place and size as the line above, so the two would overlap if both were
    // shown. Each goes into its own list of the layout switcher below, which separates leaving the
    // level from quitting the game.
    auto& quitLine = UiShapes::AddPlacedLabel(panel, "BodyQuit", {0.5f, 0.5f}, {0.0f, 50.0f}, {800.0f, 130.0f},
                                              "Vuoi chiudere il gioco?", 40.0f, false, kBrown);
    RoundButton(panel, "Button - Cancel", "Annulla", {-200.0f, -180.0f}, kWood);
    RoundButton(panel, "Button - Quit", "Esci", {200.0f, -180.0f}, kRed);
    auto* switcher = root.AddComponent<ExitPopupLayoutSwitcher>();
    switcher->gameplayExitObjects.push_back(PopupLayoutEntry{&leaveLine.Object(), PlatformVisibility::Any});
    switcher->quitAppObjects.push_back(PopupLayoutEntry{&quitLine.Object(), PlatformVisibility::Any});
}

void BuildExit(SceneObject& runtime, GamePlayHud::Roots& roots)
{
    const Vector2 size(130.0f, 130.0f);
    AddShadow(runtime, "ExitButtonShadow", {0.0f, 1.0f}, {95.0f, -100.0f}, size);
    auto& exit = Place(runtime, "ExitButton", {0.0f, 1.0f}, {95.0f, -100.0f}, size);
    auto* image = exit.AddComponent<Image>();
    image->SetSprite(GamePlayArt::Panel(130, 130, kRadius));
    image->SetColor(kWood);
    auto* button = exit.AddComponent<Engine::UI::Button>();
    // The button's target graphic is the wooden panel, not the white icon, which is a separate
    // child.
    button->SetTargetGraphic(image);
    auto& icon = Place(exit, "Icon", {0.5f, 0.5f}, {0.0f, 0.0f}, {84.0f, 84.0f});
    AddImage(icon, GamePlayArt::Exit(96), Color(1.0f, 1.0f, 1.0f, 1.0f));
    roots.exitButton = &exit;

    // The registry is not tied to one HUD, so a second Build finds the name taken and skips
    // registering it again. Registering only stores the builder function under the name.
    if (!Engine::World::Templates::IsRegistered(GamePlayHud::ExitPopupTemplate))
        Engine::World::Templates::Register(GamePlayHud::ExitPopupTemplate, &BuildExitPopupTemplate);
    auto* opener = exit.AddComponent<GameplayExitPopupOpener>();
    // When no template comes back, the opener is left without a popup prefab, but its click
    // listener is still attached.
    if (auto* popupTemplate = Engine::World::Templates::Get(GamePlayHud::ExitPopupTemplate))
        opener->popupPrefab = &popupTemplate->Root();
    button->OnClick().AddListener(opener, &GameplayExitPopupOpener::OpenPopup);
}

// Builds the gauge from two identical half rings, a pale track and a green fill, then adds the
// points label and the star markers. The meter and the markers receive the same scoring config, so
// they work from the same figures. The pointer is passed on without a check.
void BuildScore(SceneObject& runtime, ScoringConfig* scoring)
{
    const Vector2 size(300.0f, 200.0f);
    auto& panel = UiShapes::AddPanel(runtime, "ScorePanel", {1.0f, 1.0f}, {-170.0f, -130.0f}, size);
    constexpr float kRing = 220.0f;
    constexpr int kThickness = 26;
    // The ring's centre sits high in the panel so its lower half, the gauge, fits inside.
    const Vector2 centre(0.0f, 52.0f);
    auto& track = Place(panel, "GaugeTrack", {0.5f, 0.5f}, centre, {kRing, kRing});
    auto& trackImage = AddImage(track, GamePlayArt::Ring(static_cast<int>(kRing), kThickness), kTrack);
    // The fill starts at the left end and runs counter-clockwise through the bottom to the right
    // end. An amount of 0.5 therefore shows exactly the lower half of the ring, and 1.0 would
    // close the circle.
    trackImage.SetType(Engine::UI::ImageType::Filled);
    trackImage.SetFillMethod(Engine::UI::FillMethod::Radial360);
    trackImage.SetFillOrigin(static_cast<int>(Engine::UI::FillOrigin360::Left));
    trackImage.SetFillClockwise(false);
    trackImage.SetFill(0.5f);
    // The sprite, centre, size and fill settings must match the track's, or the green would not
    // lie on it. On this scale 0.5 covers the whole gauge and 0.25 only its left half, from the
    // left end to the bottom.
    auto& fill = Place(panel, "GaugeFill", {0.5f, 0.5f}, centre, {kRing, kRing});
    auto& fillImage = AddImage(fill, GamePlayArt::Ring(static_cast<int>(kRing), kThickness), kGreen);
    fillImage.SetType(Engine::UI::ImageType::Filled);
    fillImage.SetFillMethod(Engine::UI::FillMethod::Radial360);
    fillImage.SetFillOrigin(static_cast<int>(Engine::UI::FillOrigin360::Left));
    fillImage.SetFillClockwise(false);
    fillImage.SetFill(0.5f);

    auto& pointsObject = Place(panel, "Points", {0.5f, 0.5f}, {0.0f, 40.0f}, {170.0f, 64.0f});
    auto* points = pointsObject.AddComponent<Engine::UI::RichTextLabel>();
    points->SetText("0");
    points->SetFontSize(48.0f);
    points->SetFontStyle(Engine::UI::FontStyle::Bold);
    points->SetAlignment(Engine::UI::TextAlignment::MiddleCenter);
    points->SetColor(kBrown);

    auto* meter = panel.AddComponent<ScoringMeter>();
    meter->pointsLabel = points;
    meter->pointsFill = &fillImage;
    meter->scoringConfig = scoring;

    // The ring as the markers see it: anchors at its centre and at the band's middle on both ends.
    const float band = kRing / 2.0f - 1.0f - static_cast<float>(kThickness) / 2.0f;
    // The band radius is 220 / 2 - 1 - 26 / 2 = 96, which puts the start at (-96, 52), the end at
    // (96, 52) and the centre at (0, 52). It follows from the ring's size and thickness, so
    // changing either moves the anchors with the drawing.
    auto& anchorCentre = Place(panel, "ArcCentre", {0.5f, 0.5f}, centre, {1.0f, 1.0f});
    auto& anchorStart = Place(panel, "ArcStart", {0.5f, 0.5f}, centre + Vector2(-band, 0.0f), {1.0f, 1.0f});
    auto& anchorEnd = Place(panel, "ArcEnd", {0.5f, 0.5f}, centre + Vector2(band, 0.0f), {1.0f, 1.0f});
    auto* markers = panel.AddComponent<StarMarkersOnArc>();
    // The markers refer to the fill's rectangle and the three anchors, so all of these must exist
    // before this wiring.
    markers->bar = &Engine::UI::UiRect::Ensure(fill);
    markers->scoringConfig = scoring;
    markers->debugAnchorCenter = &Engine::UI::UiRect::Ensure(anchorCentre);
    markers->debugAnchorStart = &Engine::UI::UiRect::Ensure(anchorStart);
    markers->debugAnchorEnd = &Engine::UI::UiRect::Ensure(anchorEnd);
    for (int i = 0; i < 3; ++i)
    {
        // The three stars all start at the ring's centre, and their spots on the arc are not set
        // here. The list order matches the names Star1 to Star3. The temporary string lives until
        // the call ends, so passing its c_str() is valid during the call.
        auto& star = Place(panel, ("Star" + std::to_string(i + 1)).c_str(), {0.5f, 0.5f}, centre, {50.0f, 50.0f});
        AddImage(star, GamePlayArt::Star(64), Color(1.0f, 1.0f, 1.0f, 1.0f));
        markers->stars.emplace_back(&Engine::UI::UiRect::Ensure(star));
    }
    // The grey stars are made after all the bright ones and start inactive. They are stored as
    // scene objects rather than rectangles, in the same order as the bright stars, so one index
    // refers to the same star in both lists.
    for (int i = 0; i < 3; ++i)
    {
        auto& gray = Place(panel, ("GrayStar" + std::to_string(i + 1)).c_str(), {0.5f, 0.5f}, centre, {50.0f, 50.0f});
        AddImage(gray, GamePlayArt::GreyStar(64), Color(1.0f, 1.0f, 1.0f, 1.0f));
        gray.SetActive(false);
        markers->grayStars.emplace_back(&gray);
    }
}

void BuildShelfStatus(SceneObject& runtime)
{
    auto& root = Place(runtime, "ShelfStatus", {0.0f, 1.0f}, {310.0f, -212.0f}, {580.0f, 60.0f});
    // A single tile is made as a pattern, because the HUD is built without a level and the number
    // of shelves is not known here. It starts in the colour for an unknown status and with an
    // empty label.
    auto& tile = Place(root, "TileTemplate", {0.0f, 1.0f}, {0.0f, 0.0f}, {100.0f, 44.0f});
    AddImage(tile, GamePlayArt::Panel(100, 44, 14), ShelfStatusHUD::UnknownColor);
    UiShapes::AddPlacedLabel(tile, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, {100.0f, 44.0f}, "", 28.0f, true,
                             Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto* hud = root.AddComponent<ShelfStatusHUD>();
    hud->Configure(&root, &tile);
}

void BuildQoL(SceneObject& runtime)
{
    const Vector2 size(1040.0f, 170.0f);
    auto& bar = UiShapes::AddPanel(runtime, "QoLBar", {0.5f, 0.0f}, {0.0f, 100.0f}, size);
    auto& hint = Pill(bar, "Hints", -340.0f, GamePlayArt::Bulb(96), "Hint: 0");
    auto& undo = Pill(bar, "Undos", 0.0f, GamePlayArt::Undo(96), "Undo: 0");
    auto& smart = Pill(bar, "SmartSwap", 340.0f, GamePlayArt::Swap(96), "Smart-Swap: OFF");
    // "Smart-Swap: OFF" is about twice as long as the other two captions, so it gets size 30
    // instead of 36 to fit the same label width.
    smart.SetFontSize(30.0f);
    auto& rules = UiShapes::AddPlacedLabel(bar, "Rules", {0.5f, 0.5f}, {0.0f, -50.0f}, {1000.0f, 50.0f}, "", 30.0f,
                                           false, kBrown);

    // The message floats over the board, just above the bar.
    const Vector2 messageSize(900.0f, 96.0f);
    // The shadow is a sibling of the message, not a child, so switching off the message's own
    // image would leave it visible. That is why the backdrop component below is given it
    // separately.
    auto& shadow = AddShadow(runtime, "MessageShadow", {0.5f, 0.0f}, {0.0f, 300.0f}, messageSize);
    auto& messageObject = Place(runtime, "Message", {0.5f, 0.0f}, {0.0f, 300.0f}, messageSize);
    auto& backdrop = AddImage(messageObject, GamePlayArt::Panel(900, 96, 48), Color(0.24f, 0.16f, 0.10f, 0.88f));
    auto& message = UiShapes::AddPlacedLabel(messageObject, "Label", {0.5f, 0.5f}, {0.0f, 0.0f}, messageSize, "", 40.0f,
                                             true, Color(1.0f, 1.0f, 1.0f, 1.0f));
    auto* toast = messageObject.AddComponent<MessageBackdrop>();
    toast->label = &message;
    toast->backdrop = &backdrop;
    toast->shadow = &shadow;

    // The message label goes both to QoLHUD and to the MessageBackdrop above, so its text is the
    // only link between them. Whoever clears the text also hides the panel.
    auto* qol = bar.AddComponent<QoLHUD>();
    qol->ConfigureElements(&hint, &undo, &smart, &rules, &message);
}
} // namespace

// Creates new canvases on every call, so calling it twice leaves two HUDs. The returned pointers
// do not own the objects.
GamePlayHud::Roots GamePlayHud::Build(ScoringConfig* scoring)
{
    Roots roots;
    auto& canvasObject = SceneObject::Create("CanvasHUD");
    auto* canvas = canvasObject.AddComponent<Engine::UI::Canvas>();
    canvas->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    auto* scaler = canvasObject.AddComponent<Engine::UI::CanvasScaler>();
    scaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    // All sizes and offsets in the helpers are in units of this 1080 by 1920 reference. The popup
    // canvas uses the same reference, so both scale alike.
    scaler->SetReferenceResolution({1080.0f, 1920.0f});
    canvasObject.AddComponent<Engine::UI::UiRaycaster>();
    roots.canvas = &canvasObject;

    // Popups draw over the HUD on a canvas of their own.
    auto& popups = SceneObject::Create("CanvasPopUp");
    auto* popupCanvas = popups.AddComponent<Engine::UI::Canvas>();
    popupCanvas->SetRenderMode(Engine::UI::CanvasRenderMode::ScreenOverlay);
    // The HUD canvas sets no sorting order of its own, so this value is what lifts popups above
    // it.
    popupCanvas->SetSortingOrder(10);
    auto* popupScaler = popups.AddComponent<Engine::UI::CanvasScaler>();
    popupScaler->SetScaleMode(Engine::UI::CanvasScaleMode::ScaleWithScreenSize);
    popupScaler->SetReferenceResolution({1080.0f, 1920.0f});
    popups.AddComponent<Engine::UI::UiRaycaster>();
    roots.popupCanvas = &popups;

    auto& runtime = FullScreen(canvasObject, "RuntimeUI");
    // Switched off before the helpers add anything, so the references they wire up are all set by
    // the time the root is activated.
    runtime.SetActive(false);
    BuildExit(runtime, roots);
    BuildTimer(runtime);
    BuildScore(runtime, scoring);
    BuildShelfStatus(runtime);
    BuildQoL(runtime);
    roots.runtimeRoot = &runtime;

    // Only the empty root is made here, and it gets no children in this build.
    auto& editor = FullScreen(canvasObject, "EditorUI");
    editor.SetActive(false);
    roots.editorRoot = &editor;
    return roots;
}

const Engine::Core::FieldList& MessageBackdrop::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<MessageBackdrop>()
                                                    .Add("label", &MessageBackdrop::label)
                                                    .Add("backdrop", &MessageBackdrop::backdrop)
                                                    .Add("shadow", &MessageBackdrop::shadow);
    return list;
}

// Runs late in the frame so that text changed during the ordinary updates takes effect in the same
// frame. A label that is missing or gone counts as empty and hides both images.
void MessageBackdrop::OnLateUpdate()
{
    const auto* text = label.Get();
    const bool show = text != nullptr && !text->Text().empty();
    // Only the images are disabled, never the object: this component sits on the same object and
    // must keep updating to show the next message. Comparing first avoids setting the state again
    // on frames where nothing changed.
    if (auto* image = backdrop.Get(); image != nullptr && image->Enabled() != show)
        image->SetEnabled(show);
    if (auto* image = shadow.Get(); image != nullptr && image->Enabled() != show)
        image->SetEnabled(show);
}

} // namespace QLX::Playground
