#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/l10n/LocalArgument.h"

#include <string>

namespace Engine::UI
{
class RichTextLabel;
class TextLabel;
} // namespace Engine::UI

namespace DIVovoziDozo::Samples
{

// Shows one key of the sample's text table on the label of its object, again whenever the selected locale changes
// while it is enabled.
class SandboxLocalizedText : public Engine::World::Component
{
  public:
    void SetEntry(std::string entryKey, Engine::L10n::LocalArguments arguments);
    void SetArguments(Engine::L10n::LocalArguments arguments);
    // Shows the current key's text now.
    void Apply();

    const std::string& EntryKey() const { return _entryKey; }

    static const Engine::Core::FieldList& Fields();

    std::string _entryKey;
    Engine::World::Ref<Engine::UI::TextLabel> _text;
    Engine::World::Ref<Engine::UI::RichTextLabel> _tmpText;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void FindLabel();

    Engine::L10n::LocalArguments _arguments;
    Engine::Core::Subscription _localeSubscription;
};

} // namespace DIVovoziDozo::Samples
