#pragma once

#include "framework/ui/UIPopup.h"
#include "platform/engine/Ref.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichTextLabel.h"

namespace FlowDemo
{

// The demo's popup: shows its context text, closes with OK (Confirm) or Close (Cancel).
class FlowDemoPopup : public DIVovoziDozo::UI::UIPopup
{
  public:
    static constexpr const char* TemplateName = "FlowDemoPopup";
    static void RegisterTemplate();

    static const Engine::Core::FieldList& Fields();

    Engine::World::Ref<Engine::UI::RichTextLabel> _message;
    Engine::World::Ref<Engine::UI::Button> _confirm;
    Engine::World::Ref<Engine::UI::Button> _close;

  protected:
    void OnShow(const std::any& context) override;
};

} // namespace FlowDemo
