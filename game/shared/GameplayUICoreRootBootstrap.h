#pragma once

#include "framework/ui/UIPopupBackdropStyle.h"
#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"
#include "platform/engine/TemplateRef.h"

namespace DIVovoziDozo::UI
{
class UICoreRoot;
}

namespace QLX::Playground::UI
{

// Makes sure the gameplay scene has a UI core root for its popups, with the game's backdrop: its own root only
// gets the style; with none it creates one from the template (Screen layer off); a root left by the previous
// scene gets up to 8 frames to go away before the bootstrap creates its own.
class GameplayUICoreRootBootstrap : public Engine::World::Component
{
  public:
    static constexpr int kMaxWaitFrames = 8;

    static const Engine::Core::FieldList& Fields();

    Engine::World::TemplateRef uiCoreRootPrefab;
    DIVovoziDozo::UI::UIPopupBackdropStyle popupBackdropStyle =
        DIVovoziDozo::UI::UIPopupBackdropStyle::CreateEnabled(Engine::Math::Color::Black());

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    Engine::World::Routine Run();
    void ApplyBackdrop(DIVovoziDozo::UI::UICoreRoot* root);
};

} // namespace QLX::Playground::UI
