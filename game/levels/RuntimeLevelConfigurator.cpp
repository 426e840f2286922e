/*
 * Sets up the configurator panel's widgets, keeps their state in the preferences and turns it into
 * a level profile when Start is pressed. Initialize sets slider ranges and dropdown entries,
 * writes the profile defaults and then loads saved choices over them; loading falls back on what
 * the widgets already hold, so that order matters. The table from SliderControls drives the setup,
 * default, load and save loops, while WriteProfile reads the slider references directly. Start
 * checks the required widgets, saves, stores profile and seed, and only then requests the scene.
 */
#include "game/levels/RuntimeLevelConfigurator.h"

#include "framework/core/DIVovoziDozoSettings.h"
#include "framework/sceneflow/SceneFlowStateDefinition.h"
#include "game/board/RuntimeLevelConfigStore.h"
#include "game/levels/LevelGenProfile.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Parse.h"
#include "platform/core/Strings.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Scenes.h"
#include "platform/engine/Transform.h"
#include "platform/math/Random.h"
#include "platform/prefs/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Slider.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/Toggle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace QLX::Playground
{

using Engine::Prefs::Preferences;
using Engine::UI::Slider;
using Engine::UI::TextInput;
using Engine::UI::Toggle;
using QLX::Runtime::LevelGenProfile;
using QLX::Runtime::RuleId;

namespace
{

// Key("misMin") gives "RuntimeConfigurator.misMin". Loading and saving both build their keys here,
// so a changed prefix leaves earlier saved choices unread.
std::string Key(const char* suffix)
{
    return std::string(RuntimeLevelConfigurator::PrefPrefix) + suffix;
}

// Halves to even, as the sliders round.
int32_t Round(float value)
{
    // nearbyint follows the current rounding mode, which is to nearest even by default: 2.5 gives
    // 2 and 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(value));
}

// Keeps the order of the rules, so entry i of the dropdown stands for rules[i];
// GetRuleFromDropdown depends on that.
std::vector<std::string> RuleNames(const std::vector<RuleId>& rules)
{
    std::vector<std::string> names;
    for (RuleId rule : rules)
        names.push_back(QLX::Runtime::RuleIdName(rule));
    return names;
}

// Keeps the order of the values, so a dropdown index can be turned back into its number by
// ResolveDropdownValue.
std::vector<std::string> Numbers(const std::vector<int32_t>& values)
{
    std::vector<std::string> texts;
    for (int32_t value : values)
        texts.push_back(std::to_string(value));
    return texts;
}

// With 4 entries, 7 gives 3 and -1 gives 0. A count of 0 is answered apart because std::clamp is
// undefined when its upper bound, here -1, lies below the lower one. The 0 returned then is no
// valid index, so callers rule out an empty list first.
int ClampIndex(int index, int count)
{
    return count <= 0 ? 0 : std::clamp(index, 0, count - 1);
}

// Searches depth first and tests the root before its children, so a parent wins over its
// descendants and an earlier child's whole subtree over a later child. Gives null when no object
// has the name.
Engine::World::SceneObject* FindFirstNamed(Engine::World::Transform& root, const std::string& name)
{
    if (root.Object().Name() == name)
        return &root.Object();
    for (int i = 0; i < root.ChildCount(); ++i)
        if (Engine::World::SceneObject* found = FindFirstNamed(root.GetChild(i), name))
            return found;
    return nullptr;
}

// Case is ignored, so "CyclesValue" and "cyclesvalue" both match.
bool EndsWithValue(const std::string& name)
{
    return Engine::Core::Strings::EndsWith(name, "Value", Engine::Core::StringComparison::OrdinalIgnoreCase);
}

// Returns a reference, so an absent field needs a string that outlives the call; the static one
// serves for that.
const std::string& TextOf(const Engine::World::Ref<TextInput>& field)
{
    static const std::string empty;
    const TextInput* input = field.Get();
    return input != nullptr ? input->Text() : empty;
}

} // namespace

// The Default lists apply only when the settings asset is absent or its own list is empty.
const std::vector<int32_t> RuntimeLevelConfigurator::DefaultShelvesOptions{1, 2, 3, 4, 5};
const std::vector<int32_t> RuntimeLevelConfigurator::DefaultRowsOptions{1, 2};
// Each of these ranges is a fallback for a slider whose authored range is missing or invalid. A
// minimum slider and its maximum partner share one range.
const SliderRange RuntimeLevelConfigurator::MisplacementsRange = SliderRange::Whole(0, 60);
const SliderRange RuntimeLevelConfigurator::CyclesRange = SliderRange::Whole(0, 15);
const SliderRange RuntimeLevelConfigurator::DecoysRange = SliderRange::Whole(0, 20);
// Shared by the locked books and blocked slots sliders. The values are fractions, so the upper end
// of 0.5 reads as 50% in the label.
const SliderRange RuntimeLevelConfigurator::LockedPercentRange = SliderRange::Continuous(0, 0.5f);
// The lower end of 2 agrees with the floor that WriteProfile puts under the cycle length.
const SliderRange RuntimeLevelConfigurator::MaxCycleRange = SliderRange::Whole(2, 12);
const SliderRange RuntimeLevelConfigurator::CrossShelfRange = SliderRange::Continuous(0, 1);
const SliderRange RuntimeLevelConfigurator::ComplexityRange = SliderRange::Continuous(0, 0.5f);
const SliderRange RuntimeLevelConfigurator::SkillRange = SliderRange::Continuous(0, 0.5f);
// TargetOrder is offered by neither list: the target-ordinal toggle stands for it.
const std::vector<RuleId> RuntimeLevelConfigurator::PrimaryRuleOptions{RuleId::ColorPalette, RuleId::Language,
                                                                       RuleId::Genre, RuleId::ImageMosaic};
// The first entry of each rule list is also what an unknown rule falls back to, through
// FindRuleIndex. Preferences store the RuleId number and not the position, so reordering a list
// keeps saved choices, while renumbering RuleId would change their meaning.
const std::vector<RuleId> RuntimeLevelConfigurator::SecondaryRuleOptions{RuleId::None, RuleId::Volumes,
                                                                         RuleId::HeightOrder, RuleId::Alphabetical};

// One row per slider, joining the widget to its range, label, preference key and default so that
// the loops over sliders need no code per widget.
struct RuntimeLevelConfigurator::SliderControl
{
    // Null when the panel lacks the slider. It is a raw pointer taken when the table is built, so
    // a row should not be kept beyond the loop that uses it.
    Slider* slider = nullptr;
    const char* member = "";
    SliderRange range;
    // The value label's object name when the panel names it; null to find it by the slider's name.
    const char* explicitLabel = nullptr;
    // Affects only the label's text; the slider and the stored preference keep the fraction.
    bool percent = false;
    // The suffix passed to Key. It must be unique among the sliders and the other settings, or two
    // of them would overwrite each other.
    const char* key = "";
    float profileDefault = 0.0f;
};

RuntimeLevelConfigurator::RuntimeLevelConfigurator() = default;

RuntimeLevelConfigurator::~RuntimeLevelConfigurator() = default;

// The list is built on the first call and shared afterwards. sceneFlowReference is not part of it.
const Engine::Core::FieldList& RuntimeLevelConfigurator::Fields()
{
    static const Engine::Core::FieldList list = Engine::Core::FieldList::Of<RuntimeLevelConfigurator>()
                                                    .Add("levelSceneName", &RuntimeLevelConfigurator::levelSceneName)
                                                    .Add("settings", &RuntimeLevelConfigurator::settings);
    return list;
}

// Builds the table anew on each call from the current widget references and settings, so it
// follows a second Initialize or a changed asset. Absent sliders still get a row, which is why the
// users of the table test for null.
std::vector<RuntimeLevelConfigurator::SliderControl> RuntimeLevelConfigurator::SliderControls() const
{
    const RuntimeConfiguratorSettings* authored = settings.Get();
    // Decides for each range separately: one invalid range in the asset falls back to its constant
    // while the other authored ranges stay in force. Without an asset every range falls back.
    const auto pick = [authored](SliderRange RuntimeConfiguratorSettings::*member, const SliderRange& fallback)
    { return authored != nullptr && (authored->*member).IsValid() ? authored->*member : fallback; };
    // A default-constructed profile supplies the defaults, so the table does not depend on
    // _profile being set.
    const LevelGenProfile defaults;
    using S = RuntimeConfiguratorSettings;
    // The columns are widget, name, range, explicit label, percent, key and default. An explicit
    // label matters where the label's name does not follow from the widget's, as with
    // "MaxMinSliderValue" for MisplacementsMaxSlider or "LockBooksSliderValue" for
    // LockedBooksSlider.
    return {
        {_ui.MisplacementsMinSlider.Get(), "MisplacementsMinSlider", pick(&S::misplacementsMin, MisplacementsRange),
         nullptr, false, "misMin", float(defaults.misplacementsMin)},
        {_ui.MisplacementsMaxSlider.Get(), "MisplacementsMaxSlider", pick(&S::misplacementsMax, MisplacementsRange),
         "MaxMinSliderValue", false, "misMax", float(defaults.misplacementsMax)},
        {_ui.CyclesMinSlider.Get(), "CyclesMinSlider", pick(&S::cyclesMin, CyclesRange), nullptr, false, "cycMin",
         float(defaults.cyclesMin)},
        {_ui.CyclesMaxSlider.Get(), "CyclesMaxSlider", pick(&S::cyclesMax, CyclesRange), "CyclesMaxSliderValue", false,
         "cycMax", float(defaults.cyclesMax)},
        {_ui.DecoysMinSlider.Get(), "DecoysMinSlider", pick(&S::decoysMin, DecoysRange), nullptr, false, "decMin",
         float(defaults.decoysMin)},
        {_ui.DecoysMaxSlider.Get(), "DecoysMaxSlider", pick(&S::decoysMax, DecoysRange), "DecoysMaxSliderValue", false,
         "decMax", float(defaults.decoysMax)},
        {_ui.LockedBooksSlider.Get(), "LockedBooksSlider", pick(&S::lockedBooksPercent, LockedPercentRange),
         "LockBooksSliderValue", true, "lockBooks", defaults.lockedBooksPercent},
        {_ui.BlockedSlotsSlider.Get(), "BlockedSlotsSlider", pick(&S::blockedSlotsPercent, LockedPercentRange),
         "LockSlotsSliderValue", true, "lockSlots", defaults.blockedSlotsPercent},
        {_ui.MaxCycleLengthSlider.Get(), "MaxCycleLengthSlider", pick(&S::maxCycleLength, MaxCycleRange), nullptr,
         false, "maxCycleLen", float(defaults.maxCycleLength)},
        {_ui.CrossShelfChanceSlider.Get(), "CrossShelfChanceSlider", pick(&S::crossShelfChance, CrossShelfRange),
         "CrossShelfSliderValue", true, "crossShelf", defaults.crossShelfCycleChance},
        {_ui.ComplexityPrimarySlider.Get(), "ComplexityPrimarySlider", pick(&S::complexityPrimary, ComplexityRange),
         nullptr, false, "compPrimary", defaults.complexityPrimary},
        {_ui.ComplexitySecondarySlider.Get(), "ComplexitySecondarySlider",
         pick(&S::complexitySecondary, ComplexityRange), nullptr, false, "compSecondary", defaults.complexitySecondary},
        {_ui.ComplexityDecoySlider.Get(), "ComplexityDecoySlider", pick(&S::complexityDecoy, ComplexityRange), nullptr,
         false, "compDecoy", defaults.complexityDecoy},
        {_ui.SkillBufferMinSlider.Get(), "SkillBufferMinSlider", pick(&S::skillBufferMin, SkillRange), nullptr, false,
         "skillMin", defaults.skillBufferMin},
        {_ui.SkillBufferMaxSlider.Get(), "SkillBufferMaxSlider", pick(&S::skillBufferMax, SkillRange), nullptr, false,
         "skillMax", defaults.skillBufferMax},
    };
}

// An authored list replaces the default one as a whole: an authored {2, 4} offers just those two.
// The result is a reference into the asset or into the static default, so it must not be kept
// longer than the asset lives. It is never empty.
const std::vector<int32_t>& RuntimeLevelConfigurator::ShelvesOptions() const
{
    const RuntimeConfiguratorSettings* authored = settings.Get();
    return authored != nullptr && !authored->shelvesOptions.empty() ? authored->shelvesOptions : DefaultShelvesOptions;
}

// Chooses in the same way as ShelvesOptions and is likewise never empty.
const std::vector<int32_t>& RuntimeLevelConfigurator::RowsOptions() const
{
    const RuntimeConfiguratorSettings* authored = settings.Get();
    return authored != nullptr && !authored->rowsOptions.empty() ? authored->rowsOptions : DefaultRowsOptions;
}

// ---- Widget helpers ----

void RuntimeLevelConfigurator::ConfigureDropdown(DropdownBinding& binding, const std::vector<std::string>& entries)
{
    if (!binding.IsValid())
        return;
    // The selection is read before the entries are replaced and written back afterwards, so
    // refilling a dropdown does not rely on what SetOptions does to it.
    const int selected = binding.Value();
    binding.SetOptions(entries);
    binding.SetValue(selected);
}

// Adds no check of its own; an index outside the entries or an absent dropdown is left to
// DropdownBinding.
void RuntimeLevelConfigurator::SetDropdownValue(DropdownBinding& binding, int value)
{
    binding.SetValue(value);
}

// Accepts null so that callers can pass the result of Ref::Get directly, as the defaults loop does
// with the table's slider pointers.
void RuntimeLevelConfigurator::SetSlider(Slider* slider, float value)
{
    if (slider != nullptr)
        slider->SetValue(value);
}

void RuntimeLevelConfigurator::SetToggle(Toggle* toggle, bool value)
{
    if (toggle != nullptr)
        toggle->SetIsOn(value);
}

void RuntimeLevelConfigurator::SetInput(TextInput* field, const std::string& text)
{
    if (field != nullptr)
        field->SetText(text);
}

// Turns a stored number into a dropdown index. With options {2, 4, 6}, value 4 gives index 1;
// value 5 is equally far from 4 and 6 and also gives 1. Without options and with base 1, value 3
// gives 2 and value 0 gives 0 instead of a negative index.
int RuntimeLevelConfigurator::ResolveDropdownIndexForValue(int value, const std::vector<int32_t>& options,
                                                           int fallbackBase)
{
    if (options.empty())
        return std::max(0, value - fallbackBase);
    for (size_t i = 0; i < options.size(); ++i)
        if (options[i] == value)
            return static_cast<int>(i);
    size_t nearest = 0;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (size_t i = 0; i < options.size(); ++i)
    {
        // The subtraction is done in 64 bits, because the difference of two int32 values, such as
        // the largest and the smallest, can overflow 32 bits.
        const int64_t distance = std::llabs(int64_t(options[i]) - int64_t(value));
        // The strict comparison keeps the earlier option when two are equally near.
        if (distance < best)
        {
            best = distance;
            nearest = i;
        }
    }
    return static_cast<int>(nearest);
}

// The way back from index to number. With options {1, 2, 3, 4, 5}, index 2 gives 3 and an index of
// 9 is clamped to the last entry, 5. Without options, base 1 and index 2 also give 3.
int RuntimeLevelConfigurator::ResolveDropdownValue(const DropdownBinding& binding, const std::vector<int32_t>& options,
                                                   int fallbackBase)
{
    if (options.empty())
        return fallbackBase + binding.Value();
    return options[static_cast<size_t>(ClampIndex(binding.Value(), static_cast<int>(options.size())))];
}

// An absent dropdown or an empty list gives the fallback, while an index out of range gives the
// nearest end of the list. The test for emptiness has to come before the indexing, since
// ClampIndex answers 0 for an empty list.
RuleId RuntimeLevelConfigurator::GetRuleFromDropdown(const DropdownBinding& binding, const std::vector<RuleId>& options,
                                                     RuleId fallback)
{
    if (!binding.IsValid() || options.empty())
        return fallback;
    return options[static_cast<size_t>(ClampIndex(binding.Value(), static_cast<int>(options.size())))];
}

// A rule that is not offered gives index 0, so a stored TargetOrder selects ColorPalette in the
// primary list and None in the secondary one.
int RuntimeLevelConfigurator::FindRuleIndex(const std::vector<RuleId>& options, RuleId value)
{
    const auto it = std::find(options.begin(), options.end(), value);
    return it == options.end() ? 0 : static_cast<int>(it - options.begin());
}

// The fallback is used only when parsing fails. No range is applied here; a caller that needs a
// lower bound adds it, as WriteProfile does for the time fields.
int RuntimeLevelConfigurator::ParseOrDefault(const std::string& text, int fallback)
{
    int32_t value = 0;
    return Engine::Core::TryParseInt32(text, value) ? value : fallback;
}

float RuntimeLevelConfigurator::ParseFloatOrDefault(const std::string& text, float fallback)
{
    float value = 0.0f;
    return Engine::Core::TryParseFloat(text, value) ? value : fallback;
}

// Whole numbers are rounded, so 12.0 gives "12". Others show at most two decimals without trailing
// zeros: 0.5 stays "0.5" and 0.25 stays "0.25".
std::string RuntimeLevelConfigurator::FormatDefault(float value, bool wholeNumbers)
{
    return wholeNumbers ? std::to_string(Round(value)) : Engine::Core::Format("{0:0.##}", value);
}

// Takes a fraction: 0.35 gives "35%". Halves go to even here too, so 0.125 becomes 12.5 and then
// "12%".
std::string RuntimeLevelConfigurator::FormatPercent(float value)
{
    return Engine::Core::Format("{0}%", Round(value * 100.0f));
}

// ---- Initialisation ----

void RuntimeLevelConfigurator::Initialize(const RuntimeConfiguratorUI& ui)
{
    // Comes first because every later step reaches the widgets through _ui.
    _ui = ui;
    // Holds the defaults that ApplyProfileDefaults shows. Start fills a separate profile, so this
    // one keeps its default values.
    _profile = std::make_shared<LevelGenProfile>();
    Engine::World::SceneObject* panelRoot = _ui.PanelRoot.Get();
    // Must be set before ConfigureSliders, whose label search starts at this transform.
    _panelRoot = panelRoot != nullptr ? &panelRoot->Transform() : &Transform();
    // Ranges and entries go in before values, because LoadPreferences clamps to the sliders'
    // limits. The defaults go in before the preferences, because a setting with no saved key keeps
    // what its widget shows.
    ConfigureSliders();
    FillDropdowns();
    ApplyProfileDefaults();
    LoadPreferences();
    if (Engine::UI::Button* start = _ui.StartButton.Get())
    {
        // Removing the earlier subscription first keeps a single click listener, so one click
        // cannot start twice if Initialize runs again.
        start->OnClick().RemoveListener(_startListener);
        _startListener = start->OnClick().AddListener([this] { OnStartClicked(); });
    }
    // Set last, because SavePreferences does nothing until then; a panel that was never set up
    // cannot overwrite the saved choices with fallbacks.
    _initialized = true;
}

void RuntimeLevelConfigurator::ConfigureSliders()
{
    // Drops the listeners of an earlier setup, so that repeating it does not leave two writers on
    // one label.
    RemoveSliderListeners();
    for (const SliderControl& control : SliderControls())
    {
        if (control.slider == nullptr)
            continue;
        control.slider->SetMin(control.range.Min());
        control.slider->SetMax(control.range.Max());
        // The limits and the integer mode must be in place before the label is registered, which
        // reads the mode once and writes the slider's current value.
        control.slider->SetIntegers(control.range.UseWholeNumbers());
        RegisterValueLabel(*control.slider, control.explicitLabel, control.percent);
    }
}

// The bindings hold Refs, so a slider that no longer exists gives null and is passed over. The
// list is then emptied, which makes a second call harmless.
void RuntimeLevelConfigurator::RemoveSliderListeners()
{
    for (auto& [slider, token] : _sliderValueBindings)
        if (Slider* target = slider.Get())
            target->OnValueChanged().RemoveListener(token);
    _sliderValueBindings.clear();
}

// Tries the explicit name first, then the slider object's name with "Value" added, then the
// slider's siblings. An object that has the right name but no TextLabel does not end the search;
// the next way is tried.
Engine::UI::TextLabel* RuntimeLevelConfigurator::FindValueLabel(const Slider& slider, const char* explicitLabel) const
{
    Engine::World::Transform* root = _panelRoot.Get();
    if (root == nullptr)
        return nullptr;
    if (explicitLabel != nullptr)
        if (Engine::World::SceneObject* named = FindFirstNamed(*root, explicitLabel))
            if (auto* label = named->GetComponent<Engine::UI::TextLabel>())
                return label;
    // A slider object called "CyclesMinSlider" looks for "CyclesMinSliderValue" anywhere below the
    // panel root.
    if (Engine::World::SceneObject* named = FindFirstNamed(*root, slider.Object().Name() + "Value"))
        if (auto* label = named->GetComponent<Engine::UI::TextLabel>())
            return label;
    if (Engine::World::Transform* parent = slider.Transform().Parent())
        for (int i = 0; i < parent->ChildCount(); ++i)
        {
            Engine::World::SceneObject& sibling = parent->GetChild(i).Object();
            // The slider's own object is left out, since its name could end in "Value" as well.
            if (&sibling == &slider.Object() || !EndsWithValue(sibling.Name()))
                continue;
            if (auto* label = sibling.GetComponent<Engine::UI::TextLabel>())
                return label;
        }
    // Only an explicitly named label is reported as missing. A slider without one may have no
    // label, and then it simply shows no text.
    if (explicitLabel != nullptr)
        Engine::Core::Log::Warning(std::string("[RuntimeLevelConfigurator] Unable to locate value label '") +
                                   explicitLabel + "'.");
    return nullptr;
}

// Ties a label to its slider for as long as the subscription lasts. A slider with no label gets no
// listener at all.
void RuntimeLevelConfigurator::RegisterValueLabel(Slider& slider, const char* explicitLabel, bool percent)
{
    Engine::UI::TextLabel* label = FindValueLabel(slider, explicitLabel);
    if (label == nullptr)
        return;
    // Captured once by the listener, so a later change of the slider's integer mode would not
    // reach the label's format.
    const bool whole = slider.Integers();
    // The listener keeps a Ref and not the raw pointer, so it can notice a label that has gone
    // before the slider.
    Engine::World::Ref<Engine::UI::TextLabel> target = label;
    auto write = [target, percent, whole](float value)
    {
        if (Engine::UI::TextLabel* text = target.Get())
            text->SetText(percent ? FormatPercent(value) : FormatDefault(value, whole));
    };
    const Engine::Core::Subscription token = slider.OnValueChanged().AddListener(write);
    // RemoveSliderListeners needs both the slider and the token to undo the subscription.
    _sliderValueBindings.emplace_back(&slider, token);
    // Shows the current value at once instead of waiting for the first change.
    write(slider.Value());
}

void RuntimeLevelConfigurator::FillDropdowns()
{
    // The entries come from the same lists that later decode the index, so text and rule cannot
    // drift apart.
    ConfigureDropdown(_ui.PrimaryRuleDropdown, RuleNames(PrimaryRuleOptions));
    ConfigureDropdown(_ui.SecondaryRuleDropdown, RuleNames(SecondaryRuleOptions));
    // These texts are written out by hand, and the selected index is cast straight to
    // TargetDisplayMode or TargetNumeralStyle. Their order must therefore match the numeric values
    // of those enums.
    ConfigureDropdown(_ui.TargetDisplayDropdown, {"GlyphOnly", "GlyphPlusOrdinal", "OrdinalOnly"});
    ConfigureDropdown(_ui.TargetNumeralDropdown, {"Arabic", "RomanUpper", "RomanLower"});
    ConfigureDropdown(_ui.ShelvesDropdown, Numbers(ShelvesOptions()));
    ConfigureDropdown(_ui.RowsDropdown, Numbers(RowsOptions()));
}

// Requires _profile, which Initialize creates. The slider defaults come from the table instead,
// which reads them from another default-constructed profile and so agrees with this one.
void RuntimeLevelConfigurator::ApplyProfileDefaults()
{
    const LevelGenProfile& p = *_profile;
    SetDropdownValue(_ui.PrimaryRuleDropdown, FindRuleIndex(PrimaryRuleOptions, p.primaryRule));
    SetDropdownValue(_ui.SecondaryRuleDropdown, FindRuleIndex(SecondaryRuleOptions, p.secondaryRule));
    for (const SliderControl& control : SliderControls())
        SetSlider(control.slider, control.profileDefault);
    SetToggle(_ui.UseAdvancedDisorderToggle.Get(), p.useAdvancedDisorder);
    SetToggle(_ui.SmartSwapToggle.Get(), p.smartSwapEnabled);
    // The profile holds a count and the dropdown an index: 3 shelves with the options 1 to 5
    // select index 2.
    SetDropdownValue(_ui.ShelvesDropdown, ResolveDropdownIndexForValue(p.shelves, ShelvesOptions(), 1));
    SetDropdownValue(_ui.RowsDropdown, ResolveDropdownIndexForValue(p.rowsPerShelf, RowsOptions(), 1));
    SetInput(_ui.HintLimitInput.Get(), std::to_string(p.hintLimit));
    SetInput(_ui.UndoLimitInput.Get(), std::to_string(p.undoLimit));
    SetToggle(_ui.UseRuneToggle.Get(), p.useTargetOrdinal);
    SetToggle(_ui.ShowNextToggle.Get(), p.showNextTargetOrdinal);
    SetDropdownValue(_ui.TargetDisplayDropdown, static_cast<int>(p.runeDisplayMode));
    SetDropdownValue(_ui.TargetNumeralDropdown, static_cast<int>(p.runeNumeralStyle));
    // The field holds text with at most two decimals, so 0.85 is shown as "0.85".
    SetInput(_ui.SwapTargetInput.Get(), Engine::Core::Format("{0:0.##}", p.swapTargetSeconds));
    // timeQuantization keeps the time step in x and the maximum in y.
    SetInput(_ui.TimeStepInput.Get(), std::to_string(p.timeQuantization.x));
    SetInput(_ui.TimeMaxInput.Get(), std::to_string(p.timeQuantization.y));
}

// ---- Preferences ----

void RuntimeLevelConfigurator::LoadPreferences()
{
    // Gives the rule used when no rule was saved. The saved number is a RuleId, which
    // FindRuleIndex turns into a position in the current list.
    const LevelGenProfile defaults;
    if (_ui.PrimaryRuleDropdown.IsValid())
        SetDropdownValue(_ui.PrimaryRuleDropdown,
                         FindRuleIndex(PrimaryRuleOptions, static_cast<RuleId>(Preferences::GetInt(
                                                               Key("primaryRule"), int(defaults.primaryRule)))));
    if (_ui.SecondaryRuleDropdown.IsValid())
        SetDropdownValue(_ui.SecondaryRuleDropdown,
                         FindRuleIndex(SecondaryRuleOptions, static_cast<RuleId>(Preferences::GetInt(
                                                                 Key("secondaryRule"), int(defaults.secondaryRule)))));
    for (const SliderControl& control : SliderControls())
    {
        if (control.slider == nullptr)
            continue;
        // Without a saved key the slider keeps its present value, which is the default that
        // ApplyProfileDefaults set.
        float value = Preferences::GetFloat(Key(control.key), control.slider->Value());
        // A value saved under a wider range is pulled into the present one: 80 with a range of 0
        // to 60 loads as 60. The test keeps std::clamp from being called with reversed bounds,
        // which is undefined.
        if (control.slider->Min() < control.slider->Max())
            value = std::clamp(value, control.slider->Min(), control.slider->Max());
        control.slider->SetValue(value);
    }
    const auto loadToggle = [](const Engine::World::Ref<Toggle>& toggle, const char* key)
    {
        // Only a stored 1 means on; any other stored number means off.
        if (Toggle* target = toggle.Get())
            target->SetIsOn(Preferences::GetInt(Key(key), target->IsOn() ? 1 : 0) == 1);
    };
    loadToggle(_ui.UseAdvancedDisorderToggle, "advDisorder");
    loadToggle(_ui.SmartSwapToggle, "smartSwap");
    loadToggle(_ui.UseRuneToggle, "useTarget");
    loadToggle(_ui.ShowNextToggle, "showNext");
    // Prefers the saved count to the saved index, because the count survives a change of the
    // options. If 3 was saved and the options are now {1, 3, 5}, index 1 is selected, whereas the
    // old index 2 would mean 5. The index is read only when no count was saved.
    const auto loadCount =
        [](DropdownBinding& binding, const std::vector<int32_t>& options, const char* indexKey, const char* valueKey)
    {
        if (!binding.IsValid())
            return;
        if (Preferences::HasKey(Key(valueKey)))
            SetDropdownValue(binding, ResolveDropdownIndexForValue(Preferences::GetInt(Key(valueKey)), options, 1));
        else
            SetDropdownValue(binding, Preferences::GetInt(Key(indexKey), binding.Value()));
    };
    loadCount(_ui.ShelvesDropdown, ShelvesOptions(), "shelves", "shelvesValue");
    loadCount(_ui.RowsDropdown, RowsOptions(), "rows", "rowsValue");
    // For the dropdowns whose index is itself the enum value, so no translation is needed.
    const auto loadIndex = [](DropdownBinding& binding, const char* key)
    {
        if (binding.IsValid())
            SetDropdownValue(binding, Preferences::GetInt(Key(key), binding.Value()));
    };
    loadIndex(_ui.TargetDisplayDropdown, "runeDisplay");
    loadIndex(_ui.TargetNumeralDropdown, "runeNumeral");
    // Stored as an integer, so the field is rewritten in plain digits. Its present text is the
    // fallback, or 0 if that does not parse.
    const auto loadInteger = [](const Engine::World::Ref<TextInput>& field, const char* key)
    {
        if (TextInput* target = field.Get())
            target->SetText(std::to_string(Preferences::GetInt(Key(key), ParseOrDefault(target->Text(), 0))));
    };
    loadInteger(_ui.HintLimitInput, "hint");
    loadInteger(_ui.UndoLimitInput, "undo");
    // Stored exactly as typed and parsed only in WriteProfile, so text that is no number comes
    // back unchanged in the field.
    const auto loadText = [](const Engine::World::Ref<TextInput>& field, const char* key)
    {
        if (TextInput* target = field.Get())
            target->SetText(Preferences::GetString(Key(key), target->Text()));
    };
    loadText(_ui.SwapTargetInput, "swapTarget");
    loadText(_ui.TimeStepInput, "timeStep");
    loadText(_ui.TimeMaxInput, "timeMax");
}

// Mirrors LoadPreferences; a key or format changed in one must be changed in the other. Start and
// OnDestroy both call it.
void RuntimeLevelConfigurator::SavePreferences()
{
    if (!_initialized)
        return;
    // Stores the rule's number, not its index. An absent dropdown stores the first rule of its
    // list.
    Preferences::SetInt(Key("primaryRule"),
                        int(GetRuleFromDropdown(_ui.PrimaryRuleDropdown, PrimaryRuleOptions, PrimaryRuleOptions[0])));
    Preferences::SetInt(Key("secondaryRule"), int(GetRuleFromDropdown(_ui.SecondaryRuleDropdown, SecondaryRuleOptions,
                                                                      SecondaryRuleOptions[0])));
    // Uses the same table as loading, so the keys agree. Values are stored as floats even for
    // whole-number sliders.
    for (const SliderControl& control : SliderControls())
        Preferences::SetFloat(Key(control.key), control.slider != nullptr ? control.slider->Value() : 0.0f);
    const auto saveToggle = [](const Engine::World::Ref<Toggle>& toggle, const char* key)
    {
        const Toggle* target = toggle.Get();
        Preferences::SetInt(Key(key), target != nullptr && target->IsOn() ? 1 : 0);
    };
    saveToggle(_ui.UseAdvancedDisorderToggle, "advDisorder");
    saveToggle(_ui.SmartSwapToggle, "smartSwap");
    saveToggle(_ui.UseRuneToggle, "useTarget");
    saveToggle(_ui.ShowNextToggle, "showNext");
    Preferences::SetInt(Key("shelves"), _ui.ShelvesDropdown.Value());
    // The count is written next to the index, and it is the one that loading looks for first.
    Preferences::SetInt(Key("shelvesValue"), ResolveDropdownValue(_ui.ShelvesDropdown, ShelvesOptions(), 1));
    Preferences::SetInt(Key("rows"), _ui.RowsDropdown.Value());
    Preferences::SetInt(Key("rowsValue"), ResolveDropdownValue(_ui.RowsDropdown, RowsOptions(), 1));
    Preferences::SetInt(Key("runeDisplay"), _ui.TargetDisplayDropdown.Value());
    Preferences::SetInt(Key("runeNumeral"), _ui.TargetNumeralDropdown.Value());
    // Text that does not parse is stored as 0.
    Preferences::SetInt(Key("hint"), ParseOrDefault(TextOf(_ui.HintLimitInput), 0));
    Preferences::SetInt(Key("undo"), ParseOrDefault(TextOf(_ui.UndoLimitInput), 0));
    Preferences::SetString(Key("swapTarget"), TextOf(_ui.SwapTargetInput));
    Preferences::SetString(Key("timeStep"), TextOf(_ui.TimeStepInput));
    Preferences::SetString(Key("timeMax"), TextOf(_ui.TimeMaxInput));
    Preferences::Save();
}

// ---- Start ----

std::vector<std::string> RuntimeLevelConfigurator::MissingRequiredWidgets() const
{
    // Collects every missing name instead of stopping at the first, so one log message tells the
    // whole story.
    std::vector<std::string> missing;
    const auto need = [&missing](bool present, const char* name)
    {
        if (!present)
            missing.emplace_back(name);
    };
    // These are the widgets WriteProfile dereferences without a test. A new unguarded read there
    // needs its entry here, or Start would follow a null reference. The dropdowns and the
    // remaining widgets are not listed because they have fallbacks.
    need(bool(_ui.MisplacementsMinSlider), "MisplacementsMinSlider");
    need(bool(_ui.MisplacementsMaxSlider), "MisplacementsMaxSlider");
    need(bool(_ui.CyclesMinSlider), "CyclesMinSlider");
    need(bool(_ui.CyclesMaxSlider), "CyclesMaxSlider");
    need(bool(_ui.DecoysMinSlider), "DecoysMinSlider");
    need(bool(_ui.DecoysMaxSlider), "DecoysMaxSlider");
    need(bool(_ui.LockedBooksSlider), "LockedBooksSlider");
    need(bool(_ui.BlockedSlotsSlider), "BlockedSlotsSlider");
    need(bool(_ui.SmartSwapToggle), "SmartSwapToggle");
    need(bool(_ui.UseRuneToggle), "UseRuneToggle");
    need(bool(_ui.ShowNextToggle), "ShowNextToggle");
    need(bool(_ui.HintLimitInput), "HintLimitInput");
    need(bool(_ui.UndoLimitInput), "UndoLimitInput");
    return missing;
}

// Call it only when MissingRequiredWidgets is empty. Fields of the profile with no widget on the
// panel keep the value they came with.
void RuntimeLevelConfigurator::WriteProfile(LevelGenProfile& p) const
{
    p.primaryRule = GetRuleFromDropdown(_ui.PrimaryRuleDropdown, PrimaryRuleOptions, RuleId::ColorPalette);
    p.secondaryRule = GetRuleFromDropdown(_ui.SecondaryRuleDropdown, SecondaryRuleOptions, RuleId::None);
    p.misplacementsMin = Round(_ui.MisplacementsMinSlider->Value());
    // A maximum below its minimum is raised to it: minimum 20 and maximum 10 give 20 and 20. The
    // minimum must be written first, and the cycles and decoys follow the same pattern.
    p.misplacementsMax = std::max(Round(_ui.MisplacementsMaxSlider->Value()), p.misplacementsMin);
    p.cyclesMin = Round(_ui.CyclesMinSlider->Value());
    p.cyclesMax = std::max(Round(_ui.CyclesMaxSlider->Value()), p.cyclesMin);
    p.decoysMin = Round(_ui.DecoysMinSlider->Value());
    p.decoysMax = std::max(Round(_ui.DecoysMaxSlider->Value()), p.decoysMin);
    p.lockedBooksPercent = _ui.LockedBooksSlider->Value();
    p.blockedSlotsPercent = _ui.BlockedSlotsSlider->Value();
    p.useAdvancedDisorder = _ui.UseAdvancedDisorderToggle && _ui.UseAdvancedDisorderToggle->IsOn();
    // An authored range may begin below 2, so the floor is applied again here.
    p.maxCycleLength = _ui.MaxCycleLengthSlider ? std::max(2, Round(_ui.MaxCycleLengthSlider->Value())) : 5;
    p.crossShelfCycleChance =
        _ui.CrossShelfChanceSlider ? std::clamp(_ui.CrossShelfChanceSlider->Value(), 0.0f, 1.0f) : 0.35f;
    p.smartSwapEnabled = _ui.SmartSwapToggle->IsOn();
    // An absent dropdown leaves the profile's own count untouched.
    if (_ui.ShelvesDropdown.IsValid())
        p.shelves = ResolveDropdownValue(_ui.ShelvesDropdown, ShelvesOptions(), 1);
    if (_ui.RowsDropdown.IsValid())
        p.rowsPerShelf = ResolveDropdownValue(_ui.RowsDropdown, RowsOptions(), 1);
    p.hintLimit = ParseOrDefault(_ui.HintLimitInput->Text(), 0);
    p.undoLimit = ParseOrDefault(_ui.UndoLimitInput->Text(), 0);
    p.useTargetOrdinal = _ui.UseRuneToggle->IsOn();
    p.showNextTargetOrdinal = _ui.ShowNextToggle->IsOn();
    // The index is cast without a check, which relies on the entry order set in FillDropdowns.
    p.runeDisplayMode = static_cast<QLX::Runtime::TargetDisplayMode>(_ui.TargetDisplayDropdown.Value());
    p.runeNumeralStyle = static_cast<QLX::Runtime::TargetNumeralStyle>(_ui.TargetNumeralDropdown.Value());
    // Text that does not parse gives 0.85 seconds, and a smaller number such as 0.02 is raised to
    // 0.1.
    p.swapTargetSeconds = std::max(0.1f, ParseFloatOrDefault(TextOf(_ui.SwapTargetInput), 0.85f));
    // The fallback passed in is the profile's own field, so an absent slider changes nothing. The
    // clamp to 0 and 1 matters because an authored range can reach beyond the default one.
    const auto complexity = [](const Engine::World::Ref<Slider>& slider, float fallback)
    { return slider ? std::clamp(slider->Value(), 0.0f, 1.0f) : fallback; };
    p.complexityPrimary = complexity(_ui.ComplexityPrimarySlider, p.complexityPrimary);
    p.complexitySecondary = complexity(_ui.ComplexitySecondarySlider, p.complexitySecondary);
    p.complexityDecoy = complexity(_ui.ComplexityDecoySlider, p.complexityDecoy);
    p.timeQuantization.x = std::max(1, ParseOrDefault(TextOf(_ui.TimeStepInput), 15));
    // Uses the step just written as the lower bound, so the order counts: step 30 and maximum 20
    // give 30 and 30.
    p.timeQuantization.y = std::max(p.timeQuantization.x, ParseOrDefault(TextOf(_ui.TimeMaxInput), 180));
    // Both values are read before either field is written, then sorted. Unlike the misplacements,
    // a reversed pair is swapped and not raised: 0.3 and 0.1 become minimum 0.1 and maximum 0.3.
    const float skillA = complexity(_ui.SkillBufferMinSlider, p.skillBufferMin);
    const float skillB = complexity(_ui.SkillBufferMaxSlider, p.skillBufferMax);
    p.skillBufferMin = std::min(skillA, skillB);
    p.skillBufferMax = std::max(skillA, skillB);
}

void RuntimeLevelConfigurator::OnStartClicked()
{
    // An authored panel can miss a widget under a name the lookup does not know; Start then has nothing to read.
    if (const std::vector<std::string> missing = MissingRequiredWidgets(); !missing.empty())
    {
        // Joins the names with commas for the log. The return below also comes before saving, so a
        // refused start leaves the preferences as they were.
        std::string names;
        for (const std::string& name : missing)
            names += (names.empty() ? "" : ", ") + name;
        Engine::Core::Log::Error("[RuntimeLevelConfigurator] Start ignored: the panel lacks " + names + ".");
        return;
    }
    SavePreferences();
    // The bounds are those of int32_t, so the seed can be negative.
    const int32_t seed =
        Engine::Math::Random::Range(std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    LevelGenProfile profile;
    WriteProfile(profile);
    // Must come before the load request, so that the level scene finds the profile and the seed
    // when it starts.
    QLX::Runtime::RuntimeLevelConfigStore::Set(&profile, seed);
    Engine::World::Scenes::LoadAsync(ResolveLevelSceneName(), Engine::World::LoadSceneMode::Single);
}

std::string RuntimeLevelConfigurator::ResolveLevelSceneName() const
{
    // A reference that is set but resolves to an empty name skips the settings and goes straight
    // to levelSceneName.
    if (sceneFlowReference)
    {
        if (std::string name = sceneFlowReference->ResolveSceneName(); !name.empty())
            return name;
    }
    else
    {
        // Uses the active settings when there are some and loads them from the resources only
        // otherwise. Each link from the settings to the Gameplay state may be absent or its name
        // empty, and then the last fallback below applies.
        DIVovoziDozo::DIVovoziDozoSettings* active = DIVovoziDozo::DIVovoziDozoSettings::Active();
        if (active == nullptr)
            active = DIVovoziDozo::DIVovoziDozoSettings::LoadFromResources();
        if (active != nullptr)
            if (const auto* table = active->SceneFlowConfigOverride())
                if (const auto* state = table->FindState(DIVovoziDozo::SceneFlow::AppState::Gameplay);
                    state != nullptr && !state->sceneName.empty())
                    return state->sceneName;
    }
    // "LevelPlayground" is replaced by "GamePlay"; any other name is used as it stands.
    return levelSceneName == "LevelPlayground" ? std::string("GamePlay") : levelSceneName;
}

void RuntimeLevelConfigurator::OnDestroy()
{
    // The click listener captures this, so it must be removed in case the button outlives the
    // configurator.
    if (Engine::UI::Button* start = _ui.StartButton.Get())
        start->OnClick().RemoveListener(_startListener);
    RemoveSliderListeners();
    // Does nothing if Initialize never ran, thanks to the guard in SavePreferences.
    SavePreferences();
}

} // namespace QLX::Playground
