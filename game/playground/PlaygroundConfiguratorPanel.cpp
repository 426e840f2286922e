/*
 * Puts the two panels of the configurator menu under a given canvas. The designer's controls are
 * either gathered by object name from an authored canvas or created in code inside a scroll view,
 * and both ways return the same kind of record, so its reader need not know where the controls
 * came from. The saved-levels panel is handled apart from them: a launcher already in the canvas
 * is completed and reused, otherwise a new one is built and configured. Nothing is remembered
 * between calls, as the results live only in the scene objects and in the returned record.
 */
#include "game/playground/PlaygroundConfiguratorPanel.h"

#include "game/board/BookMeta.h"
#include "game/levels/SavedLevelLauncher.h"
#include "game/playground/PlaygroundWidgets.h"

#include "platform/core/Log.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Transform.h"
#include "platform/io/Path.h"
#include "platform/math/Color.h"
#include "platform/math/Vector2.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RichDropdown.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

#include <iterator>
#include <vector>

namespace QLX::Playground
{

using Engine::Math::Color;
using Engine::Math::Vector2;
using Engine::UI::InputContentType;
using Engine::UI::TextAlignment;
using Engine::UI::UiRect;
using Engine::World::Component;
using Engine::World::Inactive;
using Engine::World::SceneObject;
using W = PlaygroundWidgets;

namespace
{
// Used as both anchor and pivot of the scroll content. Vertical offsets grow upwards, so controls
// further down the content carry larger negative values.
const Vector2 kTopLeft(0.0f, 1.0f);
// Two small dropdowns share one row of the left column, so they are narrower than the others.
const Vector2 kSmallDropdownSize(110.0f, 40.0f);

// Turns a fixed table of names into the list that a dropdown is populated with. The count must be
// the table's real length and no entry may be null, since each one is made into a string.
std::vector<std::string> Names(const char* const* names, std::size_t count)
{
    return std::vector<std::string>(names, names + count);
}

// Finds the first object with the name and takes its component of type T. If that object lacks the
// component the search stops there, even when a later object of the same name has it. Both
// failures are logged with different texts, so the log tells a misnamed element from one with the
// wrong component. The caller gets null either way.
template <class T>
T* FindUIElement(SceneObject& root, const std::string& name, const char* kind, const Component* context)
{
    SceneObject* object = PlaygroundConfiguratorPanel::FindChildRecursive(root, name);
    if (object == nullptr)
    {
        Engine::Core::Log::Warning("[PlaygroundBootstrap] UI element '" + name + "' not found in prefab.", context);
        return nullptr;
    }
    T* component = object->GetComponent<T>();
    if (component == nullptr)
        Engine::Core::Log::Warning(
            "[PlaygroundBootstrap] Element '" + name + "' does not have component " + std::string(kind) + ".", context);
    return component;
}

// Reuses the shared small dropdown but narrows it so that two fit side by side. The shelves one
// starts at x 20 and is 110 wide, the rows one starts at 140, which leaves a gap of 10 between
// them.
Engine::UI::Dropdown& SmallDropdown(SceneObject& parent, const char* name, Vector2 at)
{
    auto& dropdown = W::SmallDropdown(parent, name, at, 1, 4);
    UiRect::Ensure(dropdown.Object()).SetSizeOffset(kSmallDropdownSize);
    return dropdown;
}
} // namespace

// Goes down into each child before moving to the next sibling, so with duplicate names the earlier
// branch wins even when its match lies deeper. If the root holds A and X, and A itself holds
// another X, a search for X returns the one under A. The active state is not checked, so hidden
// objects are found as well.
SceneObject* PlaygroundConfiguratorPanel::FindChildRecursive(SceneObject& root, const std::string& name)
{
    if (root.Name() == name)
        return &root;
    for (int i = 0; i < root.Transform().ChildCount(); ++i)
    {
        if (SceneObject* found = FindChildRecursive(root.Transform().GetChild(i).Object(), name))
            return found;
    }
    return nullptr;
}

// Tries the plain component and then the rich one on the same named element. A rich dropdown
// therefore leaves a warning about the missing plain component although the binding succeeds. Only
// the last message, logged when both tries failed, means that the returned binding is empty.
DropdownBinding PlaygroundConfiguratorPanel::FindDropdownBinding(SceneObject& root, const std::string& name,
                                                                 const Component* context)
{
    if (auto* plain = FindUIElement<Engine::UI::Dropdown>(root, name, "Dropdown", context))
        return DropdownBinding(plain);
    if (auto* rich = FindUIElement<Engine::UI::RichDropdown>(root, name, "RichDropdown", context))
        return DropdownBinding(rich);
    Engine::Core::Log::Warning("[PlaygroundBootstrap] Dropdown '" + name + "' not found.", context);
    return DropdownBinding();
}

// Fills the record one control at a time and carries on after a failed lookup, so a single run
// logs everything the canvas lacks. Whoever uses the record has to expect null controls and
// invalid bindings in it.
RuntimeConfiguratorUI PlaygroundConfiguratorPanel::LookUp(SceneObject& canvas, const Component* context)
{
    using namespace Engine::UI;
    // These helpers capture the canvas and the context by reference and are used only within this
    // call. Each lookup walks the tree again from the canvas, so controls may sit at any depth or
    // in any group.
    const auto slider = [&](const char* name) { return FindUIElement<Slider>(canvas, name, "Slider", context); };
    const auto toggle = [&](const char* name) { return FindUIElement<Toggle>(canvas, name, "Toggle", context); };
    const auto input = [&](const char* name) { return FindUIElement<TextInput>(canvas, name, "TextInput", context); };
    const auto dropdown = [&](const char* name) { return FindDropdownBinding(canvas, name, context); };
    const auto eitherDropdown = [&](const char* first, const char* second)
    {
        // The second name is searched only when the first gives no valid binding. A canvas that
        // has just the second name still works, though the failed first try is logged. If neither
        // is there, the empty binding of the second try is returned.
        DropdownBinding binding = dropdown(first);
        return binding.IsValid() ? binding : dropdown(second);
    };

    RuntimeConfiguratorUI ui;
    ui.PrimaryRuleDropdown = dropdown("PrimaryRuleDropdown");
    ui.SecondaryRuleDropdown = dropdown("SecondaryRuleDropdown");
    ui.SeedInput = input("SeedInput");
    ui.MisplacementsMinSlider = slider("MisMinSlider");
    // Authored canvases name the misplacement maximum so; the panel built in code calls it "MisMaxSlider".
    ui.MisplacementsMaxSlider = slider("MaxMinSlider");
    ui.CyclesMinSlider = slider("CyclesMinSlider");
    ui.CyclesMaxSlider = slider("CyclesMaxSlider");
    ui.DecoysMinSlider = slider("DecoysMinSlider");
    ui.DecoysMaxSlider = slider("DecoysMaxSlider");
    // The string must match the scene object, not the record member, and the two differ here:
    // "LockBooksSlider" fills LockedBooksSlider. The same goes for several others, such as
    // "HintInput" and "CrossShelfSlider". Renaming a string to match its member would lose the
    // control.
    ui.LockedBooksSlider = slider("LockBooksSlider");
    ui.BlockedSlotsSlider = slider("LockSlotsSlider");
    ui.UseAdvancedDisorderToggle = toggle("AdvancedDisorderToggle");
    ui.MaxCycleLengthSlider = slider("MaxCycleLengthSlider");
    ui.CrossShelfChanceSlider = slider("CrossShelfSlider");
    ui.SmartSwapToggle = toggle("SmartSwapToggle");
    ui.ShelvesDropdown = dropdown("ShelvesDropdown");
    ui.RowsDropdown = dropdown("RowsDropdown");
    ui.StartButton = FindUIElement<Button>(canvas, "StartButton", "Button", context);
    ui.HintLimitInput = input("HintInput");
    ui.UndoLimitInput = input("UndoInput");
    ui.UseRuneToggle = toggle("UseRuneToggle");
    ui.ShowNextToggle = toggle("ShowNextToggle");
    ui.TargetDisplayDropdown = eitherDropdown("TargetDisplayDropdown", "RuneDisplayDropdown");
    ui.TargetNumeralDropdown = eitherDropdown("TargetNumeralDropdown", "RuneNumeralDropdown");
    ui.SwapTargetInput = input("SwapTargetInput");
    ui.ComplexityPrimarySlider = slider("ComplexityPrimarySlider");
    ui.ComplexitySecondarySlider = slider("ComplexitySecondarySlider");
    ui.ComplexityDecoySlider = slider("ComplexityDecoySlider");
    ui.TimeStepInput = input("TimeStepInput");
    ui.TimeMaxInput = input("TimeMaxInput");
    ui.SkillBufferMinSlider = slider("SkillBufferMinSlider");
    ui.SkillBufferMaxSlider = slider("SkillBufferMaxSlider");
    // Searched directly rather than through the logging helper, so a canvas without this panel
    // gives no warning. The canvas itself then stands in, and PanelRoot is never null.
    SceneObject* panel = FindChildRecursive(canvas, "ConfiguratorPanel");
    ui.PanelRoot = panel != nullptr ? panel : &canvas;
    return ui;
}

RuntimeConfiguratorUI PlaygroundConfiguratorPanel::Build(SceneObject& canvas)
{
    // Anchored to the middle of the canvas's right edge. With the pivot set on the panel's own
    // right edge below, the offset of -40 is the gap between the two edges.
    auto& panel = W::Panel(canvas, "ConfiguratorPanel", {1.0f, 0.5f}, {-40.0f, 0.0f}, {720.0f, 1500.0f},
                           Color(0.0f, 0.0f, 0.0f, 0.55f));
    UiRect::Ensure(panel).SetPivot({1.0f, 0.5f});

    auto& scrollObject = SceneObject::Create("ConfiguratorScroll", panel);
    auto& scrollRect = UiRect::Ensure(scrollObject);
    scrollRect.StretchToFill();
    // The insets leave 20 units free at the left, right and bottom, and 80 at the top. Of the
    // panel's 1500 units in height, 1500 - 20 - 80 = 1400 remain for the scroll view.
    scrollRect.SetInsetMin({20.0f, 20.0f});
    scrollRect.SetInsetMax({-20.0f, -80.0f});
    scrollObject.AddComponent<Engine::UI::Image>()->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    auto* scroll = scrollObject.AddComponent<Engine::UI::ScrollView>();
    scroll->SetScrollSensitivity(45.0f);

    auto& viewport = SceneObject::Create("Viewport", scrollObject);
    UiRect::Ensure(viewport).StretchToFill();
    viewport.AddComponent<Engine::UI::Image>()->SetColor(Color(1.0f, 1.0f, 1.0f, 0.0f));
    // The mask clips the content to the viewport, while its own image is kept from being drawn.
    viewport.AddComponent<Engine::UI::Mask>()->SetShowMaskImage(false);

    auto& content = SceneObject::Create("ConfiguratorContent", viewport);
    auto& contentRect = UiRect::Ensure(content);
    contentRect.SetAnchors(kTopLeft, kTopLeft);
    contentRect.SetPivot(kTopLeft);
    // The height is fixed and does not follow the controls. A row added below the start button,
    // which begins 1850 units down, needs a larger value here to stay within reach of scrolling.
    contentRect.SetSizeOffset({640.0f, 2000.0f});
    contentRect.SetAnchorOffset({0.0f, 0.0f});
    scroll->SetViewport(&UiRect::Ensure(viewport));
    scroll->SetContent(&contentRect);

    RuntimeConfiguratorUI ui;
    // Every control from here on is a child of the content, so it scrolls along and its position
    // is measured there. The left column starts at x 20 and the right one at x 340.
    SceneObject& c = content;
    W::ConfiguratorLabel(c, "PrimaryRuleLabel", "Primaria", {20.0f, -40.0f});
    ui.PrimaryRuleDropdown = DropdownBinding(&W::Dropdown(c, "PrimaryRuleDropdown", {20.0f, -90.0f}));
    W::ConfiguratorLabel(c, "SecondaryRuleLabel", "Secondaria", {20.0f, -160.0f});
    ui.SecondaryRuleDropdown = DropdownBinding(&W::Dropdown(c, "SecondaryRuleDropdown", {20.0f, -210.0f}));
    // Every start draws a fresh seed, so the designer is not offered one.
    W::ConfiguratorLabel(c, "SeedLabel", "Seed", {20.0f, -280.0f}).Object().SetActive(false);
    // The seed field is hidden but still created and recorded, so the record holds a real input
    // here just as it does for the visible fields.
    auto& seed = W::InputField(c, "SeedInput", {20.0f, -330.0f}, InputContentType::Integer, "Seed");
    seed.Object().SetActive(false);
    ui.SeedInput = &seed;
    ui.MisplacementsMinSlider = &W::Slider(c, "MisMinSlider", "Misplacements Min", {20.0f, -510.0f}, 0, 30, 4);
    ui.MisplacementsMaxSlider = &W::Slider(c, "MisMaxSlider", "Misplacements Max", {20.0f, -580.0f}, 0, 30, 8);
    ui.CyclesMinSlider = &W::Slider(c, "CyclesMinSlider", "Cycles Min", {20.0f, -650.0f}, 0, 10, 1);
    ui.CyclesMaxSlider = &W::Slider(c, "CyclesMaxSlider", "Cycles Max", {20.0f, -720.0f}, 0, 10, 3);
    ui.DecoysMinSlider = &W::Slider(c, "DecoysMinSlider", "Decoys Min", {20.0f, -790.0f}, 0, 10, 0);
    ui.DecoysMaxSlider = &W::Slider(c, "DecoysMaxSlider", "Decoys Max", {20.0f, -860.0f}, 0, 10, 0);
    // The caption shows a percent sign, but the range handed over ends at 0.5 and not at 50. The
    // blocked slots slider below is set up the same way.
    ui.LockedBooksSlider = &W::Slider(c, "LockBooksSlider", "Locked Books %", {20.0f, -930.0f}, 0, 0.5f, 0);
    ui.BlockedSlotsSlider = &W::Slider(c, "LockSlotsSlider", "Blocked Slots %", {20.0f, -1000.0f}, 0, 0.5f, 0);
    ui.UseAdvancedDisorderToggle = &W::Toggle(c, "AdvancedDisorderToggle", "Advanced Disorder", {20.0f, -1070.0f});
    ui.MaxCycleLengthSlider = &W::Slider(c, "MaxCycleLengthSlider", "Max Cycle Length", {20.0f, -1130.0f}, 2, 12, 5);
    ui.CrossShelfChanceSlider =
        &W::Slider(c, "CrossShelfSlider", "Cross-Shelf Cycle Chance", {20.0f, -1200.0f}, 0, 1, 0.35f);
    W::ConfiguratorLabel(c, "ShelvesRowsLabel", "Shelves / Rows", {20.0f, -1270.0f});
    ui.ShelvesDropdown = DropdownBinding(&SmallDropdown(c, "ShelvesDropdown", {20.0f, -1320.0f}));
    ui.RowsDropdown = DropdownBinding(&SmallDropdown(c, "RowsDropdown", {140.0f, -1320.0f}));

    W::ConfiguratorLabel(c, "HintLabel", "Hint Limit", {340.0f, -400.0f});
    ui.HintLimitInput =
        &W::InputField(c, "HintInput", {340.0f, -450.0f}, {140.0f, 40.0f}, InputContentType::Integer, "0");
    W::ConfiguratorLabel(c, "UndoLabel", "Undo Limit", {340.0f, -520.0f});
    ui.UndoLimitInput =
        &W::InputField(c, "UndoInput", {340.0f, -570.0f}, {140.0f, 40.0f}, InputContentType::Integer, "0");
    ui.SmartSwapToggle = &W::Toggle(c, "SmartSwapToggle", "Smart-Swap", {340.0f, -640.0f});
    ui.UseRuneToggle = &W::Toggle(c, "UseRuneToggle", "Use Target Ordinal", {340.0f, -700.0f});
    // The three escaped bytes are the UTF-8 form of a right arrow. A hex escape runs on for as
    // long as hex digits follow, and it ends correctly here because N is not one. A letter from A
    // to F or a digit in that place would be swallowed.
    ui.ShowNextToggle = &W::Toggle(c, "ShowNextToggle", "Mostra #N\xE2\x86\x92N+1", {340.0f, -760.0f});
    W::ConfiguratorLabel(c, "TargetDisplayLabel", "Target Display", {340.0f, -820.0f});
    auto& display = W::Dropdown(c, "TargetDisplayDropdown", {340.0f, -870.0f});
    // The options come from the name tables of the board code and the count from the table itself,
    // so a name added there shows up here without a change.
    W::Populate(display, Names(Runtime::kTargetDisplayModeNames, std::size(Runtime::kTargetDisplayModeNames)));
    ui.TargetDisplayDropdown = DropdownBinding(&display);
    W::ConfiguratorLabel(c, "TargetNumeralLabel", "Target Numeral", {340.0f, -930.0f});
    auto& numeral = W::Dropdown(c, "TargetNumeralDropdown", {340.0f, -980.0f});
    W::Populate(numeral, Names(Runtime::kTargetNumeralStyleNames, std::size(Runtime::kTargetNumeralStyleNames)));
    ui.TargetNumeralDropdown = DropdownBinding(&numeral);
    W::ConfiguratorLabel(c, "SwapTargetLabel", "Swap Target (s)", {340.0f, -1040.0f});
    ui.SwapTargetInput =
        &W::InputField(c, "SwapTargetInput", {340.0f, -1090.0f}, {160.0f, 40.0f}, InputContentType::Decimal, "0.85");
    ui.ComplexityPrimarySlider =
        &W::Slider(c, "ComplexityPrimarySlider", "Complexity Primary", {340.0f, -1160.0f}, 0, 0.5f, 0.1f);
    ui.ComplexitySecondarySlider =
        &W::Slider(c, "ComplexitySecondarySlider", "Complexity Secondary", {340.0f, -1230.0f}, 0, 0.5f, 0.08f);
    ui.ComplexityDecoySlider =
        &W::Slider(c, "ComplexityDecoySlider", "Complexity Decoy", {340.0f, -1300.0f}, 0, 0.5f, 0.05f);
    W::ConfiguratorLabel(c, "TimeQuantLabel", "Quantization Step / Max", {340.0f, -1370.0f});
    // Step and maximum share one row under a common caption. The first field covers x 340 to 460
    // and the second starts at 480, which leaves 20 between them.
    ui.TimeStepInput =
        &W::InputField(c, "TimeStepInput", {340.0f, -1420.0f}, {120.0f, 40.0f}, InputContentType::Integer, "15");
    ui.TimeMaxInput =
        &W::InputField(c, "TimeMaxInput", {480.0f, -1420.0f}, {120.0f, 40.0f}, InputContentType::Integer, "180");
    ui.SkillBufferMinSlider =
        &W::Slider(c, "SkillBufferMinSlider", "Skill Buffer Min", {340.0f, -1490.0f}, 0, 0.5f, 0.15f);
    ui.SkillBufferMaxSlider =
        &W::Slider(c, "SkillBufferMaxSlider", "Skill Buffer Max", {340.0f, -1560.0f}, 0, 0.5f, 0.25f);

    // Measured from the content's top like every other control, centred under both columns.
    auto& start = W::Button(c, "StartButton", "START", {0.0f, -1850.0f});
    // Anchor and pivot are both moved to the top centre, so a horizontal offset of 0 centres the
    // button in the 640 wide content. The offset is set again afterwards because it is measured
    // between these two points.
    auto& startRect = UiRect::Ensure(start.Object());
    startRect.SetAnchors({0.5f, 1.0f}, {0.5f, 1.0f});
    startRect.SetPivot({0.5f, 1.0f});
    startRect.SetAnchorOffset({0.0f, -1850.0f});
    ui.StartButton = &start;
    ui.PanelRoot = &panel;
    // Comes last, once viewport, content and content size are known, because the fraction refers
    // to the scroll range between them.
    scroll->SetVerticalFraction(1.0f);
    return ui;
}

// Reuses a launcher found under the canvas or builds a panel for a new one, so calling it again on
// the same canvas does not add a second panel. The launcher is returned even when some of its
// controls are missing.
SavedLevelLauncher* PlaygroundConfiguratorPanel::SetupSavedLevelPanel(SceneObject& canvas,
                                                                      const std::string& levelSceneName,
                                                                      const Component* context)
{
    // Inactive objects count too, so a panel that is hidden in the authored canvas is reused
    // instead of being doubled.
    if (auto* existing = canvas.GetInChildren<SavedLevelLauncher>(Inactive::Include, true))
    {
        // The bindings are completed before the check below, so the warning concerns only controls
        // that were neither assigned nor found among the children.
        existing->EnsureBindingsFromChildren();
        existing->OverrideTargetScene(levelSceneName);
        if (!existing->savedListDropdown || !existing->loadButton || !existing->statusLabel)
            Engine::Core::Log::Warning("[PlaygroundBootstrap] SavedLevelLauncher trovato nel prefab ma senza "
                                       "riferimenti ai controlli UI. Completa le binding o verrà ignorato.",
                                       context);
        return existing;
    }
    // Sits in the bottom right corner of the canvas, 40 units in from both edges once the pivot is
    // on the same corner.
    auto& panel = W::Panel(canvas, "SavedLevelPanel", {1.0f, 0.0f}, {-40.0f, 40.0f}, {380.0f, 200.0f},
                           Color(0.0f, 0.0f, 0.0f, 0.35f));
    UiRect::Ensure(panel).SetPivot({1.0f, 0.0f});
    auto* launcher = panel.AddComponent<SavedLevelLauncher>();
    // Caption, list, action and outcome one under the other.
    W::HudText(panel, "Title", "Livelli salvati", -8.0f, 40.0f, 24.0f, TextAlignment::MiddleLeft);
    auto& dropdown = W::Dropdown(panel, "SavedLevelsDropdown", {20.0f, -50.0f});
    auto& load = W::SizedButton(panel, "LoadSavedButton", {0.0f, 42.0f}, {200.0f, 50.0f}, "Gioca salvato");
    // The label is looked up inside the finished button and may be absent, in which case its font
    // size simply stays as it was.
    if (auto* label = load.Object().GetInChildren<Engine::UI::TextLabel>(Inactive::Include, true))
        label->SetFontSize(26.0f);
    auto& status = W::HudText(panel, "Status", "", -158.0f, 100.0f, 18.0f, TextAlignment::UpperLeft);
    // Hands over the controls only after all of them exist. It also has to come before the log
    // lines below, which read the list of levels from the launcher.
    launcher->Configure(&dropdown, &load, &status, levelSceneName);
    // What the panel lists, for the developer's log.
    std::string names;
    // Every file name is added with a space in front of it and without its folder. Two files
    // a.json and b.json give "Livelli salvati: 2 a.json b.json", and an empty list gives just the
    // count 0.
    for (const std::string& path : launcher->Listed().Paths())
        names += " " + Engine::IO::Path::GetFileName(path);
    Engine::Core::Log::Info(
        "[PlaygroundBootstrap] Livelli salvati: " + std::to_string(launcher->Listed().Paths().size()) + names, context);
    return launcher;
}

} // namespace QLX::Playground
