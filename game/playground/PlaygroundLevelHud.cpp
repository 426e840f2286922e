/*
 * Builds the level scene's HUD in code: countdown, rules and limits display, shelf indicators,
 * victory and defeat panels, and the popup for saving levels. Small builders each create one piece
 * under a given root, and BuildPieces collects pointers to them in a record without connecting
 * them to a level. BuildEditorSet goes further, binding the panels to the end screen and adding a
 * popup. The popup can also be requested alone, and then one already in the scene or an assigned
 * template is preferred to the one built in code. The scene objects hold everything that is
 * created.
 */
#include "game/playground/PlaygroundLevelHud.h"

#include "game/board/HUDTimer.h"
#include "game/endscreen/EndScreenController.h"
#include "game/levels/LevelSavePopup.h"
#include "game/play/QoLHUD.h"
#include "game/play/ShelfStatusHUD.h"
#include "game/playground/PlaygroundWidgets.h"

#include "platform/core/Log.h"
#include "platform/engine/Find.h"
#include "platform/engine/Instantiate.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Template.h"
#include "platform/engine/TemplateRef.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GridLayout.h"
#include "platform/ui/Image.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::TextAlignment;
using Engine::UI::UiRect;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using W = PlaygroundWidgets;

namespace
{
const Vector2 kCentre(0.5f, 0.5f);
const Vector2 kTopLeft(0.0f, 1.0f);

// Pins an object to a single point of its parent. Both anchor corners get the same value, so the
// object does not stretch, and its size is left alone. The position comes last because it is the
// distance from that anchor to the pivot.
void Reanchor(SceneObject& object, Vector2 anchor, Vector2 pivot, Vector2 position)
{
    auto& rect = UiRect::Ensure(object);
    rect.SetAnchors(anchor, anchor);
    rect.SetPivot(pivot);
    rect.SetAnchorOffset(position);
}

// The level countdown: a big centred time label near the top, bound once a level is handed to it.
Runtime::HUDTimer& BuildTimer(SceneObject& root)
{
    auto& object = SceneObject::Create("TimerLabel", root);
    // Stays inactive until the label has been handed to the timer further down, so the timer is
    // never active without its label.
    object.SetActive(false);
    auto& rect = UiRect::Ensure(object);
    rect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    rect.SetSizeOffset({400.0f, 120.0f});
    rect.SetAnchorOffset({0.0f, -120.0f});
    auto* label = object.AddComponent<Engine::UI::TextLabel>();
    label->SetFont(&W::BuiltinFont());
    label->SetText("00:00");
    label->SetFontSize(64.0f);
    label->SetAlignment(TextAlignment::MiddleCenter);
    label->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    label->SetRichText(false);
    // The label is display only and must not catch pointer input meant for something beneath it.
    label->SetTakesRaycasts(false);
    auto* timer = object.AddComponent<Runtime::HUDTimer>();
    timer->timerLabel = label;
    object.SetActive(true);
    return *timer;
}

// The rows of text are placed by their distance from the panel's top. The first four are 40 units
// apart and 32 high, which leaves 8 between them, and the message follows with a taller box.
QoLHUD& BuildQoL(SceneObject& root)
{
    auto& panel = W::Panel(root, "QoLHUD", kTopLeft, {40.0f, -40.0f}, {360.0f, 260.0f}, Color(0.0f, 0.0f, 0.0f, 0.35f));
    auto* hud = panel.AddComponent<QoLHUD>();
    auto& rules = W::HudText(panel, "RulesLabel", "Regole:", -20.0f, 32.0f, 30.0f, TextAlignment::MiddleLeft);
    // One line: a folded rules line would run over the smart-swap line under it.
    rules.SetHorizontalOverflow(Engine::UI::HorizontalWrapMode::Overflow);
    auto& smart =
        W::HudText(panel, "SmartSwapLabel", "Smart-Swap: OFF", -60.0f, 32.0f, 28.0f, TextAlignment::MiddleLeft);
    auto& hint = W::HudText(panel, "HintLabel", "Hint: 0", -100.0f, 32.0f, 28.0f, TextAlignment::MiddleLeft);
    auto& undo = W::HudText(panel, "UndoLabel", "Undo: 0", -140.0f, 32.0f, 28.0f, TextAlignment::MiddleLeft);
    auto& message = W::HudText(panel, "MessageLabel", "", -200.0f, 80.0f, 24.0f, TextAlignment::UpperLeft);
    // The order here is hint, undo, smart-swap, rules, message, which is not the order of creation
    // above. All five are labels of the same type, so the compiler would not notice a swapped
    // pair.
    hud->ConfigureElements(&hint, &undo, &smart, &rules, &message);
    return *hud;
}

// Creates the panel, a container with a grid and one tile that serves as the template for the
// indicators. The display gets container and template together at the end, when both are complete.
ShelfStatusHUD& BuildShelfStatus(SceneObject& root)
{
    auto& panel = W::Panel(root, "ShelfStatusHUD", {0.0f, 0.0f}, {40.0f, 120.0f}, {360.0f, 160.0f},
                           Color(0.0f, 0.0f, 0.0f, 0.35f));
    auto* hud = panel.AddComponent<ShelfStatusHUD>();
    auto& container = SceneObject::Create("IndicatorContainer", panel);
    auto& containerRect = UiRect::Ensure(container);
    containerRect.StretchToFill();
    containerRect.SetInsetMin({20.0f, 20.0f});
    containerRect.SetInsetMax({-20.0f, -20.0f});
    auto* grid = container.AddComponent<Engine::UI::GridLayout>();
    grid->SetCellSize({56.0f, 56.0f});
    grid->SetSpacing({10.0f, 10.0f});
    grid->SetStartCorner(Engine::UI::GridCorner::UpperLeft);
    grid->SetChildAlignment(TextAlignment::UpperLeft);
    // Width alone would not stop at four columns. The container is 360 - 2 * 20 = 320 wide, and
    // five cells of 56 with four gaps of 10 fill exactly 320, so the count has to be fixed.
    grid->SetConstraint(Engine::UI::GridConstraint::FixedColumnCount);
    grid->SetConstraintCount(4);
    // The display lays its tiles out again for every level, as wide as the template, with its own spacing and no
    // fixed column count: this spacing keeps that layout at four tiles a row, like the grid as built.
    hud->indicatorSpacing = Vector2(24.0f, 10.0f);

    // The tile's width of 48 belongs with the spacing of 24 set above. Four tiles take 4 * 48 + 3
    // * 24 = 264 of the 320 available, and a fifth would need 336. A change to either number can
    // change how many fit in a row.
    auto& tile =
        W::Panel(container, "IndicatorTemplate", kTopLeft, {0.0f, 0.0f}, {48.0f, 48.0f}, Color(0.6f, 0.6f, 0.6f, 1.0f));
    auto& text = W::CentredText(tile, "Label", "1-1", 18.0f);
    text.SetColor(Color(0.0f, 0.0f, 0.0f, 1.0f));
    hud->Configure(&container, &tile);
    return *hud;
}

// A hidden coloured panel in the middle of the screen with its big label and the hidden way back to the
// configurator, which the end screen shows once the level has ended.
SceneObject& BuildOverlayPanel(SceneObject& root, const char* name, Color background, const std::string& text)
{
    // The panel is 300 high, so its bottom edge lies 150 below the centre. The button starts 60
    // above that edge and is 80 high, which puts its top at -10, while the big word is centred at
    // +50.
    auto& panel = W::Panel(root, name, kCentre, {0.0f, 0.0f}, {600.0f, 300.0f}, background);
    auto& labelObject = SceneObject::Create("Label", panel);
    // Raised a little so the big word stands clear of the button along the bottom edge.
    Reanchor(labelObject, kCentre, kCentre, {0.0f, 50.0f});
    UiRect::Ensure(labelObject).SetSizeOffset({560.0f, 200.0f});
    auto* label = labelObject.AddComponent<Engine::UI::TextLabel>();
    label->SetFont(&W::BuiltinFont());
    label->SetText(text);
    label->SetFontSize(64.0f);
    label->SetAlignment(TextAlignment::MiddleCenter);
    label->SetColor(Color(1.0f, 1.0f, 1.0f, 1.0f));
    label->SetRichText(false);
    label->SetTakesRaycasts(false);

    auto& buttonObject =
        W::Panel(panel, "ReturnButton", {0.5f, 0.0f}, {0.0f, 60.0f}, {360.0f, 80.0f}, Color(0.0f, 0.0f, 0.0f, 0.4f));
    // With the pivot on the button's bottom edge, the offset of 60 is the clear space beneath it.
    UiRect::Ensure(buttonObject).SetPivot({0.5f, 0.0f});
    auto* button = buttonObject.AddComponent<Engine::UI::Button>();
    button->SetTargetGraphic(buttonObject.GetComponent<Engine::UI::Image>());
    W::CentredText(buttonObject, "Label", "TORNA AL CONFIG", 32.0f);
    // Button and panel are hidden separately, so activating the panel does not bring up the
    // button. It has to be activated as well.
    buttonObject.SetActive(false);
    panel.SetActive(false);
    return panel;
}

// Looks only at direct children and, unlike a search for active objects, also finds hidden ones,
// which matters because the return buttons start out inactive. The first child with the name
// decides: if it has no button component the result is null and later children are not tried.
Engine::UI::Button* DirectChildButton(SceneObject& parent, const char* name)
{
    for (int i = 0; i < parent.Transform().ChildCount(); ++i)
    {
        SceneObject& child = parent.Transform().GetChild(i).Object();
        if (child.Name() == name)
            return child.GetComponent<Engine::UI::Button>();
    }
    return nullptr;
}

// Labels and fields of the popup sit at the given point by their top-left corner, measured from the popup's
// centre; buttons by their centre.
Engine::UI::TextLabel& PopupLabel(SceneObject& popup, const char* name, const std::string& text, Vector2 at,
                                  float height, float fontSize, TextAlignment alignment)
{
    // The vertical offset of 0 is only a filler, since the label gets its final place from the new
    // anchors right after. Height and font size are kept.
    auto& label = W::HudText(popup, name, text, 0.0f, height, fontSize, alignment);
    Reanchor(label.Object(), kCentre, kTopLeft, at);
    return label;
}

// The position is given twice because the shared button helper places it first and the new anchors
// then make it count from the popup's centre. A button at (-230, -50) of size 180 by 60 covers x
// -320 to -140 and y -80 to -20, inside a popup that reaches 360 to each side and 260 up and down.
Engine::UI::Button& PopupButton(SceneObject& popup, const char* name, Vector2 at, Vector2 size, const std::string& text)
{
    auto& button = W::SizedButton(popup, name, at, size, text);
    Reanchor(button.Object(), kCentre, kCentre, at);
    if (auto* label = button.Object().GetInChildren<Engine::UI::TextLabel>(Inactive::Include, true))
        label->SetFontSize(28.0f);
    return button;
}
} // namespace

// The end screen's object is passed separately and need not be under the root. Nothing is bound
// here, and the save popup is not among the pieces made, so callers have to see to both.
PlaygroundLevelHud::Pieces PlaygroundLevelHud::BuildPieces(SceneObject& root, SceneObject& endScreenObject)
{
    Pieces pieces;
    pieces.timer = &BuildTimer(root);
    pieces.qolHud = &BuildQoL(root);
    pieces.shelfHud = &BuildShelfStatus(root);
    pieces.victoryPanel = &BuildOverlayPanel(root, "VictoryPanel", Color(0.0f, 0.5f, 0.2f, 0.8f), "VICTORY");
    pieces.defeatPanel = &BuildOverlayPanel(root, "DefeatPanel", Color(0.5f, 0.0f, 0.1f, 0.8f), "TIME UP");
    // The button is found by its name, which must stay the same as the one given in
    // BuildOverlayPanel.
    pieces.victoryButton = DirectChildButton(*pieces.victoryPanel, "ReturnButton");
    pieces.defeatButton = DirectChildButton(*pieces.defeatPanel, "ReturnButton");
    pieces.endScreen = endScreenObject.GetComponent<EndScreenController>();
    // A controller that is already on the object is kept, so the object does not end up with two.
    if (pieces.endScreen == nullptr)
        pieces.endScreen = endScreenObject.AddComponent<EndScreenController>();
    return pieces;
}

// Builds the popup and a separate button that opens it. The component is added first, but it
// receives its controls only in the last step, when all of them exist.
LevelSavePopup& PlaygroundLevelHud::BuildLevelSavePopup(SceneObject& parent)
{
    using Engine::UI::InputContentType;
    auto& object =
        W::Panel(parent, "LevelSavePopup", kCentre, {0.0f, 0.0f}, {720.0f, 520.0f}, Color(0.0f, 0.0f, 0.0f, 0.6f));
    auto* popup = object.AddComponent<LevelSavePopup>();

    auto& title = W::HudText(object, "Title", "Salva livello", 200.0f, 56.0f, 38.0f, TextAlignment::MiddleCenter);
    // The title hangs from the popup's top edge instead of its centre, and its width of 680 leaves
    // 20 free on either side of the 720.
    Reanchor(title.Object(), {0.5f, 1.0f}, {0.5f, 1.0f}, {0.0f, -8.0f});
    UiRect::Ensure(title.Object()).SetSizeOffset({680.0f, 56.0f});

    // Attached to the parent and not to the popup, so it stays on screen while the popup is
    // hidden.
    auto& open =
        W::Panel(parent, "OpenButton", {1.0f, 1.0f}, {-40.0f, -40.0f}, {200.0f, 64.0f}, Color(0.0f, 0.0f, 0.0f, 0.4f));
    auto* openButton = open.AddComponent<Engine::UI::Button>();
    openButton->SetTargetGraphic(open.GetComponent<Engine::UI::Image>());
    W::CentredText(open, "Label", "SALVA", 28.0f);

    // The ids on the left, one above the other with their captions; the overwrite switch and the outcome on the
    // right; the actions in three rows along the bottom.
    auto& sceneInput =
        W::InputField(object, "SceneIdInput", {0.0f, 0.0f}, {320.0f, 60.0f}, InputContentType::Integer, "001");
    // The left edge at -340 is 20 inside the popup's border at -360. The field runs from 160 down
    // to 100 and its caption from 196 to 166, so 6 units separate them. The level field and its
    // caption repeat this 104 units lower.
    Reanchor(sceneInput.Object(), kCentre, kTopLeft, {-340.0f, 160.0f});
    PopupLabel(object, "SceneLabel", "Scene ID", {-340.0f, 196.0f}, 30.0f, 24.0f, TextAlignment::MiddleLeft);
    auto& levelInput =
        W::InputField(object, "LevelIdInput", {0.0f, 0.0f}, {320.0f, 60.0f}, InputContentType::Integer, "001");
    Reanchor(levelInput.Object(), kCentre, kTopLeft, {-340.0f, 56.0f});
    PopupLabel(object, "LevelLabel", "Level ID", {-340.0f, 92.0f}, 30.0f, 24.0f, TextAlignment::MiddleLeft);
    auto& overwrite = W::Toggle(object, "OverwriteToggle", "Overwrite", {0.0f, 0.0f});
    Reanchor(overwrite.Object(), kCentre, kTopLeft, {20.0f, 36.0f});

    // The rows of buttons are centred at -50, -130 and -210. At a height of 60 this leaves 20
    // between rows and another 20 between the last row and the bottom edge at -260.
    auto& save = PopupButton(object, "SaveButton", {-230.0f, -50.0f}, {180.0f, 60.0f}, "Salva");
    auto& replay = PopupButton(object, "ReplayButton", {0.0f, -50.0f}, {180.0f, 60.0f}, "Rigioca");
    auto& discard = PopupButton(object, "DiscardButton", {230.0f, -50.0f}, {180.0f, 60.0f}, "Scarta");
    auto& close = PopupButton(object, "CloseButton", {210.0f, -210.0f}, {200.0f, 60.0f}, "Chiudi");
    auto& saved = W::Dropdown(object, "SavedList", {0.0f, 0.0f});
    Reanchor(saved.Object(), kCentre, kTopLeft, {-340.0f, -110.0f});
    auto& loadSaved = PopupButton(object, "LoadSavedButton", {20.0f, -130.0f}, {160.0f, 60.0f}, "Carica");
    auto& exportFile = PopupButton(object, "ExportButton", {230.0f, -130.0f}, {180.0f, 60.0f}, "Condividi");
    auto& shareAll = PopupButton(object, "ShareAllButton", {-210.0f, -210.0f}, {220.0f, 60.0f}, "Condividi tutto");
    auto& status = PopupLabel(object, "Status", "", {20.0f, 160.0f}, 200.0f, 22.0f, TextAlignment::UpperLeft);
    // Replaces the height of 200 passed just above. From 160 down, 110 units end at 50, clear of
    // the overwrite switch that starts at 36.
    UiRect::Ensure(status.Object()).SetSizeOffset({320.0f, 110.0f});

    // Arguments are matched by position alone, and eight of the fourteen are buttons. Two of them
    // exchanged would still compile, and each would then trigger the other's action.
    popup->ConfigureUI(&object, openButton, &save, &replay, &discard, &close, &sceneInput, &levelInput, &status, &saved,
                       &loadSaved, &overwrite, &exportFile, &shareAll);
    return *popup;
}

// Goes through three sources in order: a popup already in the scene, the assigned template, and
// the version built in code. It therefore always returns a popup, and the context serves only to
// mark the log messages.
LevelSavePopup* PlaygroundLevelHud::CreateLevelSavePopup(SceneObject& parent,
                                                         const Engine::World::TemplateRef& popupTemplate,
                                                         const Engine::World::Component* context)
{
    using Engine::Core::Log;
    // The search is not limited to the parent and includes hidden popups. One that is found stays
    // where it is in the hierarchy instead of being moved under the parent.
    if (auto* existing = Engine::World::FindFirst<LevelSavePopup>(Inactive::Include))
    {
        // This switches only the object's own flag, so a popup below an inactive parent still does
        // not show.
        if (!existing->Object().ActiveSelf())
            existing->Object().SetActive(true);
        existing->EnsureBindingsFromChildren();
        return existing;
    }
    if (const Engine::World::Template* templ = popupTemplate.Get())
    {
        SceneObject& instance = Engine::World::Instantiate(*templ, &parent.Transform(), false);
        if (!instance.ActiveSelf())
            instance.SetActive(true);
        instance.SetName("LevelSavePopup");
        // Only the top object of the new instance is asked. If the component sits on a child of
        // the template, it counts as missing and another is added to the top object.
        auto* popup = instance.GetComponent<LevelSavePopup>();
        if (popup == nullptr)
        {
            Log::Warning("[PlaygroundBootstrap] Il prefab LevelSavePopup assegnato non contiene il componente "
                         "LevelSavePopup. Lo aggiungo in runtime; assicurati che i riferimenti UI siano cablati.",
                         context);
            popup = instance.AddComponent<LevelSavePopup>();
        }
        // Needed in both cases, as a component just added has no controls yet and one from the
        // template may lack some.
        popup->EnsureBindingsFromChildren();
        return popup;
    }
    Log::Warning("[PlaygroundBootstrap] Nessun LevelSavePopup trovato o assegnato, creo il fallback procedurale.",
                 context);
    // No search for bindings follows here, because the builder has already handed over every
    // control.
    return &BuildLevelSavePopup(parent);
}

// Makes a full set under one root, including a fresh object for the end screen. BuildPieces puts a
// controller on it, which is why the pointer can be used below without a check.
PlaygroundLevelHud::Pieces PlaygroundLevelHud::BuildEditorSet(SceneObject& editorRoot)
{
    auto& endScreenObject = SceneObject::Create("EndScreen", editorRoot);
    Pieces pieces = BuildPieces(editorRoot, endScreenObject);
    // The scene's UI binder hands the end screen its watcher and level later.
    pieces.endScreen->BindPanels(pieces.victoryPanel, pieces.defeatPanel, pieces.victoryButton, pieces.defeatButton,
                                 nullptr);
    // Calls the builder directly, so a new popup is made even if the scene already has one or a
    // template is assigned.
    pieces.savePopup = &BuildLevelSavePopup(editorRoot);
    return pieces;
}

} // namespace QLX::Playground
