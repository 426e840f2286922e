/*
 * Hands the panel's widget references to RuntimeLevelConfigurator, which keeps its own copy and
 * reads and writes the widgets through it.
 */
#pragma once

#include "game/levels/DropdownBinding.h"

#include "platform/engine/Ref.h"

namespace Engine::World
{
class SceneObject;
}

namespace Engine::UI
{
class Button;
class Slider;
class TextInput;
class Toggle;
} // namespace Engine::UI

namespace QLX::Playground
{

// The widgets of the configurator panel, as the playground found or built them; any may be absent.
struct RuntimeConfiguratorUI
{
    template <class T> using Ref = Engine::World::Ref<T>;

    // Shows PrimaryRuleOptions in list order, so the selected index is also the position in that
    // list.
    DropdownBinding PrimaryRuleDropdown;
    DropdownBinding SecondaryRuleDropdown;
    // Never read: every start draws a fresh seed.
    Ref<Engine::UI::TextInput> SeedInput;
    Ref<Engine::UI::Slider> MisplacementsMinSlider;
    Ref<Engine::UI::Slider> MisplacementsMaxSlider;
    Ref<Engine::UI::Slider> CyclesMinSlider;
    Ref<Engine::UI::Slider> CyclesMaxSlider;
    Ref<Engine::UI::Slider> DecoysMinSlider;
    Ref<Engine::UI::Slider> DecoysMaxSlider;
    // Holds a fraction, not a count of books: 0.25 is shown as 25%.
    Ref<Engine::UI::Slider> LockedBooksSlider;
    Ref<Engine::UI::Slider> BlockedSlotsSlider;
    Ref<Engine::UI::Toggle> UseAdvancedDisorderToggle;
    // Start falls back to a length of 5 when this slider is absent.
    Ref<Engine::UI::Slider> MaxCycleLengthSlider;
    Ref<Engine::UI::Slider> CrossShelfChanceSlider;
    Ref<Engine::UI::Toggle> SmartSwapToggle;
    DropdownBinding ShelvesDropdown;
    DropdownBinding RowsDropdown;
    Ref<Engine::UI::Button> StartButton;
    Ref<Engine::UI::TextInput> HintLimitInput;
    Ref<Engine::UI::TextInput> UndoLimitInput;
    Ref<Engine::UI::Toggle> UseRuneToggle;
    Ref<Engine::UI::Toggle> ShowNextToggle;
    DropdownBinding TargetDisplayDropdown;
    DropdownBinding TargetNumeralDropdown;
    Ref<Engine::UI::TextInput> SwapTargetInput;
    Ref<Engine::UI::Slider> ComplexityPrimarySlider;
    Ref<Engine::UI::Slider> ComplexitySecondarySlider;
    Ref<Engine::UI::Slider> ComplexityDecoySlider;
    Ref<Engine::UI::TextInput> TimeStepInput;
    Ref<Engine::UI::TextInput> TimeMaxInput;
    // The two skill sliders may be set in either order; the smaller value becomes the minimum when
    // the profile is written.
    Ref<Engine::UI::Slider> SkillBufferMinSlider;
    Ref<Engine::UI::Slider> SkillBufferMaxSlider;
    // The value labels are searched below this object; without it the search starts at the
    // configurator's own transform.
    Ref<Engine::World::SceneObject> PanelRoot;
};

} // namespace QLX::Playground
