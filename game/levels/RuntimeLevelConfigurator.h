#pragma once

#include "game/board/RuleId.h"
#include "game/levels/DropdownBinding.h"
#include "game/levels/RuntimeConfiguratorSettings.h"
#include "game/levels/RuntimeConfiguratorUI.h"
#include "game/levels/SceneFlowSceneReference.h"

#include "platform/assets/AssetRef.h"
#include "platform/core/Event.h"
#include "platform/core/Fields.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Engine::World
{
class Transform;
}

namespace Engine::UI
{
class Slider;
class TextInput;
class TextLabel;
class Toggle;
} // namespace Engine::UI

namespace QLX::Runtime
{
class LevelGenProfile;
}

namespace QLX::Playground
{

// The designer's panel of the playground: edits every tunable setting of a generator profile, remembers the last
// choices in the preferences, and on Start parks a fresh profile with a random seed and opens the level scene,
// which generates the level from them.
class RuntimeLevelConfigurator : public Engine::World::Component
{
  public:
    // Out of line: the referenced types are complete only there.
    RuntimeLevelConfigurator();
    ~RuntimeLevelConfigurator() override;

    static constexpr const char* PrefPrefix = "RuntimeConfigurator.";

    // The level scene's name, the last fallback of the scene choice.
    std::string levelSceneName = "GamePlay";
    // The preferred source of the level scene's name; set in code by the scene that builds the panel.
    std::optional<SceneFlowSceneReference> sceneFlowReference;
    Engine::Assets::AssetRef<RuntimeConfiguratorSettings> settings;

    static const std::vector<int32_t> DefaultShelvesOptions;
    static const std::vector<int32_t> DefaultRowsOptions;
    static const SliderRange MisplacementsRange;
    static const SliderRange CyclesRange;
    static const SliderRange DecoysRange;
    static const SliderRange LockedPercentRange;
    static const SliderRange MaxCycleRange;
    static const SliderRange CrossShelfRange;
    static const SliderRange ComplexityRange;
    static const SliderRange SkillRange;
    static const std::vector<QLX::Runtime::RuleId> PrimaryRuleOptions;
    static const std::vector<QLX::Runtime::RuleId> SecondaryRuleOptions;

    // The only entry, once, after the playground has built the panel.
    void Initialize(const RuntimeConfiguratorUI& ui);
    // Start's listener: saves the choices, parks a profile and a random seed and opens the level scene. A panel
    // missing a widget that Start reads is an error in the log and nothing happens.
    void OnStartClicked();
    bool IsInitialized() const { return _initialized; }
    // The level scene Start opens.
    std::string ResolveLevelSceneName() const;

    // The widget helpers; each does nothing (or gives its fallback) when its widget is absent.
    static void ConfigureDropdown(DropdownBinding& binding, const std::vector<std::string>& entries);
    static void SetDropdownValue(DropdownBinding& binding, int value);
    static void SetSlider(Engine::UI::Slider* slider, float value);
    static void SetToggle(Engine::UI::Toggle* toggle, bool value);
    static void SetInput(Engine::UI::TextInput* field, const std::string& text);
    // The first option equal to value, else the nearest (the first of a tie); without options value - base.
    static int ResolveDropdownIndexForValue(int value, const std::vector<int32_t>& options, int fallbackBase);
    static int ResolveDropdownValue(const DropdownBinding& binding, const std::vector<int32_t>& options,
                                    int fallbackBase);
    static QLX::Runtime::RuleId GetRuleFromDropdown(const DropdownBinding& binding,
                                                    const std::vector<QLX::Runtime::RuleId>& options,
                                                    QLX::Runtime::RuleId fallback);
    static int FindRuleIndex(const std::vector<QLX::Runtime::RuleId>& options, QLX::Runtime::RuleId value);
    static int ParseOrDefault(const std::string& text, int fallback);
    static float ParseFloatOrDefault(const std::string& text, float fallback);
    static std::string FormatDefault(float value, bool wholeNumbers);
    static std::string FormatPercent(float value);

    static const Engine::Core::FieldList& Fields();

  protected:
    void OnDestroy() override;

  private:
    struct SliderControl;
    std::vector<SliderControl> SliderControls() const;
    const std::vector<int32_t>& ShelvesOptions() const;
    const std::vector<int32_t>& RowsOptions() const;
    void ConfigureSliders();
    void RemoveSliderListeners();
    void RegisterValueLabel(Engine::UI::Slider& slider, const char* explicitLabel, bool percent);
    Engine::UI::TextLabel* FindValueLabel(const Engine::UI::Slider& slider, const char* explicitLabel) const;
    void FillDropdowns();
    void ApplyProfileDefaults();
    void LoadPreferences();
    void SavePreferences();
    // The names of the widgets Start reads that the panel lacks.
    std::vector<std::string> MissingRequiredWidgets() const;
    void WriteProfile(QLX::Runtime::LevelGenProfile& profile) const;

    RuntimeConfiguratorUI _ui;
    std::shared_ptr<QLX::Runtime::LevelGenProfile> _profile;
    std::vector<std::pair<Engine::World::Ref<Engine::UI::Slider>, Engine::Core::Subscription>> _sliderValueBindings;
    Engine::World::Ref<Engine::World::Transform> _panelRoot;
    Engine::Core::Subscription _startListener;
    bool _initialized = false;
};

} // namespace QLX::Playground
