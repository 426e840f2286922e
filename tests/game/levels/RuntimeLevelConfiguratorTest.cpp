/*
 * Builds the playground's level settings panel from real widgets and drives it as a player would.
 * Initialize fills the controls from stored preferences, or from the profile's defaults, and
 * attaches listeners that keep the value labels up to date. Start checks the widgets, turns the
 * controls into a profile, parks it with a random seed in the config store, saves the preferences
 * and queues the level scene. Destroying the configurator saves once more. Stored values and
 * authored settings are read by Initialize, so a test sets them before calling it.
 */
#include "LevelToolsFixture.h"
#include "ToolsUi.h"

#include "game/levels/LevelGenProfile.h"
#include "game/levels/RuntimeLevelConfigurator.h"

#include "platform/assets/Asset.h"
#include "platform/core/Log.h"
#include "platform/engine/Destroy.h"
#include "platform/math/Random.h"
#include "platform/prefs/Preferences.h"

using namespace LevelToolsFixture;
using Engine::Core::Log;
using Engine::Core::LogType;
using Engine::Prefs::Preferences;
using Engine::World::SceneObject;
using QLX::Playground::DropdownBinding;
using QLX::Playground::RuntimeConfiguratorSettings;
using QLX::Playground::RuntimeConfiguratorUI;
using QLX::Playground::RuntimeLevelConfigurator;
using QLX::Playground::SliderRange;

namespace
{

// The preferences that one Start must leave behind, without their common prefix. A stored control
// that is added to the configurator belongs in this list too, or its saving goes unchecked.
// Shelves and rows appear twice: once as the dropdown's index and once as the number chosen.
const char* const kKeys[] = {
    "primaryRule", "secondaryRule", "misMin",      "misMax",      "cycMin",      "cycMax",        "decMin",
    "decMax",      "lockBooks",     "lockSlots",   "advDisorder", "maxCycleLen", "crossShelf",    "smartSwap",
    "shelves",     "shelvesValue",  "rows",        "rowsValue",   "hint",        "undo",          "useTarget",
    "showNext",    "runeDisplay",   "runeNumeral", "swapTarget",  "compPrimary", "compSecondary", "compDecoy",
    "timeStep",    "timeMax",       "skillMin",    "skillMax",
};

std::string Key(const char* suffix)
{
    return std::string("RuntimeConfigurator.") + suffix;
}

// Starts in an empty scene and leaves building the panel to each test. BuildPanel and Initialize
// are separate steps, which leaves room to assign settings in between.
class RuntimeLevelConfiguratorTest : public LevelToolsTest
{
  protected:
    void SetUp() override
    {
        LevelToolsTest::SetUp();
        Engine::World::Scenes::Register("ConfigScene", [](Engine::World::Scene&) {});
        host.Start("ConfigScene");
        host.Step();
    }

    // The panel as the playground builds it, each slider with its value label beside it.
    void BuildPanel(bool withMaxMisplacements = true, bool withExplicitLabels = true)
    {
        // May be called again in one test: the fixture's pointers then lead to the newest panel,
        // while an older one stays in the scene until it is destroyed.
        auto& canvas = ToolsUi::Canvas("ConfiguratorCanvas");
        configurator = canvas.AddComponent<RuntimeLevelConfigurator>();
        auto& panel = ToolsUi::Panel(canvas, "ConfiguratorPanel");
        auto& content = ToolsUi::Panel(panel, "ConfiguratorContent");
        // Starts from an empty set, so a widget that is left out is really absent and not the one
        // from an earlier panel.
        ui = RuntimeConfiguratorUI{};
        ui.PanelRoot = &panel;
        primary = &ToolsUi::Dropdown(content, "PrimaryRuleDropdown");
        ui.PrimaryRuleDropdown = DropdownBinding(primary);
        secondary = &ToolsUi::Dropdown(content, "SecondaryRuleDropdown");
        ui.SecondaryRuleDropdown = DropdownBinding(secondary);
        // The text is a recognisable seed, so that a test can show that Start does not use it.
        ui.SeedInput = &ToolsUi::Input(content, "SeedInput", "123");
        // Without an explicit name the label is called after its slider, as "MisMinSlider" and
        // "MisMinSliderValue". The explicit names are the ones the configurator looks for by
        // themselves; "MaxMinSliderValue", for one, cannot be derived from "MisMaxSlider".
        const auto slider = [&](const char* name, const char* explicitLabel)
        {
            auto& made = ToolsUi::Slider(content, name);
            if (explicitLabel != nullptr && withExplicitLabels)
                ToolsUi::Label(content, explicitLabel);
            else if (explicitLabel == nullptr)
                ToolsUi::Label(content, std::string(name) + "Value");
            return &made;
        };
        ui.MisplacementsMinSlider = slider("MisMinSlider", nullptr);
        if (withMaxMisplacements)
            ui.MisplacementsMaxSlider = slider("MisMaxSlider", "MaxMinSliderValue");
        ui.CyclesMinSlider = slider("CyclesMinSlider", nullptr);
        ui.CyclesMaxSlider = slider("CyclesMaxSlider", "CyclesMaxSliderValue");
        ui.DecoysMinSlider = slider("DecoysMinSlider", nullptr);
        ui.DecoysMaxSlider = slider("DecoysMaxSlider", "DecoysMaxSliderValue");
        ui.LockedBooksSlider = slider("LockBooksSlider", "LockBooksSliderValue");
        ui.BlockedSlotsSlider = slider("LockSlotsSlider", "LockSlotsSliderValue");
        ui.UseAdvancedDisorderToggle = &ToolsUi::Toggle(content, "AdvancedDisorderToggle");
        ui.MaxCycleLengthSlider = slider("MaxCycleLengthSlider", nullptr);
        ui.CrossShelfChanceSlider = slider("CrossShelfSlider", "CrossShelfSliderValue");
        // Switched on although the profile's default is off, so the first-run test can tell that
        // Initialize really wrote the toggle. ShowNextToggle is made the same way.
        ui.SmartSwapToggle = &ToolsUi::Toggle(content, "SmartSwapToggle", true);
        shelves = &ToolsUi::Dropdown(content, "ShelvesDropdown");
        ui.ShelvesDropdown = DropdownBinding(shelves);
        rows = &ToolsUi::Dropdown(content, "RowsDropdown");
        ui.RowsDropdown = DropdownBinding(rows);
        start = &ToolsUi::Button(content, "StartButton");
        ui.StartButton = start;
        ui.HintLimitInput = &ToolsUi::Input(content, "HintInput");
        ui.UndoLimitInput = &ToolsUi::Input(content, "UndoInput");
        ui.UseRuneToggle = &ToolsUi::Toggle(content, "UseRuneToggle");
        ui.ShowNextToggle = &ToolsUi::Toggle(content, "ShowNextToggle", true);
        // The one rich dropdown among plain ones: DropdownBinding takes either kind, and the
        // configurator is expected to treat them alike.
        display = &ToolsUi::RichDropdown(content, "TargetDisplayDropdown");
        ui.TargetDisplayDropdown = DropdownBinding(display);
        numeral = &ToolsUi::Dropdown(content, "TargetNumeralDropdown");
        ui.TargetNumeralDropdown = DropdownBinding(numeral);
        ui.SwapTargetInput = &ToolsUi::Input(content, "SwapTargetInput");
        ui.ComplexityPrimarySlider = slider("ComplexityPrimarySlider", nullptr);
        ui.ComplexitySecondarySlider = slider("ComplexitySecondarySlider", nullptr);
        ui.ComplexityDecoySlider = slider("ComplexityDecoySlider", nullptr);
        ui.TimeStepInput = &ToolsUi::Input(content, "TimeStepInput");
        ui.TimeMaxInput = &ToolsUi::Input(content, "TimeMaxInput");
        ui.SkillBufferMinSlider = slider("SkillBufferMinSlider", nullptr);
        ui.SkillBufferMaxSlider = slider("SkillBufferMaxSlider", nullptr);
    }

    void Initialize() { configurator->Initialize(ui); }

    static std::string LabelText(const std::string& name)
    {
        SceneObject* object = Engine::World::FindObject(name);
        return object != nullptr ? object->GetComponent<Engine::UI::TextLabel>()->Text() : "<none>";
    }

    // Presses Start and takes what it parked.
    std::shared_ptr<QLX::Runtime::LevelGenProfile> StartAndTake(int32_t& seed)
    {
        // The listener runs inside Press, so the profile can be taken at once, without a host
        // step. That also means the queued scene load has not happened yet and the panel is still
        // there. A null result means that Start parked nothing.
        start->Press();
        std::shared_ptr<QLX::Runtime::LevelGenProfile> profile;
        RuntimeLevelConfigStore::TryConsume(profile, seed);
        return profile;
    }

    RuntimeLevelConfigurator* configurator = nullptr;
    RuntimeConfiguratorUI ui;
    // The dropdowns are kept under their own types next to their bindings, so tests can read
    // option texts and set values directly. The scene owns them all.
    Engine::UI::Dropdown* primary = nullptr;
    Engine::UI::Dropdown* secondary = nullptr;
    Engine::UI::Dropdown* shelves = nullptr;
    Engine::UI::Dropdown* rows = nullptr;
    Engine::UI::RichDropdown* display = nullptr;
    Engine::UI::Dropdown* numeral = nullptr;
    Engine::UI::Button* start = nullptr;
};

} // namespace

TEST_F(RuntimeLevelConfiguratorTest, FirstRunShowsTheProfileDefaults)
{
    BuildPanel();
    Initialize();
    EXPECT_EQ(ToolsUi::OptionTexts(*primary),
              (std::vector<std::string>{"ColorPalette", "Language", "Genre", "ImageMosaic"}));
    EXPECT_EQ(ToolsUi::OptionTexts(*secondary),
              (std::vector<std::string>{"None", "Volumes", "HeightOrder", "Alphabetical"}));
    EXPECT_EQ(ToolsUi::OptionTexts(*display),
              (std::vector<std::string>{"GlyphOnly", "GlyphPlusOrdinal", "OrdinalOnly"}));
    EXPECT_EQ(ToolsUi::OptionTexts(*numeral), (std::vector<std::string>{"Arabic", "RomanUpper", "RomanLower"}));
    EXPECT_EQ(ToolsUi::OptionTexts(*shelves), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(ToolsUi::OptionTexts(*rows), (std::vector<std::string>{"1", "2"}));
    // These values are option indices: 1 is Language, 2 is HeightOrder, and shelves at 1 means two
    // shelves, since the options start at "1".
    EXPECT_EQ(primary->Value(), 1);
    EXPECT_EQ(secondary->Value(), 2);
    EXPECT_EQ(display->Value(), 1);
    EXPECT_EQ(numeral->Value(), 0);
    EXPECT_EQ(shelves->Value(), 1);
    EXPECT_EQ(rows->Value(), 0);

    // One row holds what Initialize must give a slider: value, range, whole-number mode and the
    // text of its label.
    struct SliderCase
    {
        Engine::UI::Slider* slider;
        float value;
        float min;
        float max;
        bool whole;
        const char* label;
        const char* text;
    };
    // Labels come in three styles: whole numbers as they are, the two lock shares and the
    // cross-shelf chance as percentages (0.35 reads "35%"), and the complexity and skill values as
    // short decimals.
    const SliderCase sliders[] = {
        {ui.MisplacementsMinSlider.Get(), 4, 0, 60, true, "MisMinSliderValue", "4"},
        {ui.MisplacementsMaxSlider.Get(), 8, 0, 60, true, "MaxMinSliderValue", "8"},
        {ui.CyclesMinSlider.Get(), 1, 0, 15, true, "CyclesMinSliderValue", "1"},
        {ui.CyclesMaxSlider.Get(), 3, 0, 15, true, "CyclesMaxSliderValue", "3"},
        {ui.DecoysMinSlider.Get(), 0, 0, 20, true, "DecoysMinSliderValue", "0"},
        {ui.DecoysMaxSlider.Get(), 0, 0, 20, true, "DecoysMaxSliderValue", "0"},
        {ui.LockedBooksSlider.Get(), 0, 0, 0.5f, false, "LockBooksSliderValue", "0%"},
        {ui.BlockedSlotsSlider.Get(), 0, 0, 0.5f, false, "LockSlotsSliderValue", "0%"},
        {ui.MaxCycleLengthSlider.Get(), 5, 2, 12, true, "MaxCycleLengthSliderValue", "5"},
        {ui.CrossShelfChanceSlider.Get(), 0.35f, 0, 1, false, "CrossShelfSliderValue", "35%"},
        {ui.ComplexityPrimarySlider.Get(), 0.1f, 0, 0.5f, false, "ComplexityPrimarySliderValue", "0.1"},
        {ui.ComplexitySecondarySlider.Get(), 0.08f, 0, 0.5f, false, "ComplexitySecondarySliderValue", "0.08"},
        {ui.ComplexityDecoySlider.Get(), 0.05f, 0, 0.5f, false, "ComplexityDecoySliderValue", "0.05"},
        {ui.SkillBufferMinSlider.Get(), 0.15f, 0, 0.5f, false, "SkillBufferMinSliderValue", "0.15"},
        {ui.SkillBufferMaxSlider.Get(), 0.25f, 0, 0.5f, false, "SkillBufferMaxSliderValue", "0.25"},
    };
    for (const SliderCase& c : sliders)
    {
        EXPECT_FLOAT_EQ(c.slider->Value(), c.value) << c.label;
        EXPECT_EQ(c.slider->Min(), c.min) << c.label;
        EXPECT_EQ(c.slider->Max(), c.max) << c.label;
        EXPECT_EQ(c.slider->Integers(), c.whole) << c.label;
        EXPECT_EQ(LabelText(c.label), c.text) << c.label;
    }
    // The toggles were built in the opposite state, so each of these is a value written by
    // Initialize.
    EXPECT_TRUE(ui.UseAdvancedDisorderToggle->IsOn());
    EXPECT_FALSE(ui.SmartSwapToggle->IsOn());
    EXPECT_TRUE(ui.UseRuneToggle->IsOn());
    EXPECT_FALSE(ui.ShowNextToggle->IsOn());
    EXPECT_EQ(ui.HintLimitInput->Text(), "0");
    EXPECT_EQ(ui.UndoLimitInput->Text(), "0");
    EXPECT_EQ(ui.SwapTargetInput->Text(), "0.85");
    EXPECT_EQ(ui.TimeStepInput->Text(), "15");
    EXPECT_EQ(ui.TimeMaxInput->Text(), "180");
}

TEST_F(RuntimeLevelConfiguratorTest, ValueLabelsFollowTheSliders)
{
    BuildPanel();
    Initialize();
    // 12.5 lies exactly between 12 and 13 and goes to the even one.
    ui.LockedBooksSlider->SetValue(0.125f);
    EXPECT_EQ(LabelText("LockBooksSliderValue"), "12%") << "halves to even";
    ui.CrossShelfChanceSlider->SetValue(0.135f);
    EXPECT_EQ(LabelText("CrossShelfSliderValue"), "14%");
    // Decimal labels keep at most two places: 0.123 reads "0.12".
    ui.ComplexityPrimarySlider->SetValue(0.123f);
    EXPECT_EQ(LabelText("ComplexityPrimarySliderValue"), "0.12");
    // The slider itself snaps to whole numbers, so 12.6 becomes 13.
    ui.MisplacementsMaxSlider->SetValue(12.6f);
    EXPECT_EQ(LabelText("MaxMinSliderValue"), "13");
}

TEST_F(RuntimeLevelConfiguratorTest, ResolvesAStoredCountToTheNearestOption)
{
    struct Case
    {
        int value;
        std::vector<int32_t> options;
        int index;
    };
    // The nearest option wins and the earlier one on a tie: 4 is one away from both 3 and 5, which
    // gives index 2. Values beyond the ends take the end option, so 9 lands on 8 and -3 on 1.
    // Without options the index is counted from the last argument, 1: 3 gives 2, and 0 gives 0
    // rather than -1.
    const Case cases[] = {
        {4, {1, 2, 3, 5, 8}, 2},
        {4, {1, 2, 3, 4, 5}, 3},
        {9, {1, 2, 3, 5, 8}, 4},
        {-3, {1, 2}, 0},
        {3, {}, 2},
        {0, {}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RuntimeLevelConfigurator::ResolveDropdownIndexForValue(c.value, c.options, 1), c.index) << c.value;

    // The number of shelves is stored, not the index, so the choice still makes sense when the
    // options change.
    Preferences::SetInt(Key("shelvesValue"), 4);
    auto authored = Engine::Assets::Asset::Create<RuntimeConfiguratorSettings>();
    authored->shelvesOptions = {1, 2, 3, 5, 8};
    BuildPanel();
    configurator->settings = authored;
    Initialize();
    EXPECT_EQ(ToolsUi::OptionTexts(*shelves), (std::vector<std::string>{"1", "2", "3", "5", "8"}));
    EXPECT_EQ(shelves->Value(), 2) << "3 and 5 are both 1 away; the first wins";

    // The same stored 4 with the built-in options 1 to 5 is an exact match at index 3.
    BuildPanel();
    Initialize();
    EXPECT_EQ(shelves->Value(), 3);
}

TEST_F(RuntimeLevelConfiguratorTest, LegacyIndexKeysAndUnofferedRulesAreRead)
{
    // With no "shelvesValue" stored, the older key is read as an index: 3 selects the fourth
    // option.
    Preferences::SetInt(Key("shelves"), 3);
    Preferences::SetInt(Key("rows"), 7);
    // Rules are stored by their RuleId number, not by their place in the dropdown. The secondary 6
    // therefore comes up at index 3, and a number that the list does not offer falls back to the
    // first entry.
    Preferences::SetInt(Key("primaryRule"), 8);
    Preferences::SetInt(Key("secondaryRule"), 6);
    Preferences::SetFloat(Key("misMax"), 500.0f);
    Preferences::SetInt(Key("smartSwap"), 2);
    Preferences::SetInt(Key("hint"), 4);
    // A stored text goes into the input field as it is; parsing waits until Start.
    Preferences::SetString(Key("swapTarget"), "not checked");
    BuildPanel();
    Initialize();
    EXPECT_EQ(shelves->Value(), 3) << "four shelves";
    EXPECT_EQ(rows->Value(), 1) << "clamped to the options";
    EXPECT_EQ(primary->Value(), 0) << "TargetOrder is not offered: ColorPalette";
    EXPECT_EQ(secondary->Value(), 3);
    EXPECT_EQ(ui.MisplacementsMaxSlider->Value(), 60.0f) << "clamped to the range";
    EXPECT_FALSE(ui.SmartSwapToggle->IsOn()) << "on only for 1";
    EXPECT_EQ(ui.HintLimitInput->Text(), "4");
    EXPECT_EQ(ui.SwapTargetInput->Text(), "not checked");
}

TEST_F(RuntimeLevelConfiguratorTest, StartWritesTheControlsIntoTheProfileByTheRules)
{
    // The first fields are what the player enters, the "Out" fields what the profile must hold.
    struct Case
    {
        float misMin, misMax;
        std::string step, max, swap;
        float skillA, skillB;
        int misMinOut, misMaxOut, stepOut, maxOut;
        float swapOut, skillMinOut, skillMaxOut;
    };
    // First row: a maximum of 6 below the minimum of 10 is raised to 10, a step of 0 becomes 1, a
    // swap time of 0.05 becomes 0.1, and the skill values 0.4 and 0.2 change places. Second row: a
    // time maximum of 20 is raised to the step of 30, and "abc" gives the default 0.85. Third row:
    // empty fields give the defaults 15 and 180, and 1.5 passes unchanged.
    const Case cases[] = {
        {10, 6, "0", "5", "0.05", 0.4f, 0.2f, 10, 10, 1, 5, 0.1f, 0.2f, 0.4f},
        {3, 9, "30", "20", "abc", 0.1f, 0.3f, 3, 9, 30, 30, 0.85f, 0.1f, 0.3f},
        {0, 0, "", "", "1.5", 0.25f, 0.25f, 0, 0, 15, 180, 1.5f, 0.25f, 0.25f},
    };
    for (const Case& c : cases)
    {
        // A new panel per case. Preferences saved by the case before are read back, but every
        // control checked here is set again below, so they do not matter.
        BuildPanel();
        Initialize();
        ui.MisplacementsMinSlider->SetValue(c.misMin);
        ui.MisplacementsMaxSlider->SetValue(c.misMax);
        ui.TimeStepInput->SetText(c.step);
        ui.TimeMaxInput->SetText(c.max);
        ui.SwapTargetInput->SetText(c.swap);
        ui.SkillBufferMinSlider->SetValue(c.skillA);
        ui.SkillBufferMaxSlider->SetValue(c.skillB);
        int32_t seed = 0;
        const auto profile = StartAndTake(seed);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->misplacementsMin, c.misMinOut);
        EXPECT_EQ(profile->misplacementsMax, c.misMaxOut);
        EXPECT_EQ(profile->timeQuantization.x, c.stepOut) << "'" << c.step << "'";
        EXPECT_EQ(profile->timeQuantization.y, c.maxOut) << "'" << c.max << "'";
        EXPECT_FLOAT_EQ(profile->swapTargetSeconds, c.swapOut) << c.swap;
        EXPECT_FLOAT_EQ(profile->skillBufferMin, c.skillMinOut);
        EXPECT_FLOAT_EQ(profile->skillBufferMax, c.skillMaxOut);
        // Removes the whole canvas with its widgets, so the next panel is the only one. No host
        // step runs in the loop, so the scene change that Start queued does not interfere.
        Engine::World::DestroyNow(configurator->Object());
    }
}

TEST_F(RuntimeLevelConfiguratorTest, StartParksEveryControlAndOpensTheLevelScene)
{
    BuildPanel();
    Initialize();
    primary->SetValue(3);
    secondary->SetValue(1);
    // Minimum above maximum on purpose: the maximum must come out as 2.
    ui.CyclesMinSlider->SetValue(2);
    ui.CyclesMaxSlider->SetValue(1);
    ui.DecoysMinSlider->SetValue(1);
    ui.DecoysMaxSlider->SetValue(4);
    ui.LockedBooksSlider->SetValue(0.2f);
    ui.BlockedSlotsSlider->SetValue(0.1f);
    ui.UseAdvancedDisorderToggle->SetIsOn(false);
    ui.MaxCycleLengthSlider->SetValue(7);
    ui.CrossShelfChanceSlider->SetValue(0.6f);
    ui.SmartSwapToggle->SetIsOn(true);
    // Dropdowns take an index: 4 stands for five shelves, and 1 in the next line for two rows.
    shelves->SetValue(4);
    rows->SetValue(1);
    ui.HintLimitInput->SetText("3");
    // Not a number, so the undo limit must become its default 0, both in the profile and in the
    // preferences.
    ui.UndoLimitInput->SetText("x");
    ui.UseRuneToggle->SetIsOn(false);
    ui.ShowNextToggle->SetIsOn(true);
    display->SetValue(2);
    numeral->SetValue(1);
    ui.ComplexityPrimarySlider->SetValue(0.3f);
    int32_t seed = 0;
    const auto p = StartAndTake(seed);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->primaryRule, RuleId::ImageMosaic);
    EXPECT_EQ(p->secondaryRule, RuleId::Volumes);
    EXPECT_EQ(p->cyclesMin, 2);
    EXPECT_EQ(p->cyclesMax, 2);
    EXPECT_EQ(p->decoysMin, 1);
    EXPECT_EQ(p->decoysMax, 4);
    EXPECT_FLOAT_EQ(p->lockedBooksPercent, 0.2f);
    EXPECT_FLOAT_EQ(p->blockedSlotsPercent, 0.1f);
    EXPECT_FALSE(p->useAdvancedDisorder);
    EXPECT_EQ(p->maxCycleLength, 7);
    EXPECT_FLOAT_EQ(p->crossShelfCycleChance, 0.6f);
    EXPECT_TRUE(p->smartSwapEnabled);
    EXPECT_EQ(p->shelves, 5);
    EXPECT_EQ(p->rowsPerShelf, 2);
    EXPECT_EQ(p->hintLimit, 3);
    EXPECT_EQ(p->undoLimit, 0);
    EXPECT_FALSE(p->useTargetOrdinal);
    EXPECT_TRUE(p->showNextTargetOrdinal);
    EXPECT_EQ(p->runeDisplayMode, QLX::Runtime::TargetDisplayMode::OrdinalOnly);
    EXPECT_EQ(p->runeNumeralStyle, QLX::Runtime::TargetNumeralStyle::RomanUpper);
    EXPECT_FLOAT_EQ(p->complexityPrimary, 0.3f);
    // Fields without a control on the panel must keep the values of a freshly made profile.
    const QLX::Runtime::LevelGenProfile defaults;
    EXPECT_EQ(p->libraryId, defaults.libraryId);
    EXPECT_FLOAT_EQ(p->maxCorrectSlotsPercent, defaults.maxCorrectSlotsPercent);
    EXPECT_EQ(p->imageMosaicPoolSize, defaults.imageMosaicPoolSize);

    for (const char* key : kKeys)
        EXPECT_TRUE(Preferences::HasKey(Key(key))) << key;
    EXPECT_EQ(Preferences::GetInt(Key("primaryRule")), int(RuleId::ImageMosaic));
    // Both forms of the choice are stored: index 4 for the older key and the five shelves
    // themselves.
    EXPECT_EQ(Preferences::GetInt(Key("shelves")), 4);
    EXPECT_EQ(Preferences::GetInt(Key("shelvesValue")), 5);
    EXPECT_EQ(Preferences::GetInt(Key("undo")), 0);
    EXPECT_EQ(Preferences::GetString(Key("undo")), "") << "stored as an integer";

    // The load queued by Start happens in this step, and the panel is destroyed with its scene.
    host.Step();
    EXPECT_EQ(ActiveScene(), "GamePlay");
    // Leaving the scene saved once more, from widgets still standing: Start's choices survive.
    EXPECT_EQ(Preferences::GetInt(Key("primaryRule")), int(RuleId::ImageMosaic));
    EXPECT_EQ(Preferences::GetFloat(Key("cycMin")), 2.0f);
    EXPECT_EQ(Preferences::GetInt(Key("rowsValue")), 2);
}

TEST_F(RuntimeLevelConfiguratorTest, ChoicesComeBackOnTheNextPanel)
{
    BuildPanel();
    Initialize();
    primary->SetValue(2);
    ui.DecoysMaxSlider->SetValue(9);
    ui.SmartSwapToggle->SetIsOn(true);
    rows->SetValue(1);
    ui.TimeMaxInput->SetText("240");
    // Start was never pressed: destroying the panel is what saves the choices here.
    Engine::World::DestroyNow(configurator->Object());

    BuildPanel();
    Initialize();
    EXPECT_EQ(primary->Value(), 2);
    EXPECT_EQ(ui.DecoysMaxSlider->Value(), 9.0f);
    // The label is written on restoring too, not just when a slider moves.
    EXPECT_EQ(LabelText("DecoysMaxSliderValue"), "9");
    EXPECT_TRUE(ui.SmartSwapToggle->IsOn());
    EXPECT_EQ(rows->Value(), 1);
    EXPECT_EQ(ui.TimeMaxInput->Text(), "240");
}

TEST_F(RuntimeLevelConfiguratorTest, TwoStartsDrawTwoSeedsAndTheSeedFieldIsIgnored)
{
    // A fixed seed makes the two draws repeatable, so the test cannot fail by a chance match.
    Engine::Math::Random::Seed(20261227);
    BuildPanel();
    Initialize();
    int32_t first = 0;
    int32_t second = 0;
    ASSERT_NE(StartAndTake(first), nullptr);
    // The second press works on the same panel, because no step has yet carried out the scene
    // change.
    ASSERT_NE(StartAndTake(second), nullptr);
    EXPECT_NE(first, second);
    EXPECT_NE(first, 123);
    EXPECT_NE(second, 123);
}

TEST_F(RuntimeLevelConfiguratorTest, AMissingRequiredWidgetMakesStartAnErrorThatDoesNothing)
{
    // An authored canvas whose maximum-misplacement slider carries the built panel's name is not found.
    BuildPanel(false);
    Initialize();
    Log::ScopedCapture capture;
    // The widgets are checked before anything is saved, parked or loaded, so a failed Start leaves
    // no half-written state. The checks below take these effects one by one.
    start->Press();
    EXPECT_TRUE(capture.Contains(LogType::Error, "[RuntimeLevelConfigurator]"));
    // The message names the missing field of the widget set, not the object in the scene.
    EXPECT_TRUE(capture.Contains(LogType::Error, "MisplacementsMaxSlider"));
    std::shared_ptr<QLX::Runtime::LevelGenProfile> profile;
    int32_t seed = 0;
    EXPECT_FALSE(RuntimeLevelConfigStore::TryConsume(profile, seed));
    EXPECT_FALSE(Preferences::HasKey(Key("misMin"))) << "nothing saved either";
    // Would carry out a load if one had been queued.
    host.Step();
    EXPECT_EQ(ActiveScene(), "ConfigScene");
}

TEST_F(RuntimeLevelConfiguratorTest, OnlyNamedValueLabelsAreMissedAloud)
{
    // Sliders without any label: the six with a named label say so, the others stay silent.
    auto& bare = ToolsUi::Canvas("Bare");
    auto* silent = bare.AddComponent<RuntimeLevelConfigurator>();
    RuntimeConfiguratorUI sliders;
    sliders.PanelRoot = &bare;
    // This slider and the complexity one below have no explicitly named label; they are here to
    // show that such sliders are passed over silently.
    sliders.MisplacementsMinSlider = &ToolsUi::Slider(bare, "MisMinSlider");
    sliders.MisplacementsMaxSlider = &ToolsUi::Slider(bare, "MaxMinSlider");
    sliders.CyclesMaxSlider = &ToolsUi::Slider(bare, "CyclesMaxSlider");
    sliders.DecoysMaxSlider = &ToolsUi::Slider(bare, "DecoysMaxSlider");
    sliders.LockedBooksSlider = &ToolsUi::Slider(bare, "LockBooksSlider");
    sliders.BlockedSlotsSlider = &ToolsUi::Slider(bare, "LockSlotsSlider");
    sliders.CrossShelfChanceSlider = &ToolsUi::Slider(bare, "CrossShelfSlider");
    sliders.ComplexityDecoySlider = &ToolsUi::Slider(bare, "ComplexityDecoySlider");
    Log::ScopedCapture capture;
    silent->Initialize(sliders);
    for (const char* name : {"MaxMinSliderValue", "CyclesMaxSliderValue", "DecoysMaxSliderValue",
                             "LockBooksSliderValue", "LockSlotsSliderValue", "CrossShelfSliderValue"})
        EXPECT_TRUE(capture.Contains(LogType::Warning, std::string("[RuntimeLevelConfigurator] Unable to locate "
                                                                   "value label '") +
                                                           name + "'."))
            << name;
    // Eight sliders and exactly six warnings, so the other two raised none.
    EXPECT_EQ(capture.Count(LogType::Warning), 6u);

    // A sibling ending in "value" (any case) serves a slider without a label of either name.
    auto& canvas = ToolsUi::Canvas("Other");
    auto* other = canvas.AddComponent<RuntimeLevelConfigurator>();
    // The slider and its label share a parent of their own, since the last search looks at the
    // slider's siblings.
    auto& row = ToolsUi::Panel(canvas, "Row");
    RuntimeConfiguratorUI partial;
    partial.PanelRoot = &canvas;
    partial.CyclesMaxSlider = &ToolsUi::Slider(row, "Cycles");
    // Matches neither "CyclesMaxSliderValue" nor "CyclesValue", so it can be found by its ending
    // alone, whatever the case.
    auto& sibling = ToolsUi::Label(row, "cyclesMAXvalue");
    capture.Clear();
    other->Initialize(partial);
    EXPECT_FALSE(capture.Contains(LogType::Warning, "CyclesMaxSliderValue"));
    EXPECT_EQ(sibling.Text(), "3");
    // The label found this way is not just filled once: it follows later changes as well.
    partial.CyclesMaxSlider->SetValue(6);
    EXPECT_EQ(sibling.Text(), "6");
}

TEST_F(RuntimeLevelConfiguratorTest, SettingsRangesApplyUnlessInvalid)
{
    auto authored = Engine::Assets::Asset::Create<RuntimeConfiguratorSettings>();
    authored->misplacementsMin = SliderRange::Whole(2, 30);
    // A range from 5 to 5 leaves nothing to choose and counts as invalid, so the slider keeps 0 to
    // 15. The empty list of rows in the next line is replaced by the built-in options in the same
    // way.
    authored->cyclesMax = SliderRange::Whole(5, 5);
    authored->rowsOptions = {};
    BuildPanel();
    configurator->settings = authored;
    Initialize();
    EXPECT_EQ(ui.MisplacementsMinSlider->Min(), 2.0f);
    EXPECT_EQ(ui.MisplacementsMinSlider->Max(), 30.0f);
    EXPECT_EQ(ui.CyclesMaxSlider->Max(), 15.0f) << "an empty range falls back to the built-in one";
    EXPECT_EQ(ToolsUi::OptionTexts(*rows), (std::vector<std::string>{"1", "2"}));
    // Valid means that the maximum lies above the minimum; equal ends are not enough.
    EXPECT_FALSE(SliderRange::Continuous(1, 1).IsValid());
    EXPECT_TRUE(SliderRange::Whole(0, 1).UseWholeNumbers());
}

TEST_F(RuntimeLevelConfiguratorTest, DestroyingRemovesItsListenersAndSavesAgain)
{
    BuildPanel();
    Initialize();
    // Exactly one listener each, so that the zeros below show a removal and not listeners that
    // were never attached.
    EXPECT_EQ(start->OnClick().RunTimeCount(), 1);
    EXPECT_EQ(ui.MisplacementsMinSlider->OnValueChanged().RunTimeCount(), 1);
    ui.CyclesMinSlider->SetValue(4);
    // Both widgets stay alive after the configurator is gone, so their listener counts can still
    // be read through these pointers.
    Engine::UI::Slider* slider = ui.MisplacementsMinSlider.Get();
    Engine::UI::Button* button = start;
    // Keep the widgets: destroy only the configurator.
    Engine::World::DestroyNow(*configurator);
    EXPECT_EQ(button->OnClick().RunTimeCount(), 0);
    EXPECT_EQ(slider->OnValueChanged().RunTimeCount(), 0);
    // Saved by the destruction, as Start was not pressed.
    EXPECT_EQ(Preferences::GetFloat(Key("cycMin")), 4.0f);
}

TEST_F(RuntimeLevelConfiguratorTest, DropdownBindingClampsAndIgnoresAnAbsentDropdown)
{
    DropdownBinding none;
    EXPECT_FALSE(none.IsValid());
    EXPECT_EQ(none.Value(), 0);
    EXPECT_EQ(none.OptionCount(), 0);
    // Neither call has a dropdown to act on; both must simply do nothing.
    none.SetValue(3);
    none.SetOptions({"a"});
    // An absent dropdown reads as index 0, so {4, 5} gives 4, and the fallback 1 is used when
    // there are no options either.
    EXPECT_EQ(RuntimeLevelConfigurator::ResolveDropdownValue(none, {}, 1), 1);
    EXPECT_EQ(RuntimeLevelConfigurator::ResolveDropdownValue(none, {4, 5}, 1), 4);
    // Differs from the number lookup above: without a dropdown the fallback rule is returned,
    // although index 0 would name Genre.
    EXPECT_EQ(RuntimeLevelConfigurator::GetRuleFromDropdown(none, {RuleId::Genre}, RuleId::None), RuleId::None);

    auto& canvas = ToolsUi::Canvas();
    DropdownBinding rich(&ToolsUi::RichDropdown(canvas, "Rich"));
    rich.SetOptions({"a", "b", "c"});
    // Three options end at index 2, so 9 is pulled back to it.
    rich.SetValue(9);
    EXPECT_EQ(rich.Value(), 2);
    RuntimeLevelConfigurator::ConfigureDropdown(rich, {"x", "y"});
    EXPECT_EQ(rich.Value(), 1) << "the index is kept, clamped to the new options";
    EXPECT_EQ(rich.OptionCount(), 2);
    EXPECT_EQ(RuntimeLevelConfigurator::FindRuleIndex({RuleId::Language, RuleId::Genre}, RuleId::Genre), 1);
    // A rule that is not in the list gives 0, the same as a match in first place, so the result
    // cannot tell the two apart.
    EXPECT_EQ(RuntimeLevelConfigurator::FindRuleIndex({}, RuleId::Genre), 0);
    // Spaces around a number are accepted, but "1.5" is not read as 1: text that is not a whole
    // number gives the default.
    EXPECT_EQ(RuntimeLevelConfigurator::ParseOrDefault(" 12 ", 0), 12);
    EXPECT_EQ(RuntimeLevelConfigurator::ParseOrDefault("1.5", 7), 7);
    // As a whole number, 2.5 goes to the even 2, the same rounding that makes 12.5% read "12%".
    EXPECT_EQ(RuntimeLevelConfigurator::FormatDefault(2.5f, true), "2");
    EXPECT_EQ(RuntimeLevelConfigurator::FormatDefault(0.1f, false), "0.1");
    EXPECT_EQ(RuntimeLevelConfigurator::FormatPercent(0.125f), "12%");
}
