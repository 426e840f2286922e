#pragma once

#include "framework/ui/UIScreenTransitionSettings.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/math/Vector3.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiGroup.h"

#include <any>
#include <optional>
#include <string>

namespace DIVovoziDozo::UI
{

class UICoreRoot;

// Base of the full-screen views the screen navigator shows one at a time. Created hidden; shows and hides at once or
// animated (alpha, and scale from a hidden multiplier) as its transition settings say.
class UIScreen : public Engine::World::Component
{
  public:
    const std::string& ScreenId() const { return _screenId; }

    void Show(const std::any& context, bool animated);
    void Hide(bool animated);
    void ShowImmediate(const std::any& context);
    void HideImmediate();

    virtual void Initialize(UICoreRoot* root) {}
    // The settings in use become a copy of the custom ones when overriding, else of the shared ones, else defaults.
    void ApplyTransitionSettings(const UIScreenTransitionSettings* globalSettings);
    bool IsAnimating() const { return _sequence.has_value() && _sequence->IsActive(); }

    static const Engine::Core::FieldList& Fields();

    std::string _screenId;
    Engine::World::Ref<Engine::UI::UiGroup> _canvasGroup;
    bool _disableRaycastsWhenHidden = true;
    bool _overrideTransitionSettings = false;
    UIScreenTransitionSettings _customTransitions;

  protected:
    void OnCreate() override;
    void OnDestroy() override;
    virtual void OnShow(const std::any& context) {}
    virtual void OnHide() {}

  private:
    bool TryAnimatedShow(const std::any& context);
    bool TryAnimatedHide();
    void StopSequences();
    const UIScreenTransitionSettings& RuntimeTransitions();

    std::optional<UIScreenTransitionSettings> _runtimeTransitions;
    Engine::Math::Vector3 _initialScale{1.0f, 1.0f, 1.0f};
    std::optional<Engine::Tween::Tween> _sequence;
};

} // namespace DIVovoziDozo::UI
