#pragma once

#include "platform/core/Event.h"
#include "platform/engine/Component.h"
#include "platform/engine/Ref.h"
#include "platform/l10n/LocalArgument.h"
#include "platform/l10n/LocalText.h"
#include "platform/l10n/Locale.h"
#include "platform/ui/RichTextLabel.h"

#include <string>

namespace DIVovoziDozo
{

// Shows one localised string in a text label, with a fallback text for an empty value, and follows locale
// changes.
class LocalizedTextBinding : public Engine::World::Component
{
  public:
    void Refresh();
    void SetStringReference(std::string table, std::string entry);
    void SetArguments(Engine::L10n::LocalArguments args);

    Engine::UI::RichTextLabel* Target() const { return _target.Get(); }
    const std::string& FallbackText() const { return _fallbackText; }

    static const Engine::Core::FieldList& Fields();

    // Authored: the string reference (table and entry), the label (the one on this object when empty), the
    // locale-change refresh and the fallback text (the label's own text when empty).
    std::string _table;
    std::string _entry;
    Engine::World::Ref<Engine::UI::RichTextLabel> _target;
    bool _autoRefreshOnLocaleChange = true;
    std::string _fallbackText;

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnStringChanged(const std::string& text);
    void OnLocaleChanged(const Engine::L10n::LocalePtr& locale);

    Engine::L10n::LocalText _localizedString;
    Engine::Core::Subscription _stringSubscription;
    Engine::Core::Subscription _localeSubscription;
};

} // namespace DIVovoziDozo
