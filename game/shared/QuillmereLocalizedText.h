#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/l10n/LocalArgument.h"
#include "platform/l10n/Locale.h"

#include <memory>
#include <string>

namespace Engine::Core
{
class FieldList;
}
namespace Engine::L10n
{
class LocalText;
}
namespace Engine::UI
{
class RichTextLabel;
class TextLabel;
} // namespace Engine::UI

namespace QLX::Playground::Localization
{

// Puts one entry of a string table, with its format arguments, into the rich-text label and/or the plain text on
// its object, and writes it again whenever the language changes or the package delivers a new text. Until the
// translation is there the label shows the entry key; with no key the label keeps whatever the scene set.
class QuillmereLocalizedText : public Engine::World::Component
{
  public:
    QuillmereLocalizedText();
    ~QuillmereLocalizedText() override;

    void SetEntry(std::string key, Engine::L10n::LocalArguments args);
    void SetArguments(Engine::L10n::LocalArguments args);

    static const Engine::Core::FieldList& Fields();

    std::string tableName = "QuillmereQuest_UI";
    std::string entryKey;
    Engine::L10n::LocalArguments arguments;
    // Editor preview only; the game ignores both.
    bool applyInEditor = true;
    std::string previewLocaleCode = "en";
    Engine::World::Ref<Engine::UI::RichTextLabel> _tmp;
    Engine::World::Ref<Engine::UI::TextLabel> _text;

    // The bound entry; none while the key is empty.
    const Engine::L10n::LocalText* BoundString() const { return _localizedString.get(); }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    void FindTargets();
    void BindEntry();
    void Apply();
    void Refresh();
    void Subscribe();
    void Unsubscribe();
    void HandleStringChanged(const std::string& text);
    void Write(const std::string& text);

    std::unique_ptr<Engine::L10n::LocalText> _localizedString;
    Engine::Core::Subscription _stringSubscription;
    Engine::Core::Subscription _localeSubscription;
};

} // namespace QLX::Playground::Localization
